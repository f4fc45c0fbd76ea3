/*
 * Follows a report from its layout on pages to a PDF, a preview and the printer. The layout tests
 * paint each page on a paint device that records the texts instead of drawing them, so that they
 * can be counted and compared. The tests with a workstation look at the files in the directory
 * utskrift: their names, their contents, and what remains when writing fails or a writer has died.
 */
#include "frame/screens/printing.h"

#include "frame/directories.h"
#include "frame/screens/report_pages.h"
#include "platform/file_claim.h"
#include "platform/files.h"
#include "support/full_disk.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

#include <QPaintEngine>
#include <QPainter>

namespace tambu::test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::Field;

/// A sheet of A4 that remembers the texts painted on it, and fails the test for one outside the paper.
class Paper : public QPaintDevice, QPaintEngine {
public:
    // The page is painted during construction, so texts is complete as soon as the object exists,
    // and a temporary Paper is enough to read them. The device is its own paint engine, which is
    // why the painter can be opened on this.
    Paper(const ReportPages& pages, int page)
        : QPaintEngine(AllFeatures)
        , m_sheet({}, pages.sizeInPoints())
    {
        QPainter sheetPainter(this);
        pages.paint(sheetPainter, page, m_sheet);
    }

    QStringList texts;

private:
    // The function is const in Qt but must return an engine that can be changed, and here the
    // engine is this same object.
    QPaintEngine* paintEngine() const override { return const_cast<Paper*>(this); }
    int metric(PaintDeviceMetric asked) const override
    {
        // Sizes and resolutions are answered with one plain number. The pixel ratios are left to
        // Qt, since a ratio of 1000 would scale the painting.
        return asked >= PdmDevicePixelRatio ? QPaintDevice::metric(asked) : 1000;
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Lines and areas are dropped, as only the texts are examined.
    void drawPath(const QPainterPath&) override {}

    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        texts.append(item.text());
        // The engine claims all features, so the painter leaves transformations to it and the
        // position arrives untransformed. It is mapped to the sheet before it is compared with the
        // margins. The area is one unit high and starts at the baseline, so it tests the width of
        // a text but not its height.
        const QRectF area = painter()->transform().mapRect(QRectF(at, QSizeF(item.width(), 1)));
        EXPECT_TRUE(m_sheet.adjusted(30, 20, -30, -20).contains(area)) << item.text().toStdString();
    }

    QRectF m_sheet;
};

Report listOf(int rows)
{
    // The flag on the second column is set for amounts, and the rows are numbered from 1 so that a
    // lost, repeated or misplaced one is noticed.
    Report::Table table{{}, {{"Navn"}, {"Beløp", true}}, {}};
    for (int i = 1; i <= rows; ++i)
        table.rows.push_back({{"rad " + QString::number(i), "1,00"}});
    return {.layout = "tamr0000", .title = "Liste", .blocks = {table}};
}

// A fixed time, so that the date on the pages can be compared.
const QDateTime printed(testDay, QTime(10, 30));

TEST(ReportPages, EveryRowComesOnceUnderTheHeadingsOfItsPage)
{
    const ReportPages pages(listOf(120), printed);
    ASSERT_EQ(pages.count(), 3);
    QStringList rows;
    for (int page = 0; page < 3; ++page) {
        const QStringList texts = Paper(pages, page).texts;
        EXPECT_THAT(texts.mid(0, 3), ElementsAre("Liste", "Navn", "Beløp"));
        EXPECT_THAT(texts, Contains(HasText("14.03.2025")));
        EXPECT_EQ(texts.last(), QString("Side %1 av 3").arg(page + 1));
        // Collected page by page in the order of painting, so the loop below finds a row that is
        // missing, doubled or out of order at a page break.
        rows += texts.filter("rad ");
    }
    ASSERT_EQ(rows.size(), 120);
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(rows[i], "rad " + QString::number(i + 1));
}

TEST(ReportPages, LongTextsAreWrappedAndNothingIsLost)
{
    // The 9000 letters have no space to break at and are more than a page is wide, so they must be
    // split inside the word. The 500 repeats add 1000 letters that can be wrapped at spaces.
    // Together they are 10000, a count that does not depend on spaces dropped at the line ends.
    const QString text = QString(9000, u'Q') + QString(" QQ").repeated(500);
    const Report::Block blocks[] = {
        Report::Table{{}, {{"Tekst"}, {"Beløp", true}}, {{{text, "1.234.567,89"}}}},
        Report::Fields{{}, {{"Tekst", text}}},
        Report::Listing{{}, {text}},
        Report::Paragraph{text},
    };
    for (const Report::Block& block : blocks) {
        const ReportPages pages({.blocks = {block}}, printed);
        QStringList texts;
        for (int page = 0; page < pages.count(); ++page)
            texts += Paper(pages, page).texts;
        EXPECT_EQ(texts.join("").count(u'Q'), 10000) << block.index();
        // The amount must come as one unbroken text although its neighbour fills many lines. Only
        // the table has an amount.
        EXPECT_EQ(texts.contains("1.234.567,89"), std::holds_alternative<Report::Table>(block));
    }
}

