/*
 * Credits invoices of a sent settlement and checks the rows, log entries and texts that come of
 * it. Most tests go the same way: a note is written, by a call to krediter or by a control with
 * AutoKred on, and the control of its settlement then decides whether the note holds and the
 * original counts as credited. The settlement that gets the note is a separate one, and it stays
 * open for more notes until it is sent. A second Workstation on the same desk plays another user,
 * whose locks and writes fall between the steps of the first. The CreditMatching tests start
 * instead from a negative invoice and look at how it is matched to the one it credits.
 */
#include "control/credit/crediting.h"

#include "control/control_desk.h"
#include "control/credit/credited_flags.h"
#include "frame/error_handler.h"

#include <thread>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A workshop with a sent settlement of two invoices current.
class Crediting : public testing::Test, protected ControlDesk {
protected:
    // sent is declared further down but is initialised before this body runs, so the settlement
    // exists when it is made current.
    Crediting() { goApp.SettCurr(sent); }

    // Credits invoice lopenr of the sent settlement. A second call for the same invoice writes a
    // second note, and it is the test of that note that turns it down.
    CreditResult credit(int lopenr = 1) { return krediter(goApp, sent, lopenr); }
    // Ids rise, so the highest one belongs to the settlement made last. A credit that joins an
    // open credit settlement makes no new one, and the value then stays as it was.
    int newest() const { return db().value<int>("SELECT max(oppgjoerid) FROM oppgjoer"); }
    // Changes the validity in two steps: the column first, then kredugyl, which lifts or restores
    // the credited marks of the invoices that the notes in this settlement point to.
    void setInvalid(int id, bool ugyldig)
    {
        db().execute("UPDATE oppgjoer SET ugyldig = ? WHERE oppgjoerid = ?", ugyldig, id);
        kredugyl(goApp, id, ugyldig);
    }

    // Invoice 1 is 1250 kr. Invoice 2 has the default sum of 1000 kr, which is why crediting both
    // gives -2250 kr in the tests below.
    const int sent = addSent({invoiceOf(1, 1250_kr), invoiceOf(2)});
};

TEST_F(Crediting, NotesGatherInOneCreditSettlementUntilItIsSent)
{
    EXPECT_TRUE(credit().written);
    EXPECT_THAT(ui.takeShown(),
                ElementsAre("Regningen er kreditert. Krediteringen ligger i oppgjørsnr 20250102. Kjør kontroll på "
                            "dette oppgjøret før det sendes HUX"));
    // Kept in a variable because newest() moves on to another settlement once this one has been
    // sent and a further credit opens 20250103.
    const int id = newest();
    // The note turns the sum of the invoice negative, while its lines keep their positive amounts.
    EXPECT_EQ(invoice(id).sumrefusjon, -1250_kr);
    EXPECT_EQ(linesOf(db(), id, 1).at(0).sumvarelin, 1250_kr);
    // No control has been run from here yet: krediter tests the note itself, and that test sets
    // the mark on the original.
    EXPECT_TRUE(invoice(sent).kreditert);
    // The link runs from note 1 in the new settlement to invoice 1 in the sent one, and holds the
    // credited amount as a positive sum.
    EXPECT_THAT(db().select<Kredit>(""), ElementsAre(Kredit{id, 1, sent, 1, testDay, 1250_kr, 1}));
    EXPECT_EQ(count("logg WHERE kategori = 'Ny kred.regn' AND regnid = '1001'"), 1);
    EXPECT_THAT(control(id), IsEmpty());
    EXPECT_EQ(settlement(id).sumkredd1, -1250_kr);

    goApp.SettCurr(sent);
    credit(2);
    const Oppgjoer row = settlement(id);
    EXPECT_EQ(row.antallregn, 2);
    EXPECT_EQ(row.regnfra + u'-' + row.regntil, "1001-1002");
    // A control passed before the second note came. Adding a note takes that approval away, so the
    // settlement has to be controlled again.
    EXPECT_FALSE(row.kontrollert);

    // There is no condition, so the open credit settlement is marked as sent too and can take no
    // more notes. The next credit must open a new one.
    db().execute("UPDATE oppgjoer SET sendtstatus = 'X'");
    // The note is written to 20250103 and then rejected, since invoice 2 already has a note that
    // holds in 20250102.
    EXPECT_EQ(credit(2).text, "Kreditering avvist, se oppgjør 20250103  Regn. er kreditert tidl. i oppgjør 20250102");
    EXPECT_FALSE(invoice(newest()).kreditert);
    // The rejected note keeps its link, but blocks none.
    EXPECT_THAT(control(id), IsEmpty());
    // -1250 kr and -1000 kr. The rejected note lies in another settlement and changes nothing
    // here.
    EXPECT_EQ(settlement(id).sumrefusjon, -2250_kr);
}

