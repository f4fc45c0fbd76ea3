/*
 * Runs the search screen behind tamb3200 and the older one behind tamb3020 against five invoices
 * that differ in settlement, workshop department, patient and validity. The fixture's constructor
 * lays out these invoices, and the expected hits throughout are their running numbers in grid
 * order. Tests enter criteria, search, and read the grid through found(), while messages are taken
 * from `ui`. The export tests also look at the file written to the directory "ut".
 */
#include "invoice_fixture.h"
#include "invoices/screens/invoice_viewer.h"
#include "invoices/screens/person_search_screen.h"
#include "invoices/screens/search_screen.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

#include <csignal>
#include <sys/resource.h>

namespace tambu::test {
namespace {

const QString tooFewCriteria = "Du må fylle ut flere kriterier for å kunne søke.";
const QString nothingFound = "Finner ingen regninger ut fra disse kriteriene.";

// Invoices 1 and 2 are in the current settlement, 3 in an earlier one of the same department, 4 in
// department 00002, and 5 in a settlement marked invalid, which no search here may find.
class SearchScreen : public InvoiceFixture {
protected:
    SearchScreen()
        : InvoiceFixture(Edition::LocalOffice)
    {
        addInvoices(2);
        // Makes invoice 2 the odd one out in patient, type of work and cause, so that a criterion
        // on one of these can separate it from invoice 1.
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
        // The answer has to be in place before the action, since the message is answered while the
        // action runs. Taking the messages afterwards leaves none for the next check, and
        // comparing with a list of one also catches an extra message.
        ui.answers = {true};
        action();
        EXPECT_EQ(ui.takeShown(), QStringList{text});
    }

    // The dialog opens inside the click, so its step is handed to operate, which wraps that click.
    static void save(const Screen& screen, const QString& button = "Fortsett")
    {
        operate([&] { screen.click("Lagre til fil"); },
                {{"TAMB3201", [&](const Screen& dialog) { dialog.click(button); }}});
    }

    // Gives the numbers in the order shown, so one comparison checks both the hits and their
    // sorting; an empty grid gives "".
    static QString found(const Screen& screen) { return screen.column("Løpenr").join(u' '); }

