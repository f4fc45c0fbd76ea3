/*
 * Stores the settings in the table oppsett, which is treated as a single row: the updates have no
 * WHERE. After writing, the functions refresh the copies that goApp holds of some settings, so
 * that the running program goes on with the stored values.
 */
#include "admin/settings.h"

#include "exchange/invoice_number.h"
#include "platform/files.h"

#include <QDir>

namespace tambu {

namespace {

/// The row serves every workstation, each in a current directory of its own: a relative directory is meant from the
/// installation's base directory.
QString wholePath(const TAMBUApp& goApp, const QString& typed)
{
    // An empty directory stays empty instead of turning into the base directory, and an absolute
    // one is kept. With the base C:/base, a typed inn/../ut becomes C:/base/ut.
    const QString path = nativePath(typed);
    return path.isEmpty() || !isRelativePath(path) ? path : QDir::cleanPath(joinPath(goApp.DirStdHoved, path));
}

} // namespace

void saveGeneralSettings(TAMBUApp& goApp, const GeneralSettings& settings)
{
    const QString kataloginn = wholePath(goApp, settings.kataloginn);
    const QString katalogut = wholePath(goApp, settings.katalogut);
    goApp.db().execute("UPDATE oppsett SET kataloginn = ?, katalogut = ?, ediformatnr = ?", kataloginn, katalogut,
                       settings.ediformatnr);
    goApp.DirInn = kataloginn;
    goApp.DirUt = katalogut;
    goApp.EdiFormatNr = settings.ediformatnr;
}

void saveSwitches(TAMBUApp& goApp, const Oppsett& switches)
{
    goApp.db().execute("UPDATE oppsett SET autorapp = ?, autosamleregn = ?, autolist = ?, autoregn = ?,"
                       " vismerknad = ?, autokred = ?, autougyldig = ?",
                       switches.autorapp, switches.autosamleregn, switches.autolist, switches.autoregn,
                       switches.vismerknad, switches.autokred, switches.autougyldig);
    // The one switch of the seven that is copied to goApp here.
    goApp.AutoKred = switches.autokred;
}

// Returns an error text, or an empty string once stored. The parts are checked in automatic mode
// alone, and before anything is written.
QString saveInvoiceNumberSettings(TAMBUApp& goApp, const InvoiceNumberSettings& settings)
{
    if (settings.faktauto == invoiceNumberMode::automatic) {
        if (settings.fakturadel1.isEmpty())
            return "Fakturadel 1 ikke utfylt";
        if (settings.fakturadel2.isEmpty())
            return "Fakturadel 2 ikke utfylt";
        if (QString error = invoiceNumberError(settings.fakturadel1 + settings.fakturadel2); !error.isEmpty())
            return error;
    }
    // Without a new counter the CASE keeps the column's current value, and the 0 merely fills the
    // parameter's place.
    goApp.db().execute("UPDATE oppsett SET faktauto = ?, fakturadel1 = ?, fakturadel2 = ?,"
                       " pafaktnr = CASE WHEN ? THEN ? ELSE pafaktnr END",
                       settings.faktauto, settings.fakturadel1, settings.fakturadel2, settings.pafaktnr.has_value(),
                       settings.pafaktnr.value_or(0));
    goApp.FaktAuto = settings.faktauto;
    return {};
}

} // namespace tambu