TEST_F(Crediting, ANoteGoesWhereItsInvoiceIsNowThoughAnotherUserMovedItThere)
{
    // The change goes through a second connection, after this workstation has made the settlement
    // current. A credit built on values remembered from then would end up in the old department,
    // and its note would not match the invoice.
    Workstation other(*this, Edition::Workshop);
    other.db().execute("UPDATE avdeling SET avdelingsnr = '00002'");
    other.db().execute("UPDATE oppgjoer SET avdelingsnr = '00002'");

    credit();

    EXPECT_EQ(settlement(newest()).avdelingsnr, "00002");
    EXPECT_THAT(control(newest()), IsEmpty());
}

// Four attempts give five texts, in the order of the calls. The third attempt gives two of them:
// one about the id that could not be had, and one about the credit that failed for that reason.
TEST_F(Crediting, ARefusalWritesNothing)
{
    const QString cannot = "Kreditering kan ikke gjennomføres. ";
    krediter(goApp, 99, 1);
    credit(3);
    // Puts the counter at its end, so that no id is left for a new credit settlement.
    db().execute("UPDATE oppsett SET oppgjoerid = 9999999");
    credit();
    // With a space in front the value does not count as sent. The counter is still full, but the
    // text is now about the sending, so that condition is tested before an id is asked for.
    db().execute("UPDATE oppgjoer SET sendtstatus = ' X'");
    EXPECT_FALSE(credit().written);

    EXPECT_THAT(ui.shown,
                ElementsAre(cannot + "Finner ikke oppgjøret som skal krediteres",
                            cannot + "Feil i database: finner ikke regn. som skal krediteres",
                            "Avbryter pga manglende intern oppgjørs-id",
                            cannot + "Avbryter pga manglende intern oppgjørs-id",
                            cannot + "Oppgj. m/kreditert regn. må være sendt HUX"));
    EXPECT_EQ(count("oppgjoer"), 1);
}

TEST_F(Crediting, AFailureHalfwayLeavesNoTrace)
{
    // A credit also writes to the log. Refusing that insert makes the credit fail as a whole, and
    // the rows it has written to other tables must go with it.
    db().execute("CREATE TRIGGER full BEFORE INSERT ON logg BEGIN SELECT raise(ABORT, 'full'); END");
    // Answers the error with Ignore: the operation is given up and attempt returns false.
    ui.errorChoices = {ErrorChoice::Ignore};

    EXPECT_FALSE(attempt(goApp, [&] { credit(); }));

    // What the fixture made is left: one settlement and two invoices with one line each.
    EXPECT_THAT((std::array{count("oppgjoer"), count("regning"), count("varelinj")}), ElementsAre(1, 2, 2));
    EXPECT_THAT(ui.shown, IsEmpty());
}

