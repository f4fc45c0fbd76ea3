#pragma once

#include "platform/amount.h"

namespace tambu {

class TAMBUApp;

struct ReadResult {
    int id = 0;        ///< of the new settlement; 0 when none was made, or the negative answer of nyoppgid()
    QString number;    ///< the one it got, which need not be the file's
    QString errorText; ///< empty when the file was in order
    QString remark;    ///< tells a workshop that the number was changed
    Amount refund;
    QString version; ///< of the program that controlled the settlement before it was sent
    QString partner; ///< who carried the file, as its "SA" record says
    bool aborted = false;
    bool filed = false; ///< in the backup or error directory

    bool hasSettlement() const { return id > 0; }
};

/// Reads a settlement file into the database, all of it or nothing, and then files it in the backup directory, or in
/// the error directory when it had faults. Faults do not keep the rows from being stored, and neither does Esc.
/// The file stays where it is after Esc, and when the settlement could get no id. One whose settlement could get no
/// number goes to the error directory.
ReadResult lesavfil(TAMBUApp& goApp, const QString& path);

} // namespace tambu
