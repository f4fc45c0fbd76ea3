#pragma once

#include <QString>

#include <functional>

namespace tambu {

class TAMBUApp;

/// What the EDI program needs to send in the user's name. The password goes into the send file and nowhere else.
struct EdiCredentials {
    static constexpr int longestCertificateId = 80;
    static constexpr int longestPassword = 99; ///< the file gives its length in two digits

    QString certificateId;
    QString password;
};

/// The refusal of an entry that the send file's code page cannot hold, or an empty text. It does not repeat the entry.
QString unsendableTextError(const QString& what, const QString& entry);

struct SendPaths {
    QString finished;   ///< ".qdx"
    QString unfinished; ///< ".qd0"

    /// Without directory or ending, as the settlement whose sending is recorded keeps it in `sendfil`.
    QString name() const;
};

enum class HandOver {
    Done,
    Failed,
    Aborted,
    Unbalanced, ///< the invoices do not add up to the settlement's totals, and it is no longer controlled
};

/// Writes the send file of the current settlement and hands it to the EDI program. `Done` only when the complete file
/// stands under its finished name. `recordHandOver` runs in the transaction that records the file's name with the
/// settlement; the file is renamed only once that is committed, and the record is taken back when the rename fails.
/// A workstation that dies in between leaves the unfinished file for the next start to finish.
[[nodiscard]] HandOver skrivfil(TAMBUApp& goApp, const SendPaths& paths, const EdiCredentials& credentials,
                                const std::function<void()>& recordHandOver);

} // namespace tambu
