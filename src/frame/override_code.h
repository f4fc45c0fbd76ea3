#pragma once

#include <QDate>

namespace tambu {

/// The override code of a day, 1 to 9999. It guards against mistakes and is no secret.
int bernodn(QDate day);

/// Whether the text that the user typed is that day's code.
bool isOverrideCode(QStringView typed, QDate day);

} // namespace tambu
