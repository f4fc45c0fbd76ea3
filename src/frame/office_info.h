#pragma once

#include <QString>

namespace tambu {

class TAMBUApp;

struct OfficeInfo {
    QString tknr;
    QString tknavn;
    QString tktelefon;
};

/// Stores the office's own number, name and telephone. Returns what is wrong with them, or an empty text when they
/// were stored.
QString saveOfficeInfo(TAMBUApp& goApp, const OfficeInfo& info);

/// Once after the agency changed its name, an office takes its own new name from the table of offices.
void adoptOfficeName(TAMBUApp& goApp);

} // namespace tambu
