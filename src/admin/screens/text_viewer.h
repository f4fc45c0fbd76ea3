#pragma once

#include <QString>

namespace tambu {

class TAMBUApp;

/// Shows a text in lines of at most 50 characters.
void tamb6510(TAMBUApp& goApp, const QString& text);

} // namespace tambu
