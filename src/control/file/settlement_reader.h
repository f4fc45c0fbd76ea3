#pragma once

#include "platform/amount.h"

#include <functional>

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
    /// Another program still writes the file, or another workstation holds every settlement: nothing was stored, and
    /// the file waits for a later run.
    bool postponed = false;

    bool hasSettlement() const { return id > 0; }
};

/// What the caller stores with the reading, in its transaction where it has one.
using RecordOfReading = std::function<void(const ReadResult&)>;
/// What must be done with a file that gave no settlement before it is filed, since nothing stored tells of it
/// afterwards. False leaves the file where it is, for a later run.
using BeforeFiling = std::function<bool(const ReadResult&)>;

/// Reads a settlement file into the database, all of it or nothing, and then files it in the backup directory, or in
/// the error directory when it had faults. Faults do not keep the rows from being stored, and neither does Esc.
/// The file stays where it is after Esc, and when the settlement could get no id. One whose settlement could get no
/// number goes to the error directory. A file that changes while it is read is still being written, and is left alone.
///
/// The new settlement records the file and where it goes, as an unfinished reading, and stays locked by this
/// workstation; the caller marks the reading finished when it has done with it. A reading that a workstation left
/// unfinished when it died is known by that lock being free, and fileReadSettlement() files its file.
ReadResult lesavfil(TAMBUApp& goApp, const QString& path, const RecordOfReading& record = {},
                    const BeforeFiling& beforeFilingAlone = {});

/// Files a settlement file whose reading is stored; false when it stays where it is. An earlier file of the same name
/// in the directory is never lost, and a whole copy of this one that a move to another disk left there is taken as it.
bool fileReadSettlement(const TAMBUApp& goApp, const QString& path, bool hadFaults);

} // namespace tambu
