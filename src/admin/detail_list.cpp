#include "admin/detail_list.h"

#include "admin/reports/detail_report.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/text.h"

namespace tambu {
namespace {

std::vector<Regning> approvedInvoices(const TAMBUApp& goApp, DetailOrder order)
{
    static const std::map<DetailOrder, std::string> keys = {{DetailOrder::RunningNumber, "lopenr"},
                                                            {DetailOrder::IdentityNumber, "foedselsnr"},
                                                            {DetailOrder::Surname, "etternavn COLLATE norsk"},
                                                            {DetailOrder::DeliveryDate, "leveringsdato"}};
    return goApp.db().select<Regning>("WHERE oppgjoerid = ? AND godkjent ORDER BY " + keys.at(order) + ", rowid",
                                      goApp.CurrOppgjoerId);
}

QByteArray detailFile(const std::vector<Regning>& invoices)
{
    QString text;
    for (const Regning& invoice : invoices) {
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
