#include "control/invoice_codes.h"
#include "control/settlement_control.h"
#include "invoice_fixture.h"
#include "invoices/screens/invoice_viewer.h"
#include "invoices/settlement_invoices.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabWidget>

namespace tambu::test {
namespace {

TEST(InvoiceCodes, AreDecoded)
{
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

    static bool offers(const Screen& viewer, const QString& caption)
    {
        return std::ranges::any_of(
            viewer.dialog().findChildren<QAbstractButton*>(), [&](const QAbstractButton* button) {
                return button->isVisible() && (button->text() == caption || button->toolTip() == caption);
            });
    }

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
    second.fastpris = 100_kr;
    second.arbeidstimer1 = 150_oere;
    second.timepris1 = 300_kr;
    second.arbeidstimer2 = 25_oere;
    second.timepris2 = 33333_oere;
    addInvoice(goApp, current, validInvoice(1), {validLine(), second});
    addInvoice(goApp, current, validInvoice(2), std::vector(9, validLine()));
    db.execute("UPDATE varelinj SET linjenr = 5 WHERE lopenr = 1 AND linjenr = 2");
    db.execute("UPDATE produkt SET artnavn = 'TESTVARE', gyldigtil = '2001-01-01' WHERE artikkelnr = 121000");

    view(1, [](const Screen& viewer) {
        EXPECT_EQ(pages(viewer).tabText(0), "Rekvisisjonsnr 5001");
        EXPECT_EQ(viewer.text("Fødselsnr :"), "01417010153");
        EXPECT_EQ(viewer.text("Totalt refusjonsbeløp : "), "1.000,00");
        pages(viewer).setCurrentIndex(1);
        EXPECT_EQ(viewer.text("Leveringsdato :"), "10.02.2025");
        EXPECT_EQ(viewer.text("Vare 2:"), "221000");
        EXPECT_EQ(viewer.text("Vare 3:"), "");
        EXPECT_FALSE(pages(viewer).isTabEnabled(4));

        pages(viewer).setCurrentIndex(3);
        EXPECT_EQ(viewer.text("Varenr :"), "221000");
        EXPECT_EQ(viewer.text("Varenavn :"), "TESTVARE");
        EXPECT_EQ(viewer.text("Sum arbeidskostnader:"), "633,33");
        EXPECT_FALSE(offers(viewer, "Gå til neste"));

        pages(viewer).setCurrentIndex(0);
        viewer.click("Gå til neste");
        EXPECT_EQ(pages(viewer).count(), 9);
        EXPECT_TRUE(pages(viewer).isTabEnabled(8));
    });
}

TEST_F(Viewer, NamesTheMunicipalityWhenItIsKnown)
{
    db.insert(Kommune{"9901", "TESTKOMMUNE"});
    EXPECT_EQ(detailsOf(db, {.kommune = "9901"}).municipality, "9901-TESTKOMMUNE");
    EXPECT_EQ(detailsOf(db, {.kommune = "9902"}).municipality, "9902 Ukjent");
    EXPECT_EQ(detailsOf(db, {}).municipality, "     Ikke angitt");
}

TEST_F(Viewer, StepsWithinTheSettlementAlsoFromAMissingNumber)
{
    addInvoices(3);
    addOtherSettlement(4, "20250101");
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

    Workstation office(installation, Edition::HeadOffice);
    office.goApp.SettCurr(current);
    EXPECT_FALSE(currentSettlementCanBeCredited(office.goApp));
    for (const std::string state : {"sendtstatus = ''", "sendtstatus = 'Sendt'", "sendtstatus = 'X', ugyldig = 1"}) {
        db.execute("UPDATE oppgjoer SET " + state);
        view(2, [&](const Screen& viewer) { EXPECT_FALSE(offers(viewer, "Krediter")) << state; });
    }
}

TEST_F(Viewer, CreditsAfterTwoQuestionsIntoASettlementThatPassesTheControl)
{
    addInvoices(1);
    view(1, [&](const Screen& viewer) {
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
    EXPECT_EQ(creditNotes(), 1);
    EXPECT_TRUE(ui.shown.last().startsWith("Krediteringen ble avvist."));
}

} // namespace
} // namespace tambu::test
