/*
 * Checks the texts that invoice codes are turned into, and drives the invoice viewer through its
 * dialog as a user would. A test of the screen fills the fixture's database and calls view, which
 * opens the screen by tamb3010 and hands it to a callback that switches pages, clicks buttons and
 * reads texts. What outlives the dialog, such as rows, messages and printouts, can be checked
 * afterwards. Crediting goes through credit, which queues the answers to the screen's questions
 * before it clicks.
 */
#include "control/rules/invoice_codes.h"
#include "control/rules/settlement_control.h"
#include "invoice_fixture.h"
#include "invoices/screens/invoice_viewer.h"
#include "invoices/settlement_invoices.h"

#include <QLineEdit>
#include <QTabWidget>

namespace tambu::test {
namespace {

TEST(InvoiceCodes, AreDecoded)
{
    // Codes without a meaning are not all treated alike: gender "X" reads as if none were given,
    // requisitioner 9 is named by its number, and 10 is an unknown value. Convention codes are
    // padded to three characters before the dash, and an empty cause of need leaves a blank in the
    // code's place.
    const std::pair<QString, QString> cases[] = {
        {genderText("M"), "Mann"},
        {genderText("K"), "Kvinne"},
        {genderText(""), "Ikke angitt"},
        {genderText("X"), "Ikke angitt"},
        {requisitionerText(0), "0-Ikke angitt"},
        {requisitionerText(9), "9-Rekvirentkode 9"},
        {requisitionerText(10), "10-Ukjent verdi"},
        {conventionText(""), ""},
        {conventionText("F"), "F  -Frankrike"},
        {conventionText("XX"), "XX -Ukjent verdi"},
        {causeOfNeedText(""), " -Ikke angitt"},
        {causeOfNeedText("S"), "S-Sårprofylakse"},
        {applicationTypeText("Q"), "Q-Ukjent verdi"},
        {occupationalInjuryText(0), "Nei"},
        {occupationalInjuryText(1), "Ja"},
        {occupationalInjuryText(2), "Nei (2)"},
        {workTypeText(0), "Ikke angitt"},
        {workTypeText(4), "Rekvisita"},
        {workTypeText(7), "Ukjent"},
        {aidTypeText("F"), "Elektronisk (estetisk)"},
        {creditStateText({.kreditnota = true, .kreditert = true}), "Kreditert"},
    };
    for (const auto& [shown, expected] : cases)
        EXPECT_EQ(shown, expected);
}

class Viewer : public InvoiceFixture {
protected:
    void view(std::optional<int> lopenr, const std::function<void(const Screen&)>& work)
    {
        operate([&] { tamb3010(goApp, lopenr); }, {{"TAMB3010", work}});
    }

    static QTabWidget& pages(const Screen& viewer) { return *viewer.dialog().findChild<QTabWidget*>(); }
    static QString creditState(const Screen& viewer)
    {
        return viewer.dialog().findChild<QLineEdit*>("txKreditert")->text();
    }

    // The default answers are the ones that lead to a credit note: yes to the first question and
    // no to the second. They replace whatever an earlier call left in the queue, and must be in
    // place before the click that brings up the questions.
    void credit(const Screen& viewer, std::deque<bool> answers = {true, false})
    {
        ui.answers = std::move(answers);
        viewer.click("Krediter");
    }

