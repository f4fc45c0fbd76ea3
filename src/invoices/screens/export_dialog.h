#pragma once

#include <QString>

#include <optional>

namespace tambu {

class TAMBUApp;

/// Asks where an export is to go, proposing this directory and file name. Nothing when the user cancels.
std::optional<QString> tamb3201(TAMBUApp& goApp, const QString& directory, const QString& fileName);

} // namespace tambu
