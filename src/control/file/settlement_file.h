#pragma once

#include "control/file/invoice.h"
#include "control/file/record_layout.h"

#include <QByteArray>

#include <optional>

namespace tambu {

/// What a settlement file says.
struct SettlementFile {
    Oppgjoer oppgjoer; ///< written as it is, `senddato` and `versjonsend` included; `kommpart` is left blank
    QString navn;      ///< the workshop's
    QString avdelingsnavn;
    std::vector<Invoice> invoices; ///< all are written, approved or not
    int ediformatnr = 3;
    std::optional<EdiHeader> ediHeader = {};
};

/// The whole file, with its check number. A text is cut to its field; when a number does not fit, there is no file.
std::optional<QByteArray> settlementFileBytes(const SettlementFile& file);

} // namespace tambu
