#pragma once

#include "frame/app.h"

// The windows behind the questions of Ui, which says what each of them returns.

namespace tambu {

bool showMessageBox(const MessageBox& box);
void showNotice(const QString& text, std::optional<std::chrono::seconds> time);
bool blm0040(TAMBUApp& goApp, const Question& question);
bool blm0050(TAMBUApp& goApp, const QStringList& lines);
bool okkode(TAMBUApp& goApp, const QStringList& lines);
Output blm0200(TAMBUApp& goApp, OutputChoices choices);
QString blm0030(TAMBUApp& goApp, const QString& defaultResult);
ErrorChoice blm0300(TAMBUApp& goApp, const QString& error, const QString& details, const QString& location);
void blm0500(TAMBUApp& goApp);
QString blm0700(TAMBUApp& goApp);

} // namespace tambu