    int creditNotes() { return db.value<int>("SELECT count(*) FROM regning WHERE kreditnota"); }
};

TEST_F(Viewer, ShowsTheInvoiceAndAPageForEachLine)
{
    Varelinj second = validLine();
    second.artikkelnr = 221000;
    addInvoice(goApp, current, validInvoice(1), {validLine(), second});
    addInvoice(goApp, current, validInvoice(2), std::vector(9, validLine()));
    // The gap in linjenr shows that goods are numbered by position: the line with linjenr 5 is
    // still "Vare 2:".
    db.execute("UPDATE varelinj SET linjenr = 5 WHERE lopenr = 1 AND linjenr = 2");
    // The viewer is expected to show this name for article 221000 as well, even though the
    // product's validity has ended.
    db.execute("UPDATE produkt SET artnavn = 'TESTVARE', gyldigtil = '2001-01-01' WHERE artikkelnr = 121000");

    view(1, [](const Screen& viewer) {
        EXPECT_EQ(pages(viewer).tabText(0), "Rekvisisjonsnr 5001");
        EXPECT_EQ(viewer.text("Totalt refusjonsbeløp : "), "1.000,00");
        pages(viewer).setCurrentIndex(1);
        EXPECT_EQ(viewer.text("Vare 2:"), "221000");
        EXPECT_EQ(viewer.text("Vare 3:"), "");
        // The pages for lines start at index 2, so two lines fill 2 and 3 and leave 4 disabled.
        EXPECT_FALSE(pages(viewer).isTabEnabled(4));

        pages(viewer).setCurrentIndex(3);
        EXPECT_EQ(viewer.text("Varenr :"), "221000");
        EXPECT_EQ(viewer.text("Varenavn :"), "TESTVARE");
        EXPECT_FALSE(offers(viewer, "Gå til neste"));

        pages(viewer).setCurrentIndex(0);
        viewer.click("Gå til neste");
        // Two pages for the invoice and seven for lines: the last two of its nine lines get no
        // page.
        EXPECT_EQ(pages(viewer).count(), 9);
        EXPECT_TRUE(pages(viewer).isTabEnabled(8));
    });
}

TEST_F(Viewer, ShowsEachValueBesideItsOwnLabel)
{
    addInvoice(goApp, current);
    change(1,
           "sumegenbet = 11100, sumrefusjon = 22200, arbnorge = 1, konvpas = 'F', eosdok = 'A', kommune = '0301',"
           " tkvedtakdato = '2024-12-16', typearbeid = 3, konvelektronisk = 'E'");
    // The amounts all differ, so that a value shown beside the wrong label is noticed. They are
    // stored in hundredths, and so are the hours: 150 is 1,50.
    db.execute("UPDATE varelinj SET antall = 2, egenbetaling = 101, faststonadsbelop = 202, sumvarelin = 303,"
               " materialkost = 404, underleverandor = 505, fastpris = 10000, arbeidstimer1 = 150, timepris1 = 30000,"
               " arbeidstimer2 = 25, timepris2 = 33333");
    // The sum of labour costs in the last case includes the fixed price: 100,00 + 1,50 * 300,00 +
    // 0,25 * 333,33 gives 633,33, with the last product, 83,3325, cut to two decimals.
    const struct {
        int page;
        const char* label;
        const char* value;
    } cases[] = {
        {0, "Regnings nr :", "1001"},
        {0, "Lege ID nr :", "1234567"},
        {0, "Fødselsnr :", "01417010153"},
        {0, "Alder :", "55"},
        {0, "Kjønn :", "Mann"},
        {0, "Bostedskommune :", "0301-OSLO"},
        {0, "Arb. taker i Norge :", "Ja"},
        {0, "Konvensjonspasient :", "F  -Frankrike"},
        {0, "Dok.EØS/Konv.land :", "A"},
        {0, "Årsak til behov :", "A-Amputasjon"},
        {0, "Yrkesskade :", "Nei (2)"},
        {0, "Sum egenbetaling :", "111,00"},
        {0, "Totalt refusjonsbeløp : ", "222,00"},
        {1, "Type søknad :", "L-Førstegangssøknad fra lege"},
        {1, "Bestillingsdato:", "06.01.2025"},
        {1, "Opprinn.vedtak :", "02.12.2024"},
        {1, "Leveringsdato :", "10.02.2025"},
        {1, "Type arbeid :", "Reparasjon"},
        {1, "Type hj.middel :", "Elektronisk"},
        {1, "Kontornr. :", "2340"},
        {1, "Vedtakdato:", "16.12.2024"},
        {1, "Fullmaktsvarighet :", "10"},
        {2, "Varenr :", "121000"},
        {2, "ISO9999 nr :", "62409"},
        {2, "Antall:", "2"},
        {2, "Egenbetaling", "1,01"},
        {2, "Fast stønadsbeløp :", "2,02"},
        {2, "Sum refusjon for vare 1:", "3,03"},
        {2, "Materialkostnader :", "4,04"},
        {2, "Underlevr. fakturabeløp :", "5,05"},
        {2, "Fastpris", "100,00"},
        {2, "Totalt arb. timer 1 :", "1,50"},
        {2, "Timepris 1 :", "300,00"},
        {2, "Totalt arb. timer 2 :", "0,25"},
        {2, "Timepris 2 :", "333,33"},
        {2, "Sum arbeidskostnader:", "633,33"},
    };
    view(1, [&](const Screen& viewer) {
        for (const auto& test : cases) {
            pages(viewer).setCurrentIndex(test.page);
            EXPECT_EQ(viewer.text(test.label), test.value) << test.label;
        }
    });
}

TEST_F(Viewer, NamesTheMunicipalityWhenItIsKnown)
{
    db.insert(Kommune{"9901", "TESTKOMMUNE"});
    EXPECT_EQ(detailsOf(db, {.kommune = "9901"}).municipality, "9901-TESTKOMMUNE");
    EXPECT_EQ(detailsOf(db, {.kommune = "9902"}).municipality, "9902 Ukjent");
    // Five blanks take the place of a four-digit code and its separator.
    EXPECT_EQ(detailsOf(db, {}).municipality, "     Ikke angitt");
}

TEST_F(Viewer, StepsWithinTheSettlementAlsoFromAMissingNumber)
{
    addInvoices(3);
    // Number 4 follows directly on 3 but belongs to another settlement, so a step forward from 3
    // must stay on 3.
    addOtherSettlement(4, "20250101");
    // No invoice has number 9. The viewer still opens with it in the title, but prints nothing,
    // and a step back from it lands on 3.
    view(9, [&](const Screen& viewer) {
        EXPECT_EQ(viewer.dialog().windowTitle(), viewerCaption(9));
        EXPECT_EQ(pages(viewer).tabText(0), "Rekvisisjonsnr 0");
        viewer.click("Skrive ut regning");
        EXPECT_TRUE(ui.printed.empty());

        const std::pair<const char*, int> steps[] = {{"Gå til forrige", 3}, {"Gå til neste", 3}, {"Gå til første", 1},
                                                     {"Gå til forrige", 1}, {"Gå til neste", 2}, {"Gå til siste ", 3}};
        for (const auto& [button, lopenr] : steps) {
            viewer.click(button);
            EXPECT_EQ(viewer.dialog().windowTitle(), viewerCaption(lopenr)) << button;
        }
        viewer.click("Skrive ut regning");
    });
    ASSERT_EQ(ui.printed.size(), 1u);
    EXPECT_EQ(ui.printed[0].title, "Regning 1003");
}

TEST_F(Viewer, SaysSoWhenGivenNoNumber)
{
    addInvoices(1);
    view(std::nullopt, [](const Screen& viewer) {
        viewer.click("Gå til siste ");
        EXPECT_EQ(pages(viewer).tabText(0), "Regning");
    });
    EXPECT_EQ(ui.shown, QStringList{"Feil oppstart av skjermbilde. Ingen data å vise."});
}

TEST_F(Viewer, OffersCreditingOnlyForWhatTheWorkshopHasSent)
{
    addInvoices(2);
    change(1, "kreditnota = 1");
    view(1, [](const Screen& viewer) {
        EXPECT_FALSE(offers(viewer, "Krediter"));
        viewer.click("Gå til neste");
        EXPECT_TRUE(offers(viewer, "Krediter"));
    });

    // The second workstation shares the installation but has a goApp of its own, so the current
    // settlement must be set there too.
    Workstation office(installation, Edition::HeadOffice);
    office.goApp.SettCurr(current);
    EXPECT_FALSE(currentSettlementCanBeCredited(office.goApp));
    for (const std::string state : {"sendtstatus = ''", "sendtstatus = 'Sendt'", "sendtstatus = 'X', ugyldig = 1"}) {
        db.execute("UPDATE oppgjoer SET " + state);
        // Invoice 2 could be credited above, so the missing button comes from the changed
        // settlement and not from the invoice.
        view(2, [&](const Screen& viewer) { EXPECT_FALSE(offers(viewer, "Krediter")) << state; });
    }
}

TEST_F(Viewer, CreditsAfterTwoQuestionsIntoASettlementThatPassesTheControl)
{
    addInvoices(1);
    view(1, [&](const Screen& viewer) {
        // A no to the first question stops the crediting, and so does a yes to the second; neither
        // leaves a credit note behind.
        credit(viewer, {false});
        credit(viewer, {true, true});
        EXPECT_EQ(creditNotes(), 0);
        credit(viewer);
        EXPECT_EQ(creditState(viewer), "Kreditert");
    });
    EXPECT_EQ(goApp.CurrOppgjoerId, current);

    const int creditSettlement = db.value<int>("SELECT oppgjoerid FROM regning WHERE kreditnota");
    tamb4250(goApp, creditSettlement);
    const Oppgjoer controlled = findOppgjoer(db, creditSettlement).value();
    EXPECT_TRUE(controlled.kontrollert);
    EXPECT_EQ(controlled.antallavvist, 0);
    // This is the credit note's amount alone; in one settlement with the original 1000 kr the
    // total would be 0.
    EXPECT_EQ(controlled.total(), -1000_kr);
}

TEST_F(Viewer, DoesNotCallAnInvoiceCreditedWhenItsCreditNoteWasRejected)
{
    addInvoices(1);
    change(1, "godkjent = 0");
    view(1, [&](const Screen& viewer) {
        credit(viewer);
        EXPECT_EQ(creditState(viewer), "");
    });
    // The rejected credit note is stored all the same; it is the original's state that stays
    // blank.
    EXPECT_EQ(creditNotes(), 1);
    EXPECT_TRUE(ui.shown.last().startsWith("Krediteringen ble avvist."));
}

} // namespace
} // namespace tambu::test
