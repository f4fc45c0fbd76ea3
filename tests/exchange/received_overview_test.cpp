/*
 * Checks the overview of received settlements per department and month, from the count to its
 * output. countReceived is tested on a small fixed set of settlements, checkPeriodRange on pairs
 * of periods, and skrivut on the spreadsheet it writes, which is unpacked and read as XML. The
 * last test operates the screen opened by tamb4330 and sends reports to printer, preview and file
 * in turn. The expected numbers all follow from the settlements that the fixture's constructor
 * adds.
 */
#include "exchange/received_overview.h"

#include "exchange/screens/overview_screen.h"
#include "support/fixtures.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

#include <QProcess>
#include <QXmlStreamReader>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Needs the unzip program; its option -p writes the member to standard output. If it cannot run,
// the expectation fails and the caller gets no bytes.
QByteArray unzipped(const QString& archive, const QString& member)
{
    QProcess unzip;
    unzip.start("unzip", {"-p", archive, member});
    EXPECT_TRUE(unzip.waitForFinished());
    return unzip.readAllStandardOutput();
}

/// A line for each row, with each cell as its column and its value; texts are in quotes.
QStringList readSpreadsheet(const QString& path)
{
    QStringList texts;
    // Cells refer to texts by their position in this list, so it relies on each shared string
    // having a single t element. The loop also ends at malformed XML, since atEnd() is true after
    // an error.
    for (QXmlStreamReader xml(unzipped(path, "xl/sharedStrings.xml")); !xml.atEnd();) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"t")
            texts << xml.readElementText();
    }
    QStringList rows;
    for (QXmlStreamReader xml(unzipped(path, "xl/worksheets/sheet1.xml")); !xml.atEnd();) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            rows.emplace_back();
        } else if (xml.name() == u"c") {
            // Taken before readElementText, which moves the reader past the cell.
            const QXmlStreamAttributes cell = xml.attributes();
            const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // The first character of a reference such as B2 is its column, which holds up to
            // column Z. Type "s" means that the value is an index into texts; other values are
            // shown without quotes, which is how a test tells numbers from text.
            rows.last() += cell.value("r").left(1).toString() + ':'
                + (cell.value("t") == u"s" ? '\'' + texts.value(value.toInt()) + '\'' : value) + ' ';
        }
    }
    return rows;
}

struct Overview : testing::Test {
    // In January 2025 department 111111111/1 has two ordinary settlements, an invalid one and a
    // credit note. The settlement of 333333333 falls in the same month, but its department is
    // deleted afterwards, so it must not show in an overview.
    Overview()
    {
        add("111111111", "1", "20241101");
        add("111111111", "1", "20250101");
        add("111111111", "1", "20250102");
        add("111111111", "1", "20250103", &Oppgjoer::ugyldig);
        add("111111111", "1", "20250104", &Oppgjoer::kreditnota);
        add("111111111", "12", "20250201");
        add("222222222", "1", "20230101");
        add("222222222", "2", "20230101");
        add("333333333", "1", "20250101");
        office.db().execute("DELETE FROM avdeling WHERE orgnummer = '333333333'");
    }

    // Sets the one bool that flag points to, so a call can mark a settlement as invalid or as a
    // credit note without a parameter for each.
    void add(const QString& orgnummer, const QString& avdelingsnr, const QString& number,
             bool Oppgjoer::*flag = &Oppgjoer::kontrollert)
    {
        Oppgjoer settlement = validSettlement();
        settlement.orgnummer = orgnummer;
        settlement.avdelingsnr = avdelingsnr;
        settlement.oppgjoernr = number;
        settlement.*flag = true;
        addSettlement(office.goApp, settlement);
    }

    Installation installation;
    Workstation office{installation, Edition::LocalOffice};
};

TEST_F(Overview, CountsValidSettlementsOfRegisteredDepartments)
{
    using enum SettlementType;
    // Each digit after a colon is one month: 1020 is November 2024 to February 2025. The type
    // decides whether January gives 2, 1 or 3. The last request spans thirteen months but has
    // twelve columns, so February 2025 is cut off; 111111111/12 then shows only zeros, yet its
    // settlement of that month still counts in the 2 that follows.
    const std::pair<OverviewRequest, QString> cases[] = {
        {{"202411", "202502"}, "111111111/1:1020 111111111/12:0001 2 of 1, without 222222222/1"},
        {{"202501", "202501", Credit}, "111111111/1:1 111111111/12:0 1 of 1, without 222222222/1"},
        {{"202501", "202501", Both}, "111111111/1:3 111111111/12:0 1 of 1, without 222222222/1"},
        {{"202501", "202502", Normal, {"111111111", "1"}}, "111111111/1:20 111111111/12:00 1 of 1"},
        {{"202402", "202502"}, "111111111/1:000000000102 111111111/12:000000000000 2 of 1, without 222222222/1"},
    };
    for (const auto& [request, expected] : cases) {
        const ReceivedOverview overview = countReceived(office.db(), request);
        QString found;
        for (const OverviewRow& row : overview.tmpcurs) {
            found += row.leverandor() + ':';
            // Written without separators, which can be read only while every count is below ten.
            for (const int count : row.ant)
                found += QString::number(count);
            found += ' ';
        }
        found += QString("%1 of %2").arg(overview.antpk).arg(overview.antsh);
        for (const OverviewRow& row : overview.tmpcurs5)
            found += ", without " + row.leverandor();
        EXPECT_EQ(found, expected);
    }
}

