#pragma once

#include <QString>

namespace tambu {

/// USERNAME, else the login name, else the machine's name; not cut.
QString loginName();

/// The directory in TEMP, else in TMP; empty when neither is set.
QString tempDirectoryFromEnvironment();

struct MemoryFigures {
    qint64 inUse = 0;     ///< by this process, in bytes
    qint64 available = 0; ///< on this machine, in bytes
};

MemoryFigures memoryFigures();

} // namespace tambu