TEST(ReportPages, AListingsFullWidthFitsOneLine)
{
    for (const bool landscape : {false, true}) {
        for (const int width : {80, 136, 142}) {
            const QString line(width, u'W');
            const Report report{.landscape = landscape, .blocks = {Report::Listing{{}, {line}, width}}};
            // The match needs the whole line as a single text, so a wrapped line fails here, and
            // one that is too wide fails in Paper's margin check. W is used because it is among
            // the widest letters.
            EXPECT_THAT(Paper(ReportPages(report, printed), 0).texts, Contains(line));
        }
    }
}

class PrintingTest : public testing::Test {
protected:
    Installation installation;
    Workstation station{installation, Edition::Workshop};
};

TEST_F(PrintingTest, PrintsOfTheSameSecondGetAPdfEach)
{
    EXPECT_TRUE(printToNewPdf(listOf(0), station.goApp).made);
    const PrintResult second = printToNewPdf(listOf(120), station.goApp);

    EXPECT_THAT(installation.files("utskrift"),
                testing::UnorderedElementsAre("tamr0000_20250314_103000.pdf", "tamr0000_20250314_103000_2.pdf"));
    // The result names the file that was really written, with the number added because the first
    // print had taken the plain name.
    EXPECT_EQ(second.pdfPath, installation.path("utskrift/tamr0000_20250314_103000_2.pdf"));
    const QByteArray pdf = installation.read("utskrift/tamr0000_20250314_103000_2.pdf");
    // The page tree of a PDF gives the number of its pages, here the three that 120 rows need.
    EXPECT_TRUE(pdf.contains("/Count 3"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
}

TEST_F(PrintingTest, APdfThatCannotBeWrittenIsNotMadeAndTheResultSaysWhereAndWhy)
{
    EXPECT_FALSE(Printing().printToFile(listOf(1), station.goApp, installation.path("borte/liste.pdf")));

    // From here on a file cannot grow beyond 1000 bytes, so the directory and the file can be made
    // but the PDF cannot be completed. The unfinished file must be removed as well.
    const FullDisk disk(1000);
    const PrintResult result = printToNewPdf(listOf(1), station.goApp);
    EXPECT_FALSE(result.made);
    EXPECT_EQ(result.destination, "Fil: " + installation.path("utskrift/tamr0000_20250314_103000.pdf"));
    EXPECT_EQ(result.refusal, qt_error_string(EFBIG));
    EXPECT_THAT(installation.files("utskrift"), testing::IsEmpty());

    QDir(installation.path("utskrift")).removeRecursively();
    // A file now stands where the directory should be, so the refusal names the directory and not
    // a PDF. Its few bytes fit within the limit that still applies.
    ASSERT_TRUE(saveFile(installation.path("utskrift"), "ikke en katalog"));
    EXPECT_THAT(printToNewPdf(listOf(1), station.goApp),
                AllOf(Field(&PrintResult::destination, "Katalog: " + installation.path("utskrift")),
                      Field(&PrintResult::refusal, qt_error_string(ENOTDIR))));
}

TEST_F(PrintingTest, AStartAndAPrintRemoveTheDraftsThatDeadWorkstationsLeftAndNoOther)
{
    const QString held = printDraftName("tamr0000_20250314_102900.pdf");
    installation.write("utskrift/" + held, "%PDF-1.4 still being written");
    // The claim is held until the test ends and marks this draft as one whose writer is alive. The
    // drafts made by leave have no claim.
    const std::optional<FileClaim> writer = FileClaim::take(installation.path("utskrift/" + held));
    ASSERT_TRUE(writer);
    // Hidden files are listed too, so that a draft is seen whether or not its name is a hidden
    // one.
    const auto drafts = [&] { return QDir(installation.path("utskrift")).entryList(QDir::Files | QDir::Hidden); };
    const auto leave = [&] { installation.write("utskrift/" + printDraftName("tamr0000.pdf"), "%PDF-1.4 halfway"); };

    leave();
    // A temporary that starts and ends at once; the start alone has to clear away the abandoned
    // draft.
    Workstation(installation, Edition::Workshop);
    EXPECT_THAT(drafts(), testing::ElementsAre(held));
    leave();
    EXPECT_TRUE(printToNewPdf(listOf(1), station.goApp).made);
    EXPECT_THAT(drafts(), testing::UnorderedElementsAre(held, "tamr0000_20250314_103000.pdf"));
}

TEST_F(PrintingTest, ThePreviewPagesZoomsAndPrints)
{
    operate([&] { Printing().preview(listOf(120), station.goApp); }, {{"Forhaandsvisning", [](const Screen& screen) {
                                                                           EXPECT_TRUE(screen.shows("Side 1 av 3"));
                                                                           screen.press(Qt::Key_End);
                                                                           EXPECT_TRUE(screen.shows("Side 3 av 3"));
                                                                           screen.click("Forstørr");
                                                                           EXPECT_TRUE(screen.shows("125 %"));
                                                                           screen.click("Skriv ut");
                                                                           screen.click("Lukk");
                                                                           EXPECT_FALSE(screen.isOpen());
                                                                       }}});
    // The print went to the workstation's scripted user interface, which keeps a list of prints.
    EXPECT_EQ(station.ui.printed.size(), 1U);
}

} // namespace
} // namespace tambu::test
