/*
 * Decides whether a settlement gets an invoice number on sending, and stores one that is typed by
 * the user or drawn from the counter in oppsett.
 */
#include "exchange/invoice_number.h"

#include "control/file/send_file.h"
#include "frame/error_handler.h"

namespace tambu {

QString nextInvoiceNumber(const QString& firstPart, std::int64_t lastUsed, const QString& lastPart)
{
    // The cut falls on the end: a long lastPart loses characters before the number does.
    return (firstPart + QString::number(lastUsed + 1) + lastPart).left(invoiceNumberWidth);
}

QString invoiceNumberError(const QString& fakturanr)
{
    if (fakturanr.isEmpty())
        return "Du må oppgi et fakturanr her, eller endre i oppsett for å bruke automatisk fakturanr.";
    return unsendableTextError("Fakturanr", fakturanr);
}

bool getsInvoiceNumber(const TAMBUApp& goApp, const Oppgjoer& settlement)
{
    // In automatic mode a settlement that has a number keeps it; manual mode asks each time.
    return goApp.FaktAuto == invoiceNumberMode::manual
        || (goApp.FaktAuto == invoiceNumberMode::automatic && settlement.fakturanr.isEmpty());
}

void fixInvoiceNumber(TAMBUApp& goApp, const Oppgjoer& settlement, const AskInvoiceNumber& ask)
{
    if (!getsInvoiceNumber(goApp, settlement))
        return;
    Store& db = goApp.db();
    const auto store = [&](const QString& fakturanr) {
        db.execute("UPDATE oppgjoer SET fakturanr = ? WHERE oppgjoerid = ?", fakturanr, settlement.oppgjoerid);
    };

    if (goApp.FaktAuto == invoiceNumberMode::manual) {
        if (const QString number = ask(settlement.fakturanr); number != settlement.fakturanr)
            store(number);
        return;
    }
    changeSettings(goApp, [&] {
        // Read inside changeSettings, together with the increment. The number stored is built from
        // pafaktnr + 1, which the increment below then makes the last one used.
        const Oppsett settings = readOppsett(db);
        store(nextInvoiceNumber(settings.fakturadel1, settings.pafaktnr, settings.fakturadel2));
        db.execute("UPDATE oppsett SET pafaktnr = pafaktnr + 1");
    });
}

} // namespace tambu
