/*
 * Lists the approved invoices of the current settlement in a chosen order and sends them to
 * preview, printer or file. The invoices are read in stored order and then sorted, and the report
 * is built from that list. A file gets the same report at the local office, but
 * semicolon-separated lines in the other editions.
 */
#include "admin/detail_list.h"

#include "admin/reports/detail_report.h"
#include "frame/settlement_conditions.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/text.h"

namespace tambu {
namespace {

bool comesBefore(const Regning& a, const Regning& b, DetailOrder order)
{
    switch (order) {
    // Leaves the switch for the comparison by running number at the end.
    case DetailOrder::RunningNumber:
        break;
    case DetailOrder::IdentityNumber:
        return a.foedselsnr < b.foedselsnr;
    case DetailOrder::Surname:
        return std::is_lt(compareNorwegian(a.etternavn, b.etternavn));
    case DetailOrder::DeliveryDate:
        return a.leveringsdato < b.leveringsdato;
    }
    return a.lopenr < b.lopenr;
}

std::vector<Regning> approvedInStoredOrder(Store& db, int oppgjoerid)
{
    return db.inSlices([&] {
        // Gathers the row ids first and sorts them, which restores the stored order whatever order
        // the slices gave.
        auto rowids = queryInSlices<std::int64_t>(db, "SELECT rowid FROM regning r", invoiceRange(oppgjoerid));
        std::ranges::sort(rowids);
        std::vector<Regning> invoices;
        for (const std::int64_t rowid : rowids) {
            // Tests the settlement and the approval when the row itself is read; one deleted or
            // changed since its id was gathered is passed over.
            if (auto invoice = db.find<Regning>("WHERE rowid = ? AND oppgjoerid = ? AND godkjent", rowid, oppgjoerid))
                invoices.push_back(std::move(*invoice));
        }
        return invoices;
    });
}

std::vector<Regning> approvedInvoices(const TAMBUApp& goApp, DetailOrder order)
{
    std::vector<Regning> invoices = approvedInStoredOrder(goApp.db(), goApp.CurrOppgjoerId);
    // Stable, so that invoices with the same surname or delivery date keep their stored order.
    std::ranges::stable_sort(invoices,
                             [order](const Regning& a, const Regning& b) { return comesBefore(a, b, order); });
    return invoices;
}

QByteArray detailFile(const std::vector<Regning>& invoices)
{
    QString text;
    for (const Regning& invoice : invoices) {
        // The widths 11, 30, 6, 10 and 11 make 68 characters, 72 with the four semicolons. A
        // longer amount is not cut, as rightJustified only pads.
        const QStringList fields = {leftAligned(invoice.foedselsnr, 11), leftAligned(invoice.patientName(), 30),
                                    rightAligned(invoice.lopenr, 6), leftAligned(invoice.regnid, 10),
                                    invoice.sumrefusjon.text().rightJustified(11)};
        text += fields.join(u';') + "\r\n";
    }
    return toCodePage(text);
}

void writeToFile(TAMBUApp& goApp, DetailOrder order)
{
    Ui& ui = goApp.ui();
    const QString path = ui.blm0030({});
    if (path.isEmpty())
        return;

    // A function of its own, so that the wait text is gone before an error message is shown.
    const auto write = [&] {
        const WaitText wait(ui, printingText);
        const std::vector<Regning> invoices = approvedInvoices(goApp, order);
        return goApp.isLocalOffice() ? ui.printToFile(tamr4510(goApp, invoices), path)
                                     : saveFile(path, detailFile(invoices));
    };
    if (!write())
        ui.okmeld("Kan ikke skrive til filen " + path);
}

} // namespace

bool makeDetailList(TAMBUApp& goApp, DetailOrder order, Output output)
{
    Ui& ui = goApp.ui();
    if (!findOppgjoer(goApp.db(), goApp.CurrOppgjoerId)) {
        ui.okmeld("Feil: finner ikke oppgjøret i databasen");
        return false;
    }
    // The one branch that can return true; preview and file end in false even when they succeed.
    if (output == Output::Printer) {
        if (goApp.isLocalOffice())
            ui.printerSetup();
        const WaitText wait(ui, printingText);
        return ui.print(tamr4510(goApp, approvedInvoices(goApp, order)));
    }
    if (output == Output::File)
        writeToFile(goApp, order);
    else
        ui.preview(tamr4510(goApp, approvedInvoices(goApp, order)));
    return false;
}

} // namespace tambu