TEST_F(Crediting, ANoteInASettlementHeldByAnotherUserIsLeftUntested)
{
    // This workstation goes on holding the credit settlement after the credit, and that is what
    // stands in the way of the other user below.
    credit();
    Workstation other(*this, Edition::Workshop);
    other.goApp.SettCurr(sent);

    // Written and tested are two things. The note gets into the held settlement, but its test
    // needs the lock, so invoice 2 is not marked until the holder runs a control.
    EXPECT_TRUE(krediter(other.goApp, sent, 2).written);

    EXPECT_THAT(other.ui.shown, ElementsAre(HasText("En annen bruker arbeider med oppgjøret")));
    EXPECT_FALSE(invoice(sent, 2).kreditert);
    EXPECT_THAT(control(newest()), IsEmpty());
    EXPECT_TRUE(invoice(sent, 2).kreditert);
}

TEST_F(Crediting, ANoteGoesIntoNoSettlementThatIsBeingInvalidated)
{
    credit();
    const int open = newest();
    // The first credit left this workstation holding the settlement. Without the release the two
    // others could not get at it.
    goApp.locks().releaseAll();
    Environment patient = testEnvironment();
    // A long wait lets the credit stand in line for the lock until the invalidation is done,
    // instead of giving up and leaving its note untested.
    patient.lockWait = std::chrono::minutes(1);
    Workstation crediting(*this, Edition::Workshop, patient);
    Workstation invalidating(*this, Edition::Workshop, patient);
    crediting.goApp.SettCurr(sent);
    // The moment after the invalidation has taken the settlement's lock and before its transaction begins.
    RecordLock confirmed = invalidating.goApp.locks().lockSettlement(open);
    // Gives the credit up to 300 ms to put its note into the settlement although the lock is held.
    // If the note turns up, the loop ends early and the checks below fail. If not, the
    // invalidation goes ahead.
    std::jthread invalidation([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (!findRegning(invalidating.db(), open, 2) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        markInvalid(invalidating.goApp, open, {});
        // Assigning an empty lock releases the one held, which lets the waiting credit go on. By
        // then the settlement is already invalid.
        confirmed = {};
    });

    // Runs at the same time as the thread. Having got past the lock it must look at the settlement
    // afresh, find it invalid and open 20250103.
    krediter(crediting.goApp, sent, 2);

    // The checks read what the thread writes, so it has to be finished first.
    invalidation.join();
    EXPECT_THAT(crediting.ui.shown, ElementsAre(HasText("Krediteringen ligger i oppgjørsnr 20250103")));
    // The settlement still has the one note it had before, so the second did not slip in.
    EXPECT_EQ(db().value<int>("SELECT count(*) FROM regning WHERE oppgjoerid = ?", open), 1);
    EXPECT_TRUE(invoice(sent, 2).kreditert);
    // The invalidation has undone the credit of the first note, while the second holds in its own
    // settlement.
    EXPECT_FALSE(invoice(sent, 1).kreditert);
}

TEST_F(Crediting, ANoteAddedDuringTheControlKeepsItsNumberAndAwaitsTheNextControl)
{
    credit();
    const int id = newest();
    Workstation other(*this, Edition::Workshop);
    other.goApp.SettCurr(sent);
    bool added = false;
    ui.onProgress = [&](const QString& text) {
        // The other user adds a note while the first of one is being controlled. std::exchange
        // sets the flag at once, so further progress texts add no more notes.
        if (text.contains("     1 av totalt 1.") && !std::exchange(added, true))
            krediter(other.goApp, sent, 2);
    };

    // This control began with one note. It counts the second, but may not mark as controlled a
    // settlement with a note it has not judged.
    control(id);
    EXPECT_EQ(settlement(id).antallregn, 2);
    EXPECT_FALSE(settlement(id).kontrollert);

    // Now both notes are there from the start, and the sum covers them: -1250 kr and -1000 kr.
    control(id);
    EXPECT_TRUE(settlement(id).kontrollert);
    EXPECT_EQ(settlement(id).sumrefusjon, -2250_kr);
}

TEST_F(Crediting, ANoteAddedDuringALongControlIsNotRejectedByIt)
{
    credit();
    const int id = newest();
    db().transaction([&] {
        // Fills up with running numbers 2 to 100, so that together with the note there are 100
        // invoices to go through.
        for (int lopenr = 2; lopenr <= 100; ++lopenr)
            addInvoice(goApp, id, {.lopenr = lopenr});
    });
    Workstation other(*this, Edition::Workshop);
    other.goApp.SettCurr(sent);
    ui.onProgress = [&](const QString& text) {
        // krediter shows a text when it is done, so the list is empty just until the note has been
        // added, and the note is added once.
        if (text.contains("     1 av totalt 100.") && other.ui.shown.isEmpty())
            krediter(other.goApp, sent, 2);
    };

    control(id);

    // The late note got the number after the 100 others, and the control that was running leaves
    // its approval alone.
    EXPECT_TRUE(invoice(id, 101).godkjent);
}

TEST_F(Crediting, ARejectedCreditSettlementTakesItsEarlierNotesWithIt)
{
    credit();
    // Changes the office of every settlement, the open credit settlement among them. The test of
    // the next note finds it, and makes the whole settlement invalid rather than turning down the
    // one note.
    db().execute("UPDATE oppgjoer SET trygdekontor = ''");

    EXPECT_THAT(credit(2).text, HasText("Oppgjøret avvises pga ugyldig HUX-kontor: "));

    EXPECT_TRUE(settlement(newest()).ugyldig);
    // The first note had been approved, but its settlement no longer counts, so its invoice is
    // free again. The log tells of it under that invoice's running number.
    EXPECT_EQ(count("regning WHERE kreditert"), 0);
    EXPECT_EQ(count("logg WHERE kategori = 'Kred. opphevet' AND lopenr = 1 AND avdelingsnr = '00001'"), 1);
}

TEST_F(Crediting, AnInvoiceIsNotCreditedTwiceFromOneSettlement)
{
    credit();
    // Goes into the same open settlement as the first note, which holds. The sum is therefore
    // -1250 kr and not -2500 kr.
    credit();

    EXPECT_THAT(control(newest()), ElementsAre("R Regn.  er kreditert tidligere i oppgjør 20250102 "));
    EXPECT_EQ(settlement(newest()).sumrefusjon, -1250_kr);
}

TEST_F(Crediting, OnlyAnApprovedNoteInAValidSettlementKeepsAnInvoiceCredited)
{
    credit();
    const int approved = newest();
    // Closes the first credit settlement, so that the second note gets one of its own, where it is
    // rejected because the first still holds.
    db().execute("UPDATE oppgjoer SET sendtstatus = 'X'");
    credit();
    const int rejected = newest();

    // The mark rests on the approved note. Making the settlement of the rejected one invalid takes
    // nothing away.
    setInvalid(rejected, true);
    EXPECT_TRUE(invoice(sent).kreditert);
    setInvalid(rejected, false);
    setInvalid(approved, true);
    EXPECT_FALSE(invoice(sent).kreditert);
    // A rejected note does not step in for the approved one: its settlement becomes valid again,
    // but the invoice stays uncredited.
    setInvalid(rejected, true);
    setInvalid(rejected, false);
    EXPECT_FALSE(invoice(sent).kreditert);
    setInvalid(approved, false);
    EXPECT_TRUE(invoice(sent).kreditert);
    // Three calls made a settlement valid again, but just the last one, for the approved note,
    // restored a credit.
    EXPECT_EQ(count("logg WHERE kategori = 'Kred. resatt'"), 1);
}

TEST_F(Crediting, AControlThatRejectsTheOnlyApprovedNoteLeavesTheInvoiceUncredited)
{
    credit();
    const int id = newest();
    EXPECT_THAT(control(id), IsEmpty());
    // Changes the credited invoice after its note was approved. The next control compares the two
    // again, finds that they differ and takes the credit back.
    db().execute("UPDATE regning SET konvpas = 'S' WHERE oppgjoerid = ?", sent);

    EXPECT_THAT(control(id), ElementsAre(HasText("Konvensjonsland kreditnota")));

    EXPECT_FALSE(invoice(sent).kreditert);
}

TEST_F(Crediting, AReusedIdIsCreditedAutomaticallyWhenThatIsSwitchedOn)
{
    // Has the same id as invoice 1 of the sent settlement. With AutoKred off that is a rejection
    // (R); with it on the earlier invoice is credited and a remark (M) is left.
    const int id = add({invoiceOf(1)});
    EXPECT_THAT(control(id), ElementsAre("R Regn.nr brukt tidligere, oppgj: 20250101 = 1.250,00"));

    goApp.AutoKred = true;
    EXPECT_THAT(control(id), ElementsAre("M Tidligere regn. kreditert, oppgj: 20250101 = 1.250,00"));
    // The new invoice lies in 20250201, so the automatic credit note has been put in a settlement
    // of its own.
    EXPECT_EQ(settlement(newest()).oppgjoernr, "20250202");
    // The earlier invoice is credited by now, so its id is free and there is nothing more to
    // remark on.
    EXPECT_THAT(control(id), IsEmpty());
    EXPECT_EQ(count("logg WHERE kategori = 'Ny autokred'"), 1);
    EXPECT_THAT(ui.shown, IsEmpty());
}

// A control that was stopped after an invoice leaves what one that died after that invoice's commit leaves. The next
// control judges what the first one credited as the first one did.
TEST_F(Crediting, AControlThatTakesOverFindsTheAutomaticCreditsOfTheOneBeforeAndMakesNoSecond)
{
    goApp.AutoKred = true;
    const int id = add({invoiceOf(1), invoiceOf(3)});
    // Asks for a stop when the first of two invoices has been reached. The |= keeps the request
    // standing when later progress texts do not match.
    ui.onProgress = [&](const QString& text) { ui.escape |= text.contains("     1 av totalt 2."); };
    control(id);
    ASSERT_TRUE(invoice(sent).kreditert);
    ui.onProgress = {};

    // The same remark as an undisturbed control would give, although the credit was made by the
    // one before. The log count below shows that it was not made again.
    EXPECT_THAT(control(id), ElementsAre("M Tidligere regn. kreditert, oppgj: 20250101 = 1.250,00"));
    EXPECT_TRUE(settlement(id).merknad);
    EXPECT_EQ(count("logg WHERE kategori = 'Ny autokred'"), 1);
    // Once a control has finished, the credit is an earlier one.
    EXPECT_THAT(control(id), IsEmpty());
    EXPECT_EQ(count("kredit WHERE foroppgjoer <> 0"), 0);
}

TEST_F(Crediting, AControlThatTakesOverJudgesAnIdUsedAgainBeforeANoteAsTheOneBeforeDid)
{
    Invoice note = invoiceOf(2, -1250_kr);
    note.regning.regnid = "1001";
    // The order is what matters: the id is used again first, its credit note comes second, and a
    // third invoice gives the control somewhere to be stopped.
    const int id = add({invoiceOf(1), note, invoiceOf(3)});
    ui.onProgress = [&](const QString& text) { ui.escape |= text.contains("     2 av totalt 3."); };
    control(id);
    ASSERT_TRUE(invoice(sent).kreditert);
    ui.onProgress = {};

    // The note has already credited the sent invoice, which would seem to free the id. But invoice
    // 1 comes before the note and must be rejected, as it would be without the stop.
    EXPECT_THAT(control(id), ElementsAre("R Regn.nr brukt tidligere, oppgj: 20250101 = 1.250,00"));
    EXPECT_FALSE(invoice(id).godkjent);
    // The note of -1250 kr and the third invoice of 1000 kr. The rejected invoice of 1250 kr is
    // left out.
    EXPECT_EQ(settlement(id).sumdel1, -250_kr);
    EXPECT_TRUE(invoice(sent).kreditert);
}

TEST_F(Crediting, AnAutomaticCreditThatCannotBeTestedIsNotMade)
{
    // Leaves this workstation holding the open credit settlement, where the automatic note of the
    // other user would have to go.
    credit(2);
    Workstation other(*this, Edition::Workshop);
    other.goApp.AutoKred = true;
    const int id = add({invoiceOf(1)});

    tamb4250(other.goApp, id);

    EXPECT_THAT(report(id), HasText("Årsak: En annen bruker arbeider med oppgjøret"));
    EXPECT_FALSE(invoice(id).godkjent);
    // This is the note from credit(2). A note to order is kept untested, but an automatic one is
    // given up, and the invoice that needed it is not approved.
    EXPECT_EQ(count("regning WHERE kreditnota"), 1);
}

TEST_F(Crediting, AnIdIsFreeAgainAfterItsCreditNoteInTheSameSettlement)
{
    Invoice corrected = invoiceOf(2, 900_kr);
    corrected.regning.regnid = "1001";
    for (const bool autokred : {false, true}) {
        goApp.AutoKred = autokred;
        // The note comes first and credits the sent invoice, so the corrected invoice may use id
        // 1001 again. The sum is -1250 kr + 900 kr = -350 kr.
        const int id = add({invoiceOf(1, -1250_kr), corrected});

        EXPECT_THAT(control(id), IsEmpty());

        // No further settlement was made, so no automatic credit was added with AutoKred on
        // either.
        EXPECT_EQ(newest(), id);
        EXPECT_EQ(settlement(id).sumrefusjon, -350_kr);
        // Undoes the credit, so that the next round finds the sent invoice uncredited.
        setInvalid(id, true);
    }
}

TEST_F(Crediting, OfTwoNotesThatMeetWhenASettlementIsMadeValidTheSentOneStands)
{
    struct Case {
        QString first;
        QString second;
        bool firstStands;
    };
    // The first note stands just when it alone was sent. With both or neither sent the second
    // stands, whose credit is in force when they meet.
    for (const Case& test : {Case{"", "", false}, {"X", "", true}, {"", "X", false}, {"X", "X", false}}) {
        SCOPED_TRACE((test.first + u'/' + test.second).toStdString());
        const auto creditAndSend = [&](const QString& sendtstatus) {
            goApp.SettCurr(sent);
            credit();
            control(newest());
            // Set after the control, which therefore sees the credit settlement as unsent in each
            // case.
            db().execute("UPDATE oppgjoer SET sendtstatus = ? WHERE oppgjoerid = ?", sendtstatus, newest());
            return newest();
        };
        const int first = creditAndSend(test.first);
        // Frees the invoice, since the second note would otherwise be rejected at once and the two
        // would not compete.
        setInvalid(first, true);
        const int second = creditAndSend(test.second);
        const auto [stands, yields] = test.firstStands ? std::pair(first, second) : std::pair(second, first);

        // Now both settlements are valid and both hold an approved note for the same invoice. One
        // has to yield.
        setInvalid(first, false);

        EXPECT_FALSE(settlement(yields).kontrollert);
        // The one that stands keeps its control if it has been sent. An unsent one has to be
        // controlled again as well.
        EXPECT_EQ(settlement(stands).kontrollert, !settlement(stands).sendtstatus.isEmpty());
        EXPECT_THAT(control(stands), IsEmpty());
        EXPECT_THAT(control(yields), ElementsAre(HasText("er kreditert tidligere")));
        // Takes both notes out of play before the next case credits the same invoice.
        setInvalid(first, true);
        setInvalid(second, true);
    }
}

TEST_F(Crediting, ANoteGivesWayToOneThatIsMadeWhileItIsBeingControlled)
{
    // A second invoice gives the control a step after the note, where the other user can get in
    // between.
    Invoice unrelated = invoiceOf(2);
    unrelated.regning.regnid = "7";
    const int id = add({invoiceOf(1, -1250_kr), unrelated});
    Workstation other(*this, Edition::Workshop);
    other.goApp.SettCurr(sent);
    ui.onProgress = [&](const QString& text) {
        // The note has been judged by now, but its settlement is not finished. The other user
        // credits the same invoice, and that credit goes through.
        if (text.contains("     2 av totalt 2."))
            krediter(other.goApp, sent, 1);
    };

    tamb4250(goApp, id);

    EXPECT_THAT(other.ui.shown, ElementsAre(HasText("Regningen er kreditert")));
    EXPECT_THAT(ui.shown, testing::Contains(HasText("Du må derfor kjøre kontroll av oppgjøret senere")));
    // The earlier judgement is taken back: the note loses its approval and its settlement counts
    // as not controlled.
    EXPECT_FALSE(invoice(id).godkjent);
    EXPECT_FALSE(settlement(id).kontrollert);
}

TEST_F(Crediting, ANoteTakesNoRunningNumberThatARepairHasLeftBehind)
{
    credit(1);
    const int id = newest();
    // Removes the note's row directly and leaves the rest to the control that follows. The next
    // note must not run into what was stored under the old number.
    db().execute("DELETE FROM regning WHERE oppgjoerid = ?", id);
    control(id);

    credit(2);

    EXPECT_THAT(control(id), IsEmpty());
    EXPECT_EQ(settlement(id).sumrefusjon, -1000_kr);
}

TEST_F(Crediting, AnIdUsedInTheSameSettlementOrTwiceIsNeverCreditedAutomatically)
{
    goApp.AutoKred = true;
    // All three get the same id. The second meets one earlier invoice, but in its own settlement
    // (700 kr). The third meets two, and the text names the later of them (800 kr).
    std::vector<Invoice> invoices = {invoiceOf(1, 700_kr), invoiceOf(2, 800_kr), invoiceOf(3)};
    for (Invoice& same : invoices)
        same.regning.regnid = "7";

    EXPECT_THAT(control(add(invoices)),
                ElementsAre("R Autokredit. ikke mulig mot samme oppgjør = 700,00",
                            "R Regn.nr brukt tidl. på flere regn., oppgj: 20250201 = 800,00"));
}

TEST_F(Crediting, AnAutomaticCreditThatIsRejectedRejectsTheInvoice)
{
    goApp.AutoKred = true;
    // Ten digits where eleven are needed. The new invoice is added afterwards and is not touched,
    // but the credit settlement takes the account over from the sent one and becomes invalid.
    db().execute("UPDATE oppgjoer SET bankkonto = '9999000000'");

    EXPECT_THAT(control(add({invoiceOf(1)})),
                ElementsAre("R Regn.nr brukt tidligere, oppgj: 20250101 = 1.250,00",
                            "M Klarte ikke kreditere tidl. regn., oppgj: 20250101 = 1.250,00",
                            "M Årsak: Kreditering avvist, se oppgjør 20250202  Oppgjøret avvises pga manglende "
                            "bankkontonr (11 siffer) 9999000000   Oppgjøret er derfor ugyldiggjort."));
}

TEST(CreditMatching, ANoteIsRejectedUnlessItFitsOneSentInvoice)
{
    // Each case changes what has been sent in one way before the note is added, so the note itself
    // stays the same throughout. The fourth gives both invoices the same id, so two of them fit.
    const std::pair<const char*, const char*> cases[] = {
        {"UPDATE regning SET godkjent = 0", "R Finner ikke regning som skal krediteres"},
        {"UPDATE oppgjoer SET avdelingsnr = '00002'", "R Finner ikke regning som skal krediteres"},
        {"UPDATE oppgjoer SET ugyldig = 1", "R Finner ikke regning som skal krediteres"},
        {"UPDATE regning SET regnid = '1001'", "R Finner flere regn. m/samme LeveringsDato og ID eller føds.nr"},
        {"UPDATE oppgjoer SET sendtstatus = ''", "R Kreditert regn.: oppgjøret ikke sendt HUX"},
        {"UPDATE regning SET konvpas = 'S'", "R Konvensjonsland kreditnota: , kreditert: S  "},
        {"UPDATE regning SET fornavn = 'TO'", "R Føds.nr/navn ikke lik regning som skal krediteres"},
    };
    for (const auto& [change, expected] : cases) {
        // A new desk for each case, so that the changes do not add up.
        ControlDesk desk;
        desk.addSent({invoiceOf(1), invoiceOf(2)});
        desk.db().execute(change);
        EXPECT_THAT(desk.control(desk.add({invoiceOf(1, -1000_kr)})), ElementsAre(expected));
        // A rejected note leaves neither a link nor a credited mark behind.
        EXPECT_EQ(desk.count("kredit") + desk.count("regning WHERE kreditert"), 0);
    }
}

TEST(CreditMatching, ANoteTakesItsInvoicesSumAndThenStaysWithThatInvoice)
{
    ControlDesk desk;
    const int sent = desk.addSent({invoiceOf()});
    Invoice note = invoiceOf(1, -1000_kr);
    // Differs from both the line and the invoice, which are 1000 kr. The control replaces it with
    // the sum of the invoice found.
    note.regning.sumrefusjon = -900_kr;
    const int id = desk.add({note});

    EXPECT_THAT(desk.control(id), IsEmpty());
    EXPECT_EQ(desk.invoice(id).sumrefusjon, -1000_kr);

    // A second sent invoice that fits just as well. A fresh search would find two and reject the
    // note, but the existing link is kept.
    desk.add({invoiceOf()}, settlementOf("20250202", "X"));
    EXPECT_THAT(desk.control(id), IsEmpty());
    EXPECT_THAT(desk.db().select<Kredit>(""), ElementsAre(Kredit{id, 1, sent, 1, testDay, 1000_kr, 1}));
}

TEST(CreditMatching, AnOfficeKeepsTheReceivedSumAndRepairsTheLink)
{
    ControlDesk desk(Edition::LocalOffice);
    Invoice note = invoiceOf(1, -1000_kr);
    // 50 øre short of the invoice. An office keeps this sum and remarks on the difference, where a
    // workshop would replace it.
    note.regning.sumrefusjon = -99950_oere;
    const int id = desk.add({note});
    EXPECT_THAT(desk.control(id), ElementsAre("M Finner ikke regning som skal krediteres"));

    // The invoice arrives after its note and is not sent. At an office the next control links the
    // two all the same.
    const int unsent = desk.add({invoiceOf()}, settlementOf("20250101"));
    EXPECT_THAT(desk.control(id), ElementsAre("M Tidl. beregnet sum: -999,50 = -1.000,00", HasText("avviker fra")));

    EXPECT_EQ(desk.invoice(id).sumrefusjon, -99950_oere);
    EXPECT_TRUE(desk.invoice(unsent).kreditert);
    // Logs what the link was before the repair: zeros, as the note had none.
    EXPECT_EQ(desk.db().value<QString>("SELECT kommentar FROM logg WHERE kategori = 'Krediteringsrep'"),
              "Tidligere mot Oid:       0 Løpenr:      0");
}

TEST(CreditMatching, ACollectiveNoteNeedsTheDaysCodeExceptAtTheLocalOffice)
{
    Invoice note = invoiceOf(1, -1000_kr);
    note.lines[0].artikkelnr = 999900;

    ControlDesk workshop;
    const int id = workshop.add({note});
    // Yes in the first control and no in the second. After the no it is treated as an ordinary
    // note, which has no invoice to match.
    workshop.ui.answers = {true, false};
    EXPECT_THAT(workshop.control(id), IsEmpty());
    EXPECT_TRUE(workshop.invoice(id).samlekred);
    EXPECT_THAT(workshop.control(id), ElementsAre("R Finner ikke regning som skal krediteres"));
    EXPECT_FALSE(workshop.invoice(id).samlekred);

    // No answers are laid out here, and the note is approved as a collective one all the same.
    ControlDesk office(Edition::LocalOffice);
    EXPECT_THAT(office.control(office.add({note})), IsEmpty());
    EXPECT_EQ(office.count("regning WHERE samlekred"), 1);
}

} // namespace
} // namespace tambu::test
