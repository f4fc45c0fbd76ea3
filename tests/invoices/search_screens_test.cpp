#include "invoice_fixture.h"
#include "invoices/screens/invoice_viewer.h"
#include "invoices/screens/person_search_screen.h"
#include "invoices/screens/search_screen.h"

#include <QAbstractButton>
#include <QScopeGuard>

#include <csignal>
#include <sys/resource.h>

namespace tambu::test {
namespace {

const QString tooFewCriteria = "Du må fylle ut flere kriterier for å kunne søke.";
const QString nothingFound = "Finner ingen regninger ut fra disse kriteriene.";

class SearchScreen : public InvoiceFixture {
protected:
    SearchScreen()
        : InvoiceFixture(Edition::LocalOffice)
    {
        addInvoices(2);
        change(2, "foedselsnr = '024170', etternavn = 'ANNEN TESTPERSON', typearbeid = 4, aarsakbehov = 'S'");
        earlier = addOtherSettlement(3, "20250101");
        addOtherSettlement(4, "20250101", "00002");
        addOtherSettlement(5, "20250102", "00001", true);
        goApp.LagreTilStasjon = installation.path("ut");
    }

    void search(const std::function<void(const Screen&)>& work)
    {
        operate([&] { tamb3200(goApp); }, {{"TAMB3200", work}});
    }

    /// Expects one message with "OK" and "Avbryt".
    void expectMessage(const QString& text, const std::function<void()>& action)
    {
        ui.answers = {true};
        action();
        EXPECT_EQ(ui.takeShown(), QStringList{text});
    }

    static void save(const Screen& screen, const QString& button = "Fortsett")
    {
        operate([&] { screen.click("Lagre til fil"); },
                {{"TAMB3201", [&](const Screen& dialog) { dialog.click(button); }}});
    }

    static QString found(const Screen& screen) { return screen.column("Løpenr").join(u' '); }

