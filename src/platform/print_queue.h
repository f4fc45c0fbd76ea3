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

/// Hands a PDF to the print server, straight from memory. Nothing when the queue has taken all of it, else the server's
/// reason; no part of it is then printed.
[[nodiscard]] std::optional<QString> submitToQueue(const PrintJob& job, QByteArrayView pdf);

} // namespace tambu
