#pragma once

#include <QString>

namespace tambu {

class TAMBUApp;

struct Event {
    QString kategori;
    QString kommentar = {};
    int oppgjoerid = 0;
    QString orgnummer = {};
    QString avdelingsnr = {};
    int lopenr = 0;
    QString regnid = {};
};

// Inside a transaction, a row of either log is stored with it. Outside, a failure that the user ignores loses the row
// and the caller goes on.

/// Writes a row of the event log, with date, time and user.
void loggpgm(TAMBUApp& goApp, const Event& event);

/// Writes a row of the usage log; nothing while the tables are not open.
void loggbruk(TAMBUApp& goApp, const QString& funksjon);

} // namespace tambu