    int earlier = 0;
};

TEST_F(SearchScreen, ShowsTheLongestDoctorIdWhole)
{
    // Eleven digits in the invoice that comes first among the hits, which is the row measured
    // below.
    change(1, "legeid = 99999999999");
    search([](const Screen& screen) {
        screen.click("Søk");
        const QTableView& grid = screen.grid();
        EXPECT_GE(grid.columnWidth(0), grid.sizeHintForIndex(grid.model()->index(0, 0)).width());
    });
}

/// The three date ranges have the same two labels each.
QLineEdit& boxBeside(const Screen& screen, const QString& range, const QString& end)
{
    // The label text alone cannot tell the ranges apart. The right label is the one whose box
    // stands at the same height as the range's first box, so both ends of a range must stay on one
    // row of the form.
    const QWidget& first = screen.field(range);
    for (const QLabel* label : first.parentWidget()->findChildren<QLabel*>()) {
        if (label->text() == end && label->buddy()->y() == first.y())
            return dynamic_cast<QLineEdit&>(*label->buddy());
    }
    throw std::runtime_error("No such box");
}

TEST_F(SearchScreen, EachBoxAsksForItsOwnField)
{
    const struct {
        // A slash parts the label of a date range from the label of one of its ends, as boxBeside
        // takes them.
        QString label;
        const char* entry; ///< null for what is clicked
        std::string table;
        std::string change; ///< makes one invoice the only hit
    } cases[] = {
        {"fom:", "202503", "oppgjoer", "oppgjoernr = '20250401'"},
        {"tom:", "202412", "oppgjoer", "oppgjoernr = '20241101'"},
        {"Pas. fødselsnr:", "0341", "regning", "foedselsnr = '034170'"},
        {"Pas. etternavn :", "tred", "regning", "etternavn = 'TREDJE TESTPERSON'"},
        {"Fornavn:", "tre", "regning", "fornavn = 'TRE'"},
        {"Legens ID:", "7654321", "regning", "legeid = 7654321"},
        {"Leveringsdato:/Fra", "01.03.2025", "regning", "leveringsdato = '2025-03-02'"},
        {"Leveringsdato:/Til", "01.03.2024", "regning", "leveringsdato = '2024-02-02'"},
        {"Opprinnelig vedtak:/Fra", "01.03.2025", "regning", "opprtkdato = '2025-03-02'"},
        {"Opprinnelig vedtak:/Til", "01.03.2024", "regning", "opprtkdato = '2024-02-02'"},
        {"Vedtaksdato:/Fra", "01.03.2025", "regning", "tkvedtakdato = '2025-03-02'"},
        {"Vedtaksdato:/Til", "01.03.2024", "regning", "tkvedtakdato = '2024-02-02'"},
        {"Egenbetaling:", "f", "varelinj", "egenbetalingtype = 'F'"},
        {"ISO 9999:", "61203", "varelinj", "iso9999 = 61203"},
        {"Artikkelnr:", "131000", "varelinj", "artikkelnr = 131000"},
        {"Nytt hjelpemiddel", nullptr, "regning", "typearbeid = 1"},
        {"Justering", nullptr, "regning", "typearbeid = 2"},
        {"Reparasjon", nullptr, "regning", "typearbeid = 3"},
        {"Rekvisita", nullptr, "regning", "typearbeid = 4"},
        {"Førstegangssøknad fra lege", nullptr, "regning", "typesoknad = 'L'"},
        {"Fornyelse fra lege", nullptr, "regning", "typesoknad = 'F'"},
        {"Fornyelse fra pasient", nullptr, "regning", "typesoknad = 'B'"},
        {"Antall utover ant.begr. fra lege", nullptr, "regning", "typesoknad = 'A'"},
        {"Antall utover ant.begr. fra pasient", nullptr, "regning", "typesoknad = 'P'"},
        {"Amputasjon", nullptr, "regning", "aarsakbehov = 'A'"},
        {"Parese", nullptr, "regning", "aarsakbehov = 'P'"},
        {"Paralyse", nullptr, "regning", "aarsakbehov = 'Y'"},
        {"Deformitet", nullptr, "regning", "aarsakbehov = 'D'"},
        {"Feilstilling", nullptr, "regning", "aarsakbehov = 'F'"},
        {"Sårprofylakse", nullptr, "regning", "aarsakbehov = 'S'"},
        {"Annet", nullptr, "regning", "aarsakbehov = 'X'"},
        {"Yrkesskade", nullptr, "regning", "yrkesskade = 1"},
        {"Bare godkjente regninger", nullptr, "regning", "godkjent = 1"},
    };
    // With a current settlement the screen would begin with it filled in, and the search would be
    // confined to it.
    goApp.SettCurr(0);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label.toStdString());
        const int sought = addOtherSettlement(9, "20250209");
        // Clears what the clicked boxes ask for in every invoice. Otherwise "Rekvisita" and
        // "Sårprofylakse" would also find invoice 2, and "Bare godkjente regninger" both invoices
        // of the fixture.
        db.execute("UPDATE regning SET typearbeid = 0, typesoknad = '', aarsakbehov = '', godkjent = 0");
        // Must follow the clearing above, which would otherwise wipe out the change for this case.
        db.execute("UPDATE " + test.table + " SET " + test.change + " WHERE oppgjoerid = ?", sought);
        search([&](const Screen& screen) {
            // A ticked box by itself can be too few criteria to search by, and the workshop makes
            // up for that.
            screen.choose("Ortopedisk verksted :", "999999999/00001");
            if (!test.entry)
                screen.click(test.label);
            else if (const QStringList labels = test.label.split(u'/'); labels.size() == 2)
                boxBeside(screen, labels[0], labels[1]).setText(test.entry);
            else
                screen.type(test.label, test.entry);
            screen.click("Søk");
            EXPECT_EQ(found(screen), "9");
        });
        // Takes this round's invoice out of later searches; the next round adds another with
        // running number 9.
        db.execute("UPDATE oppgjoer SET ugyldig = 1 WHERE oppgjoerid = ?", sought);
    }
}

TEST_F(SearchScreen, OnlyTheLocalOfficeCanSaveTheHits)
{
    const std::pair<Edition, bool> cases[] = {
        {Edition::Workshop, false}, {Edition::LocalOffice, true}, {Edition::HeadOffice, false}};
    for (const auto& test : cases) {
        // A workstation of its own for each edition, on the same installation as the fixture's.
        Workstation user(installation, test.first);
        const auto look = [&](const Screen& screen) { EXPECT_EQ(offers(screen, "Lagre til fil"), test.second); };
        operate([&] { tamb3200(user.goApp); }, {{"TAMB3200", look}});
    }
}

TEST_F(SearchScreen, BeginsWithTheCurrentSettlementAndSortsWithoutSearchingAgain)
{
    search([&](const Screen& screen) {
        // Nothing has been entered, so the two hits come from the current settlement that the
        // screen started with.
        screen.click("Søk");
        EXPECT_EQ(found(screen), "1 2");
        EXPECT_EQ(screen.text("Antall regninger funnet:"), "2");
        screen.click("Rekvisita");
        screen.click("Sårprofylakse");
        // The two boxes just ticked would leave invoice 2 alone. Both invoices are still there
        // after sorting, which shows that the heading reorders the hits without a new search.
        screen.clickHeading("Navn *");
        EXPECT_EQ(found(screen), "2 1");
        screen.click("Søk");
        EXPECT_EQ(found(screen), "2");

        // Another workshop empties the settlement box, as the settlement belonged to the former
        // one. The ticked boxes still apply, so invoice 4 is not found.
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
        // Approval alone is too wide a criterion and is refused; the surname then makes the search
        // acceptable, and is matched regardless of case.
        expectMessage(tooFewCriteria, run);
        screen.type("Pas. etternavn :", "annen");
        run();
        screen.type("Vedtaksdato:", "31.02.2025");
        expectMessage("Ugyldig verdi for vedtaksdato Fra: 31.02.2025", run);
        // The bad date is still in its box, yet the message concerns the period: the period is
        // checked first, one error is reported at a time, and focus moves to the box at fault.
        screen.type("tom:", "20250");
        expectMessage("Ugyldig verdi for oppgjørsperiode t.o.m (ååååmm): 20250", run);
        EXPECT_EQ(screen.dialog().focusWidget(), &screen.field("tom:"));
        EXPECT_EQ(found(screen), "2");
    });
}

