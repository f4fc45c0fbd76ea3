#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace tambu {

struct PrintJob {
    QString printer; ///< a queue of the print server, with or without "/instance"
    QString title;
    std::map<QString, QString> options; ///< as `lp -o` takes them
};

/// Whether prints go to a print server, rather than into files as on a machine without one. They do where the print
/// client names a server (by CUPS_SERVER, or ServerName in client.conf) or finds the local one's socket, unless that
/// server answers that it has no queue. A server that cannot be reached is no reason for files: its prints fail, and
/// wait for it. A name that is a file but no socket, such as /dev/null, names no server.
[[nodiscard]] bool printServerIsInUse();

/// Why the print server cannot be reached, or nothing when it answers.
[[nodiscard]] std::optional<QString> printServerFault();

/// Hands a PDF to the print server, straight from memory. Nothing when the queue has taken all of it, else the server's
/// reason; no part of it is then printed.
[[nodiscard]] std::optional<QString> submitToQueue(const PrintJob& job, QByteArrayView pdf);

} // namespace tambu
