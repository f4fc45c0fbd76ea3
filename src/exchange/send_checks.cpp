/*
 * Decides whether a settlement may be sent by running a fixed row of checks that stops at the
 * first no. A check that has nothing to object to returns true in silence; otherwise it explains
 * the refusal or lets the user decide. The settlement's own fields are supplemented by queries
 * that only read, and by today's date and the settings in goApp.
 */
#include "exchange/send_checks.h"

#include "database/send_state.h"

namespace tambu {
namespace {

// The number comes from goApp and not from the settlement being checked, so the caller must have
// made that one current, or the message names another.
QString withNumber(const TAMBUApp& goApp, const QString& text)
{
    return text + " Oppgjørsnr : " + goApp.CurrOppgjoerNr;
}

// Returns false in every case, so that a check can end with "condition || refuse(...)" and the
// message appears only when the condition fails.
bool refuse(TAMBUApp& goApp, const QString& reason)
{
    tellOfSettlement(goApp, reason);
    return false;
}

bool checkReadiness(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    if (settlement.ugyldig)
        return refuse(goApp, "Oppgjøret er ugyldiggjort og kan derfor ikke sendes.");
    if (!settlement.kontrollert)
        return refuse(goApp, "Oppgjøret er ikke kontrollert og kan derfor ikke sendes til HUX.");
    // At least one invoice must remain after the rejected ones: 5 invoices with 4 rejected pass,
    // while 5 with 5 rejected, or none at all, are refused.
    if (settlement.antallregn <= settlement.antallavvist)
        return refuse(goApp, "Det er ingen godkjente regninger i oppgjøret. Oppgjøret kan derfor ikke sendes.");
    if (goApp.CurrLeverandoerNavn.isEmpty())
        return refuse(goApp, "Navn på ortopedisk verksted mangler.Oppgjøret kan derfor ikke sendes.");
    return true;
}

// The regional offices replaced the counties' in November 2004; four counties and their region followed a month later.
bool checkOffice(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    const QString& office = settlement.trygdekontor;
    const QString county = leftAligned(office, 2);
    // These change on 1 December 2004, and the others on 1 November. An old number starting with
    // "04" is thus accepted through 30 November, and 2320 from the day after.
    const bool changedLate = office == "2320" || QStringList{"01", "02", "04", "05"}.contains(county);
    const QDate change(2004, changedLate ? 12 : 11, 1);
    const QString sorry = "Beklager, kontornummer " + office;

    // Both sides are two characters, so comparing text gives the order of the numbers. Old numbers
    // are valid before the change, and the new ones below from that day on.
    if (county >= "01" && county <= "20") {
        return goApp.today() < change
            || refuse(goApp, sorry + " er ikke gyldig lenger. Du må benytte nytt ktr-nr fra " + dateText(change) + '.');
    }
    if (!QStringList{"2310", "2320", "2330", "2340", "2350", "2360"}.contains(office))
        return refuse(goApp, sorry + " er ikke gyldig.");
    return goApp.today() >= change
        || refuse(goApp, sorry + " er ikke gyldig før " + dateText(change) + ". Benytt gammelt ktr-nr før den datoen.");
}

// The place of a code in countries is also its place in sum, so each code listed here must exist
// there. Anything but zero counts, a negative sum too.
bool hasNewCountries(const Oppgjoer& settlement)
{
    const QStringList codes = {"CY", "CZ", "EST", "LT", "LV", "M", "PL", "SK", "SLO", "AUS"};
    return std::any_of(codes.begin(), codes.end(), [&](const QString& code) {
        return !settlement.sum[indexOfCode(countries, code).value()].isZero();
    });
}

// Each step asks for a higher format than the one before. Format 1 skips the test of countries but
// runs the two queries, and format 3 or more runs none of them.
bool checkFileFormat(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    Store& db = goApp.db();
    const int format = readOppsett(db).ediformatnr;
    // Relies on the value being false when no row matches.
    const auto holds = [&](const char* query) { return db.value<bool>(query, settlement.oppgjoerid); };
    const auto tooOld = [&](const QString& reason) {
        return refuse(goApp,
                      reason
                          + "Se Diverse/Faste data i menyen. Du må oppdatere, og sørge for at kommunikasjonssystemet "
                            "takler det aktuelle formatet før oppgjøret kan sendes.");
    };

    if (format < 1 && hasNewCountries(settlement))
        return tooOld("Nye konvensjonsland er registrert. Filformatnr må være minst 1. ");
    if (format < 2 && holds("SELECT 1 FROM regning WHERE oppgjoerid = ? AND konvelektronisk IN ('F', 'L')"))
        return tooOld("Nye koder for type hjelpemiddel (estetisk) er registrert. Filformatnr må være minst 2. ");
    if (format < 3 && holds("SELECT 1 FROM varelinj WHERE oppgjoerid = ? AND linjenr > 1"))
        return tooOld("Oppgjøret inneholder regninger med mer enn en varelinje. Filformatnr må være minst 3. ");
    return true;
}

bool checkPeriod(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    // When outdated settlements are let through, the user's answer here replaces the age limit,
    // and a no ends the checks without a further message.
    if (goApp.Foreldede) {
        return goApp.ui().okspm({{"Du har åpnet for å sende foreldede oppgjør. Hvis HUX",
                                  "har akseptert aktuelle oppgjør med foreldede regninger kan du fortsette,",
                                  "ellers bør du avslutte TAMBU og starte på nytt for normal kontroll"},
                                 "Fortsett",
                                 "Avbryt"});
    }
    // The limit is a whole month, whatever the day: on 10 September 2024 the period 202402 passes
    // and 202401 is refused.
    return settlement.period() >= periodOf(goApp.today().addMonths(-7))
        || refuse(goApp, "Oppgjøret er foreldet og ken derfor ikke sendes.");
}

bool checkNotSentToday(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    const bool sentToday = isDone(settlement, sendPosition::sendt) && settlement.sendtok == goApp.today();
    // A sending marked as failed may be tried again on the same day.
    if (!sentToday || settlement.sendtstatus.endsWith(markFailed))
        return true;
    return refuse(goApp,
                  "Oppgjøret er sendt tidligere i dag, og kan tidligst sendes om igjen i morgen. Husk at du ikke må "
                  "sendeoppgjøret om igjen hvis det er kommet frem til HUX Midrakontoret.");
}

// The steps run from left to right: the code is asked for only when receipt is recorded, and the
// refusal comes only when the code was not accepted.
bool checkNotReceived(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    return !isDone(settlement, sendPosition::mottatt)
        || goApp.ui().okkode(
            {"Oppgjøret er mottatt hos HUX, og kan derfor ikke", "sendes om igjen. Dette kan bare omgås vha nødkode."})
        || refuse(goApp, "Oppgjøret er mottatt hos HUX, og kan derfor ikke sendes om igjen.");
}

bool checkInvoiceAge(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    // The date in fristutfra goes before the first invoice date when it is set. With neither date
    // valid there is nothing to measure, and the check passes.
    const QDate oldest = settlement.fristutfra.isValid() ? settlement.fristutfra : settlement.regndatofra;
    // Counted from the first of the month: on 20 September 2024 the limit is 1 March, so an
    // invoice of 29 February is too old. With Foreldede set there is no new question, as
    // checkPeriod() has asked already.
    if (goApp.Foreldede || !oldest.isValid() || oldest >= firstOfMonth(goApp.today()).addMonths(-6))
        return true;
    return refuse(goApp,
                  "Oppgjøret inneholder regninger som er eldre enn 6 måneder. Før du kan sende oppgjøret må du kjøre "
                  "kontroll på nytt (du kan gjøre det via menyen).");
}

// Receipt shows as an X in the fourth or fifth character of the status; a status of just "XXX" is
// therefore unconfirmed. The user is told of every such settlement, not only the first, and can
// follow them all up at once.
bool checkCreditedAreReceived(TAMBUApp& goApp, const Oppgjoer& creditNote)
{
    const auto unconfirmed = goApp.db().query<QString>(
        "SELECT oppgjoernr FROM oppgjoer WHERE oppgjoerid IN (SELECT kreditertoid FROM kredit WHERE kreditnotaoid = ?)"
        " AND instr(substr(sendtstatus, 4, 2), 'X') = 0 ORDER BY oppgjoerid",
        creditNote.oppgjoerid);
    for (const QString& oppgjoernr : unconfirmed) {
        tellOfSettlement(goApp,
                         "Kreditoppgjøret kan ikke sendes før oppgjøret med kreditert regning er mottatt hos HUX. "
                         "Oppgjørsnr "
                             + leftAligned(oppgjoernr, 9) + "er ikke bekreftet mottatt hos HUX.");
    }
    return unconfirmed.empty();
}

bool checkCreditNotes(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    // A credit note must leave here, because the query below would find the unsent note itself and
    // stop it for ever. In that query the blank added to the status lets a bare "NEI" match as
    // well as "NEI" followed by more text.
    if (settlement.kreditnota)
        return checkCreditedAreReceived(goApp, settlement);
    // Old rows say "NEI" where newer ones are blank.
    const bool creditNoteWaits = goApp.db().value<bool>(
        "SELECT 1 FROM oppgjoer WHERE orgnummer = ? AND avdelingsnr = ? AND kreditnota AND NOT ugyldig"
        " AND (sendtstatus = '' OR sendtstatus || ' ' LIKE 'NEI %')",
        settlement.orgnummer, settlement.avdelingsnr);
    return !creditNoteWaits
        || refuse(goApp,
                  "Det finnes minst ett kreditoppgjør som ikke er sendt for denne poliklinikken. Før du kan sende "
                  "dette oppgjøret må du enten sende kreditoppgjøret eller ugyldiggjøre det.");
}

// Asks at most one question, the first that fits. "XXX" is tested before the plain sent mark, as a
// settlement with that status would otherwise be described as only attempted.
bool confirmRepeat(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    const auto ask = [&](const QString& question) { return goApp.ui().confirm(withNumber(goApp, question)); };
    if (settlement.sendtstatus.startsWith("XXX")) {
        return ask("Oppgjøret er sendt tidligere. Sender du oppgjøret på nytt må HUX Midrakontoret informeres. "
                   "Skal oppgjøret sendes på nytt? .");
    }
    if (isDone(settlement, sendPosition::sendt)) {
        return ask("Oppgjøret er forsøkt sendt tidligere. Sender du oppgjøret på nytt må HUX Midrakontoret "
                   "informeres. Skal oppgjøret sendes på nytt?");
    }
    // Looks for another valid, sent settlement of the same department whose number has the same
    // first eight characters: 202403012 is a twin of 202403011. The settlement's own row is left
    // out by its id.
    const bool twinWasSent = goApp.db().value<bool>(
        "SELECT 1 FROM oppgjoer WHERE orgnummer = ? AND avdelingsnr = ? AND substr(oppgjoernr, 1, 8) = ?"
        " AND oppgjoerid <> ? AND NOT ugyldig AND substr(sendtstatus, 1, 1) = 'X'",
        settlement.orgnummer, settlement.avdelingsnr, settlement.oppgjoernr.left(8), settlement.oppgjoerid);
    return !twinWasSent
        || ask("Det er sendt oppgjør tidligere for samme oppgjørsperiode Sender du samme oppgjøret på nytt må HUX "
               "Midrakontoret informeres. Skal oppgjøret sendes? .");
}

} // namespace

// Order matters: checkInvoiceAge() counts on the question in checkPeriod(), and confirmRepeat()
// comes last so that nobody is asked about a repeat that would be refused anyway. A new check
// needs the same parameters and must itself tell the user why it says no.
bool mayBeSent(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    constexpr std::array checks = {checkReadiness,   checkOffice,     checkFileFormat,  checkPeriod,  checkNotSentToday,
                                   checkNotReceived, checkInvoiceAge, checkCreditNotes, confirmRepeat};
    return std::all_of(checks.begin(), checks.end(), [&](auto check) { return check(goApp, settlement); });
}

// Only informs and decides nothing; refuse() adds the false that stops the checks.
void tellOfSettlement(TAMBUApp& goApp, const QString& text)
{
    goApp.ui().message(withNumber(goApp, text));
}

} // namespace tambu