TEST_F(SearchScreen, LeadsFromAViewerToThePatientsOtherInvoicesAndBack)
{
    // The steps are defined from the innermost screen outwards, since each refers to the one that
    // opens on top of it. In this upper viewer the person search is disabled, so the screens
    // cannot be stacked without end.
    const Step upperViewer = {"TAMB3010", [&](const Screen& viewer) {
                                  EXPECT_EQ(viewer.text("Regnings nr :"), "1003");
                                  EXPECT_EQ(goApp.CurrOppgjoerId, earlier);
                                  EXPECT_FALSE(viewer.button("Søk etter person").isEnabled());
                              }};
    const Step hits = {"TAMB3200", [&](const Screen& screen) {
                           // Invoice 2 has another patient and invoice 4 another department, so
                           // neither is among the hits.
                           EXPECT_EQ(found(screen), "1 3");
                           operate([&] { screen.doubleClickCell(1, "Navn *"); }, {upperViewer});
                       }};
    change(3, "leveringsdato = '2025-02-11'");
    // No invoice has number 7, so finding it again at the end shows that the nested viewers left
    // the caller's position as it was. The current settlement does change in the upper viewer and
    // must be put back.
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
        // With no hits yet this prints nothing, so a single report is expected at the end.
        screen.click("Utskrift");
        screen.click("Søk");
        // Ticked after the search: the report's heading names this criterion, while its rows are
        // still the hits found before it.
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
        // Neither cancelling, nor a blank file name, nor closing the dialog may search or write,
        // so grid and directory are both empty afterwards.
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

        // Saving does its own search, as "Søk" has not been clicked. The file has one line more
        // than there are hits: three for two invoices, and one when nothing is found, which also
        // replaces the earlier file.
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
        // Writing past 100 bytes in a file now fails, which stands in for a full disk. The hard
        // limit is kept, since an ordinary process could not raise it again afterwards.
        const rlimit tiny = {100, usual.rlim_max};
        // Exceeding the limit raises SIGXFSZ, which would end the test process; when it is
        // ignored, the write returns an error instead. It must therefore be ignored before the
        // limit is set.
        const auto usualHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &tiny);
        // Limit and handler apply to the whole process, so they are put back even if the work
        // below throws.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &usual);
            std::signal(SIGXFSZ, usualHandler);
        });
        ui.answers = {true};
        save(screen);
    });
    EXPECT_EQ(ui.shown, QStringList{"Klarer ikke skrive til filen " + installation.path("ut/tambudata.txt")});
    // The old contents must survive a failed export, so the new ones may not be written straight
    // over them.
    EXPECT_EQ(installation.read("ut/tambudata.txt"), "earlier");
}

TEST_F(SearchScreen, TheOlderSearchGoesByNumberOrNameAndLeavesTheHitCurrent)
{
    goApp.SettCurr(0);
    // This screen searches at each entry, without a search button, and starts with an empty grid
    // as no settlement is current.
    operate([&] { tamb3020(goApp); }, {{"TAMB3020", [&](const Screen& screen) {
                                            EXPECT_EQ(found(screen), "");
                                            screen.click("Bare godkjente regninger");
                                            EXPECT_EQ(found(screen), "1 2");
                                            screen.clickHeading("Fødselsnr *");
                                            EXPECT_EQ(found(screen), "2 1");
                                            // The second click unticks the box, so the entries
                                            // that follow are not limited to approved invoices.
                                            screen.click("Bare godkjente regninger");

                                            screen.type("Fødselsnr :", "0241");
                                            EXPECT_EQ(found(screen), "2");
                                            // Number and name exclude each other, so typing a name
                                            // empties the number. The name is matched from its
                                            // beginning: "ANNEN TESTPERSON" is left out.
                                            screen.type("Etternavn :", "test");
                                            EXPECT_EQ(screen.text("Fødselsnr :"), "");
                                            EXPECT_EQ(found(screen), "1 3 4");
                                            screen.choose("Ortopedisk verksted :", "999999999/00001");
                                            EXPECT_EQ(found(screen), "1 3");

                                            // Row 1 is invoice 3. Opening it closes the search and
                                            // leaves its settlement as the current one, which is
                                            // checked at the end.
                                            operate([&] { screen.doubleClickCell(1, "Navn *"); }, {viewerOn(3)});
                                            EXPECT_FALSE(screen.isOpen());
                                        }}});
    EXPECT_EQ(goApp.CurrOppgjoerId, earlier);
}

} // namespace
} // namespace tambu::test
