/*
 * Decides whether a settlement that has been read may go on to the control. The search for
 * duplicates comes first, with questions to the user at a workshop and fixed rules elsewhere; in a
 * local office the test of the program version follows and may replace the first refusal. A
 * refused settlement is marked invalid with a comment, from which refusalOf later finds the same
 * refusal again. The comments are therefore stored data as well as texts.
 */
#include "control/run/admission.h"

#include "control/credit/credited_flags.h"
#include "frame/app.h"
#include "frame/error_handler.h"
#include "platform/text.h"

namespace tambu {
namespace {

constexpr auto replacedComment = "Automatisk v/nytt oppgjør";
// refusalOf compares the stored comment with this text, and with the identical and old-version
// ones below. If the wording changes, settlements marked with the old wording no longer give a
// refusal.
constexpr auto samePeriodComment = "Automatisk, lik oppgjørsperiode";
constexpr auto samePeriodRefusal =
    "Oppgjøret er ugyldiggjort ved brukervalg fordi det finnes oppgjør for perioden fra før.";
constexpr auto identicalComment = "Automatisk, identisk oppgjør";
constexpr auto identicalRefusal = "Oppgjøret er lest inn tidligere, og derfor ugyldiggjort";
constexpr auto oldVersionComment = "Automatisk pga gammel TAMBU-versjon";

QString oldVersionWarning(const Oppgjoer& settlement)
{
    return "Oppgjøret er kontrollert med gammel versjon av TAMBU (" + settlement.versjonkontroll + ")";
}

// Works by the number alone. The caller's copy of the settlement is not updated, and still shows
// it as it was.
void invalidate(TAMBUApp& goApp, const Oppgjoer& settlement, const QString& comment)
{
    changeSettlement(goApp, settlement.oppgjoerid, [&] { markInvalid(goApp, settlement.oppgjoerid, comment); });
}

// One matching end of the invoice range is enough: 1 to 40 matches 1 to 55, but not 41 to 80.
// Invalid settlements are left out, so one that has been replaced is not found again.
std::vector<Oppgjoer> duplicatesOf(Store& db, const Oppgjoer& settlement)
{
    return db.select<Oppgjoer>("WHERE orgnummer = ? AND avdelingsnr = ? AND substr(oppgjoernr, 1, 6) = ? "
                               "AND (regnfra = ? OR regntil = ?) AND oppgjoerid <> ? "
                               "AND NOT ugyldig AND NOT kreditnota ORDER BY oppgjoerid",
                               settlement.orgnummer, settlement.avdelingsnr, settlement.period(), settlement.regnfra,
                               settlement.regntil, settlement.oppgjoerid);
}

// Any state with an X in it counts as sent; an empty one does not.
bool wasSent(const Oppgjoer& settlement)
{
    const QString& state = settlement.sendtstatus;
    return state == u"Sendt" || state == u"Ok" || state.contains(u'X');
}

QString describe(const Oppgjoer& earlier)
{
    return leftAligned(earlier.oppgjoernr, 9) + u' ' + paddedDateText(earlier.senddato)
        + ". Ant.regn: " + QString::number(earlier.antallregn) + u'.';
}

QString describeSum(const Oppgjoer& earlier)
{
    return "Ref.sum: " + QString::number(earlier.total().roundedToWhole()) + u'.';
}

bool userKeepsNewDespite(TAMBUApp& goApp, const Oppgjoer& sent)
{
    return goApp.ui().okspm({{"Et oppgjør for samme periode er tidligere sendt " + goApp.gcHuxTekst + ". Oppgj.",
                              "nr:" + describe(sent) + u' ' + describeSum(sent),
                              "Hvis dette er samme oppgjør, må det ikke sendes dobbelt."},
                             "Fortsett",
                             "Ugyldiggjør det nye oppgjøret",
                             2});
}

// The question is about the earlier settlement. A yes makes the caller invalidate that one, while
// the new one goes on.
bool userGivesUp(TAMBUApp& goApp, const Oppgjoer& unsent)
{
    return goApp.ui().okspm({{"Det finnes et tidligere oppgjør for samme periode. Oppgj.nr:", describe(unsent),
                              describeSum(unsent) + " Skal dette oppgjøret ugyldiggjøres?"},
                             "Ja",
                             "Nei",
                             2});
}

QString testDuplicatesAtWorkshop(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    // Credit notes are not tested, and the whole test depends on a setting.
    if (settlement.kreditnota || !readOppsett(goApp.db()).autougyldig)
        return {};
    for (const Oppgjoer& earlier : duplicatesOf(goApp.db(), settlement)) {
        if (!wasSent(earlier)) {
            // A failure to invalidate the earlier settlement is dealt with here, and does not keep
            // the new one from the control.
            if (userGivesUp(goApp, earlier))
                attempt(goApp, [&] { invalidate(goApp, earlier, replacedComment); });
        } else if (!userKeepsNewDespite(goApp, earlier)) {
            // The first refusal ends the questions. Earlier settlements that the user has already
            // given up stay invalid.
            invalidate(goApp, settlement, samePeriodComment);
            return samePeriodRefusal;
        }
    }
    return {};
}

QString testDuplicatesAtOffice(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    // A file that is read again keeps the eight characters of its number, and gets a letter after them.
    const auto isIdentical = [&](const Oppgjoer& earlier) {
        // Stricter than the query, which is content with one end of the range: here both ends and
        // the total must agree too.
        return earlier.oppgjoernr.left(8) == settlement.oppgjoernr.left(8) && earlier.total() == settlement.total()
            && earlier.regnfra == settlement.regnfra && earlier.regntil == settlement.regntil;
    };
    // The verdict waits until all the duplicates have been seen, so an incomplete earlier reading
    // is invalidated even when another one makes the new settlement a repeat.
    bool isRepeat = false;
    for (const Oppgjoer& earlier : duplicatesOf(goApp.db(), settlement)) {
        if (!isIdentical(earlier))
            continue;
        // A file that was cut on its way has the head of the whole one.
        if (!earlier.kontrollert && earlier.antallregn < settlement.antallregn)
            invalidate(goApp, earlier, replacedComment);
        else
            isRepeat = true;
    }
    if (!isRepeat)
        return {};
    invalidate(goApp, settlement, identicalComment);
    return identicalRefusal;
}

/// The version is a decimal number, so "4.10" is older than "4.4".
bool isOldVersion(const QString& version)
{
    // One character is kept after the first point: "4.10" becomes 4.1 and is old, while "4.4.2"
    // becomes 4.4 and is not.
    const qsizetype point = version.indexOf(u'.');
    const QString toOneDecimal = point < 0 ? version : version.left(point + 2);
    return Amount::parse(toOneDecimal) < Amount::parse(u"4.4");
}

} // namespace

Admission admitSettlement(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    Admission admission;
    // A refusal here does not end the function, since the version must still be tested for the
    // receipt.
    admission.refusal =
        goApp.isWorkshop() ? testDuplicatesAtWorkshop(goApp, settlement) : testDuplicatesAtOffice(goApp, settlement);
    if (!goApp.isLocalOffice() || !isOldVersion(settlement.versjonkontroll))
        return admission;

    const QString warning = oldVersionWarning(settlement);
    if (goApp.today() >= QDate(2011, 3, 1)) {
        // An old version outweighs a duplicate: its comment and refusal replace those set above,
        // and the receipt gets its error number.
        invalidate(goApp, settlement, oldVersionComment);
        admission.refusal = warning + " og derfor ugyldiggjort";
        admission.receiptError = oldVersionError;
    } else if (goApp.today() >= QDate(2011, 2, 1)) {
        // Throughout February 2011 an old version gives only this warning; before that it passes
        // without a word.
        admission.note = warning;
    }
    return admission;
}

Admission refusalOf(const Oppgjoer& settlement)
{
    const QString& comment = settlement.ugyldigkommentar;
    // A valid settlement has no refusal to recover. Neither has one with another comment, such as
    // the one put on a replaced settlement.
    if (!settlement.ugyldig)
        return {};
    if (comment == samePeriodComment)
        return {.refusal = samePeriodRefusal};
    if (comment == identicalComment)
        return {.refusal = identicalRefusal};
    // Must give the same text and error number as admitSettlement, so that a run that takes over
    // answers alike.
    if (comment == oldVersionComment)
        return {.refusal = oldVersionWarning(settlement) + " og derfor ugyldiggjort", .receiptError = oldVersionError};
    return {};
}

} // namespace tambu
