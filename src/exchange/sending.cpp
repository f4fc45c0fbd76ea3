/*
 * Sends a batch of settlements one at a time, and checks the certificate id and password that go
 * with them. sendSettlements takes each id through sendOne, which checks the settlement, locks it,
 * reads it again and fixes its invoice number. writeAndMark then reserves a file name, has the
 * file written and marks the row as sent. The outcome travels back as a HandOver, which decides
 * the message, the count and whether the batch goes on. The second read must follow the lock,
 * since the file and the mark rest on that row.
 */
#include "exchange/sending.h"

#include "database/send_state.h"
#include "exchange/send_checks.h"
#include "exchange/send_file_name.h"
#include "frame/error_handler.h"

#include <QScopeGuard>

namespace tambu {
namespace {

// The update is tried first and the insert runs only when it changed no row, so a user who has a
// row gets no second one.
void rememberCertificateId(TAMBUApp& goApp, const QString& certificateId)
{
    if (certificateId == storedCertificateId(goApp))
        return;
    Store& db = goApp.db();
    const Brukerinfo row{goApp.BrukerId, certificateId};
    db.transaction([&] {
        if (db.update(row, "WHERE brukerid = ?", row.brukerid) == 0)
            db.insert(row);
    });
}

bool passesChecks(TAMBUApp& goApp, const std::optional<Oppgjoer>& settlement)
{
    if (!settlement)
        tellOfSettlement(goApp, "Feil i databasen.Finner ikke oppgjøret som skal sendes.");
    return settlement && mayBeSent(goApp, *settlement);
}

QString lockRefusal(const TAMBUApp& goApp, const Oppgjoer& settlement)
{
    if (!getsInvoiceNumber(goApp, settlement))
        return "En annen bruker arbeider med oppgjøret";
    return "Oppgjøret kan ikke påføres automatisk fakturanummer, og sendes derfor ikke nå. Årsak: en annen bruker "
           "sperrer for oppdatering i databasen.";
}

/// The lock does not keep another workstation from adding a credit note or withdrawing one.
struct NoLongerControlled {};

// Runs as a callback within skrivfil. If the row is no longer kontrollert the update changes
// nothing, and the exception carries control out of skrivfil to writeAndMark, which answers
// Failed.
void markAsSent(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    // The new text replaces the whole column and is built from the status in settlement, so the
    // caller must pass the row it read under the lock.
    const QString state = withSendMark(settlement.sendtstatus, sendPosition::sendt, markDone);
    if (goApp.db().execute("UPDATE oppgjoer SET sendtstatus = ?, sendtok = ? WHERE oppgjoerid = ? AND kontrollert",
                           state, goApp.today(), settlement.oppgjoerid)
        == 0)
        throw NoLongerControlled();
}

HandOver writeAndMark(TAMBUApp& goApp, const Oppgjoer& settlement, const EdiCredentials& credentials)
{
    const WaitText wait(goApp.ui(), "Generer oppgjørsfil, vennligst vent...(For å avbryte: trykk Esc).");
    const std::optional<ReservedSendFile> reserved = reserveSendFileName(goApp);
    // A missing name can mean that the user gave up or that something failed; the Esc state tells
    // which.
    if (!reserved)
        return goApp.ui().escapePressed() ? HandOver::Aborted : HandOver::Failed;
    // Runs on each way out below, exceptions included, and frees the name unless a Done result has
    // dismissed it.
    auto release = qScopeGuard([&] { releaseSendFileName(*reserved); });
    if (goApp.ui().escapePressed())
        return HandOver::Aborted;

    try {
        const HandOver result = skrivfil(goApp, reserved->paths, credentials, [&] { markAsSent(goApp, settlement); });
        if (result == HandOver::Done)
            release.dismiss();
        return result;
    } catch (const NoLongerControlled&) {
        return HandOver::Failed;
    }
}

HandOver sendOne(TAMBUApp& goApp, int oppgjoerid, const EdiCredentials& credentials, const AskInvoiceNumber& ask)
{
    goApp.SettCurr(oppgjoerid);
    const std::optional<Oppgjoer> checked = findOppgjoer(goApp.db(), oppgjoerid);
    if (!passesChecks(goApp, checked))
        return HandOver::Failed;

    const RecordLock lock = goApp.locks().lockSettlement(oppgjoerid);
    // Asked before the lock is examined, so that Esc during the wait ends the batch without a
    // message about another user.
    if (goApp.ui().escapePressed())
        return HandOver::Aborted;
    if (!lock) {
        goApp.ui().message(lockRefusal(goApp, *checked));
        return HandOver::Failed;
    }
    // Until the lock was ours, another workstation could send, move or invalidate the settlement.
    const std::optional<Oppgjoer> settlement = findOppgjoer(goApp.db(), oppgjoerid);
    // An equal row needs no second check, and as checked holds a value, so does settlement. A row
    // that differs or is gone must pass the checks again, which refuse an empty one, so settlement
    // holds a value from here on.
    if (settlement != checked) {
        // Reads the settlement number and the names again, as they may have changed along with the
        // row.
        goApp.SettCurr(oppgjoerid);
        if (!passesChecks(goApp, settlement))
            return HandOver::Failed;
    }

    fixInvoiceNumber(goApp, *settlement, ask);
    const HandOver result = writeAndMark(goApp, *settlement, credentials);
    if (result == HandOver::Unbalanced)
        tellOfSettlement(goApp,
                         "Regningene stemmer ikke med oppgjørets antall og sum. Før du kan sende oppgjøret må du "
                         "kjøre kontroll på nytt.");
    if (result == HandOver::Failed)
        tellOfSettlement(goApp,
                         "Det oppstod en feil under generering av oppgjørsfil Oppgjøret kan derfor ikke sendes.");
    return result;
}

} // namespace

QString storedCertificateId(TAMBUApp& goApp)
{
    if (goApp.BrukerId.isEmpty())
        return {};
    return goApp.db().value<QString>("SELECT edisertifikatid FROM brukerinfo WHERE brukerid = ?", goApp.BrukerId);
}

QString certificateIdError(const QString& certificateId)
{
    return certificateId.isEmpty() ? "Du må oppgi en EDI-sertifikat identifikasjon"
                                   : unsendableTextError("EDI sertifikat id", certificateId);
}

// Tests run from empty to unsendable to too long, and the first that fails gives the text.
QString passwordError(const QString& password)
{
    if (password.isEmpty())
        return "Du må oppgi et passord.";
    if (const QString error = unsendableTextError("Passordet", password); !error.isEmpty())
        return error;
    // The file gives the length in two digits, and would otherwise carry a password that is not the user's.
    if (password.size() > EdiCredentials::longestPassword)
        return QString("Passordet kan ikke ha mer enn %1 tegn.").arg(EdiCredentials::longestPassword);
    return {};
}

int sendSettlements(TAMBUApp& goApp, const std::vector<int>& oppgjoerids, const EdiCredentials& credentials,
                    const AskInvoiceNumber& askInvoiceNumber)
{
    const AbortKey abortKey(goApp.ui());
    rememberCertificateId(goApp, credentials.certificateId);
    const int current = goApp.CurrOppgjoerId;
    int sent = 0;
    for (const int oppgjoerid : oppgjoerids) {
        // SettCurr takes such an id to mean that there is no current settlement, so it is passed
        // over here.
        if (oppgjoerid <= 0)
            continue;
        // Stays Failed when sendOne ends in an exception and gives no result, so the settlement is
        // not counted.
        HandOver result = HandOver::Failed;
        attempt(goApp, [&] { result = sendOne(goApp, oppgjoerid, credentials, askInvoiceNumber); });
        if (result == HandOver::Done)
            ++sent;
        // Comes after the count, so a settlement handed over just before Esc is still in the
        // number returned.
        if (result == HandOver::Aborted || goApp.ui().escapePressed())
            break;
    }
    attempt(goApp, [&] { goApp.SettCurr(current); });
    if (sent > 0)
        goApp.ui().message(QString::number(sent) + " oppgjørskrav er sendt til HUX");
    return sent;
}

} // namespace tambu