    int earlier = 0;
};

TEST_F(SearchScreen, ShowsTheLongestDoctorIdWhole)
{
    change(1, "legeid = 99999999999");
    search([](const Screen& screen) {
        screen.click("Søk");
        const QTableView& grid = screen.grid();
        EXPECT_GE(grid.columnWidth(0), grid.sizeHintForIndex(grid.model()->index(0, 0)).width());
    });
}

TEST_F(SearchScreen, BeginsWithTheCurrentSettlementAndSortsWithoutSearchingAgain)
{
    search([&](const Screen& screen) {
        screen.click("Søk");
        EXPECT_EQ(found(screen), "1 2");
        EXPECT_EQ(screen.text("Antall regninger funnet:"), "2");
        screen.click("Rekvisita");
        screen.click("Sårprofylakse");
        screen.clickHeading("Navn *");
        EXPECT_EQ(found(screen), "2 1");
        screen.click("Søk");
        EXPECT_EQ(found(screen), "2");

        screen.choose("Ortopedisk verksted :", "999999999/00002");
        EXPECT_EQ(screen.text("Oppgjør").trimmed(), "");
        expectMessage(nothingFound, [&] { screen.click("Søk"); });
        EXPECT_EQ(screen.text("Antall regninger funnet:"), "0");
    });
}

TEST_F(SearchScreen, RefusesBadCriteriaAndKeepsItsHits)
{
    goApp.SettCurr(0);
    search([&](const Screen& screen) {
        const auto run = [&] { screen.click("Søk"); };
        screen.click("Bare godkjente regninger");
        expectMessage(tooFewCriteria, run);
        screen.type("Pas. etternavn :", "annen");
        run();
        screen.type("Vedtaksdato:", "31.02.2025");
        expectMessage("Ugyldig verdi for vedtaksdato Fra: 31.02.2025", run);
        screen.type("tom:", "20250");
        expectMessage("Ugyldig verdi for oppgjørsperiode t.o.m (ååååmm): 20250", run);
        EXPECT_EQ(screen.dialog().focusWidget(), &screen.field("tom:"));
        EXPECT_EQ(found(screen), "2");
    });
}

TEST_F(SearchScreen, LeadsFromAViewerToThePatientsOtherInvoicesAndBack)
{
    const Step upperViewer = {"TAMB3010", [&](const Screen& viewer) {
                                  EXPECT_EQ(viewer.text("Regnings nr :"), "1003");
                                  EXPECT_EQ(goApp.CurrOppgjoerId, earlier);
                                  EXPECT_FALSE(viewer.button("Søk etter person").isEnabled());
                              }};
    const Step hits = {"TAMB3200", [&](const Screen& screen) {
                           EXPECT_EQ(found(screen), "1 3");
                           operate([&] { screen.doubleClickCell(1, "Navn *"); }, {upperViewer});
                       }};
    change(3, "leveringsdato = '2025-02-11'");
    goApp.CurrLoepeNr = 7;
    operate([&] { tamb3010(goApp, 1); }, {{"TAMB3010", [&](const Screen& viewer) {
                                               operate([&] { viewer.click("Søk etter person"); }, {hits});
                                               EXPECT_EQ(viewer.text("Regnings nr :"), "1001");
                                           }}});
    EXPECT_EQ(goApp.CurrOppgjoerId, current);
    EXPECT_EQ(goApp.CurrLoepeNr, 7);
}

TEST_F(SearchScreen, PrintsItsHitsUnderTheCriteriaAsTheyStand)
{
    search([](const Screen& screen) {
        screen.click("Utskrift");
        screen.click("Søk");
        screen.click("Førstegangssøknad fra lege");
        screen.click("Utskrift");
    });
    EXPECT_EQ(ui.printerSetups, 1);
    EXPECT_EQ(db.value<int>("SELECT count(*) FROM loggbruk WHERE funksjon = 'RTAMBU3200'"), 2);
    ASSERT_EQ(ui.printed.size(), 1u);
    for (const char* text : {"Førstegangs søknad fra lege", "Alle typer arbeid", "024170 | ANNEN TESTPERSON, EN"})
        EXPECT_TRUE(textOf(ui.printed[0]).contains(text)) << text;
}

TEST_F(SearchScreen, ExportsUnlessCancelled)
{
    search([&](const Screen& screen) {
        save(screen, "Avbryt");
        operate([&] { screen.click("Lagre til fil"); },
                {{"TAMB3201", [&](const Screen& dialog) {
                      dialog.type("Filnavn", " ");
                      dialog.click("Fortsett");
                      EXPECT_EQ(ui.takeShown(), QStringList{"Både katalog og filnavn må være utfylt!"});
                      dialog.dialog().close();
                  }}});
        EXPECT_EQ(found(screen), "");
        EXPECT_EQ(installation.files("ut"), QStringList());

        save(screen);
        EXPECT_EQ(installation.read("ut/tambudata.txt").count("\r\n"), 3);
        screen.type("Legens ID:", "x");
        expectMessage(nothingFound, [&] { save(screen); });
        EXPECT_EQ(installation.read("ut/tambudata.txt").count("\r\n"), 1);
    });
}

TEST_F(SearchScreen, LeavesAnEarlierExportAloneWhenTheDiskIsFull)
{
    installation.write("ut/tambudata.txt", "earlier");
    search([&](const Screen& screen) {
        rlimit usual = {};
        getrlimit(RLIMIT_FSIZE, &usual);
        const rlimit tiny = {100, usual.rlim_max};
        const auto usualHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &tiny);
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &usual);
            std::signal(SIGXFSZ, usualHandler);
        });
        ui.answers = {true};
        save(screen);
    });
    EXPECT_EQ(ui.shown, QStringList{"Klarer ikke skrive til filen " + installation.path("ut/tambudata.txt")});
    EXPECT_EQ(installation.read("ut/tambudata.txt"), "earlier");
}

TEST_F(SearchScreen, TheOlderSearchGoesByNumberOrNameAndLeavesTheHitCurrent)
{
    goApp.SettCurr(0);
    operate([&] { tamb3020(goApp); }, {{"TAMB3020", [&](const Screen& screen) {
                                            EXPECT_EQ(found(screen), "");
                                            screen.click("Bare godkjente regninger");
                                            EXPECT_EQ(found(screen), "1 2");
                                            screen.clickHeading("Fødselsnr *");
                                            EXPECT_EQ(found(screen), "2 1");
                                            screen.click("Bare godkjente regninger");

                                            screen.type("Fødselsnr :", "0241");
                                            EXPECT_EQ(found(screen), "2");
                                            screen.type("Etternavn :", "test");
                                            EXPECT_EQ(screen.text("Fødselsnr :"), "");
                                            EXPECT_EQ(found(screen), "1 3 4");
                                            screen.choose("Ortopedisk verksted :", "999999999/00001");
                                            EXPECT_EQ(found(screen), "1 3");

                                            operate([&] { screen.doubleClickCell(1, "Navn *"); }, {viewerOn(3)});
                                            EXPECT_FALSE(screen.isOpen());
                                        }}});
    EXPECT_EQ(goApp.CurrOppgjoerId, earlier);
}

} // namespace
} // namespace tambu::test