TEST(OverviewPeriods, AreChecked)
{
    // From is checked before To, so the first case reports only From although both are wrong. The
    // order of the two is compared last, when each is valid by itself.
    const std::pair<OverviewRequest, QString> cases[] = {
        {{"", "x"}, "Fra oppgjørsperiode må inneholde år+måned (ååååmm)"},
        {{"200012", "202501"}, "Fra oppgjørsperiode: Året må være mellom 2001 og 2025"},
        {{"202500", "202501"}, "Fra oppgjørsperiode: Måned må være mellom 01 og 12"},
        {{"202501", "202601"}, "Til oppgjørsperiode: Året må være mellom 2001 og 2025"},
        {{"202501", "202513"}, "Til oppgjørsperiode: Måned må være mellom 01 og 12"},
        {{"202502", "202501"}, "Oppgjørsperiode Til må være senere enn Oppgjørsperiode Fra"},
        {{"200101", "202512"}, ""},
    };
    for (const auto& [request, expected] : cases) {
        // When there is no error a default one takes its place, with an empty text and
        // concernsFrom set, so that valid ranges pass through the same two checks.
        const PeriodRangeError error = checkPeriodRange(request, testDay).value_or(PeriodRangeError());
        EXPECT_EQ(error.message.text, expected);
        // Only messages that begin with "Til" concern the second field. The message about the
        // order begins with "Oppgjørsperiode" and points to the first.
        EXPECT_EQ(error.concernsFrom, !expected.startsWith("Til"));
    }
}

TEST_F(Overview, TheSpreadsheetHasCountsAsNumbersAndNamesAsText)
{
    // A spreadsheet would calculate this name if it were stored as a formula. The quotes around it
    // in the expected rows show that it is kept as text.
    office.db().execute("UPDATE leverandoer SET navn = '=1+1' WHERE orgnummer = '111111111'");
    // The characters & and < must be escaped in the XML, or reading the file back would break off.
    office.db().execute("UPDATE avdeling SET avdelingsnavn = 'SØR & <NORD>' WHERE avdelingsnr = '12'");
    // The name is given without an ending, and .xlsx is added.
    skrivut(office.goApp, {"202412", "202501"}, Output::File, installation.path("liste"));

    EXPECT_THAT(office.ui.shown, ElementsAre("Rapport lagret i filen " + installation.path("liste.xlsx").toUpper()));
    // The department without settlements comes last and has only its number and name, with no
    // zeros for the months.
    EXPECT_THAT(readSpreadsheet(installation.path("liste.xlsx")),
                ElementsAre("A:'orgnummer' B:'avdelingsnr' C:'Des2024' D:'Jan2025' E:'navn' F:'avdelingsnavn' ",
                            "A:'111111111' B:'1' C:0 D:2 E:'=1+1' F:'TESTAVDELING' ",
                            "A:'111111111' B:'12' C:0 D:0 E:'=1+1' F:'SØR & <NORD>' ",
                            "A:'222222222' E:'TESTVERKSTED' "));
}

TEST_F(Overview, AFailedSaveOrPrintIsNoSuccess)
{
    // The directory does not exist, so saving fails and must give the error in place of the
    // message that the report was saved.
    skrivut(office.goApp, {"202501", "202501"}, Output::File, installation.path("borte/liste.xlsx"));
    // The failed print adds nothing to the messages, so the single one expected below comes from
    // the file.
    office.ui.printerWorks = false;
    skrivut(office.goApp, {"202501", "202501"}, Output::Printer);
    EXPECT_THAT(office.ui.shown, ElementsAre("Klarer ikke skrive til fil " + installation.path("borte/liste.xlsx")));
}

TEST_F(Overview, TheScreenServesOneReportAfterAnother)
{
    ScriptedUi& ui = office.ui;
    // Runs while the screen is open. The same screen prints, previews and is asked for a file, so
    // what one report leaves behind would show in the next.
    const auto work = [&](const Screen& screen) {
        EXPECT_EQ(screen.text("til :"), "202502");
        screen.type("Oppgjørsperiode fra :", "202501");
        screen.click("Skriv ut");
        EXPECT_THAT(ui.takeShown(), ElementsAre("Rapport skrevet ut"));

        screen.click("Skjerm");
        // This department has settlements only from 2023, so the chosen period finds nothing and
        // no preview may open.
        screen.choose("Ortopedisk verksted", "222222222/1");
        screen.click("Skriv ut");
        EXPECT_THAT(ui.takeShown(), ElementsAre("Finner ingen data"));
        EXPECT_THAT(ui.previewed, IsEmpty());
        // The empty choice lifts the limit to one department, and the report has data again.
        screen.choose("Ortopedisk verksted", "");
        screen.click("Skriv ut");

        screen.click("Fil");
        screen.click("Skriv ut");
        EXPECT_THAT(ui.takeShown(), ElementsAre("Ingen fil oppgitt. Velg ev. annet utskriftalternativ"));
    };
    operate([&] { tamb4330(office.goApp); }, {{"KIRU4330", work}});

    EXPECT_EQ(ui.printerSetups, 1);
    // The one successful preview gives two documents, the counts and the list of departments
    // without settlements, just as printing does.
    EXPECT_EQ(ui.previewed.size(), 2);
    ASSERT_EQ(ui.printed.size(), 2);
    EXPECT_THAT(textOf(ui.printed[0]), HasText("111111111/12 | TESTVERKSTED TESTAVDELING | 0 | 1 | 1"));
    // The last column adds up the months: 2 in January and 1 in February make 3.
    EXPECT_THAT(textOf(ui.printed[0]), HasText("Sum |  | 2 | 1 | 3"));
    EXPECT_THAT(textOf(ui.printed[1]), HasText("222222222/1 | TESTVERKSTED"));
}

} // namespace
} // namespace tambu::test
