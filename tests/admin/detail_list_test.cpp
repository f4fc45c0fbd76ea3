/*
 * Lists the invoices of the current settlement as a file, a preview or a print, and drives the
 * screen that starts this as well as a text viewer. The fixture makes a new settlement current and
 * sets the path that the file dialog gives back; a test adds invoices, makes the list and reads
 * the file or what ScriptedUi recorded. An empty path counts as a cancelled dialog, so it must be
 * set before a list goes to file.
 */
#include "admin/detail_list.h"

#include "admin/screens/detail_list_screen.h"
#include "admin/screens/text_viewer.h"
#include "support/fixtures.h"
#include "support/full_disk.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

#include <QListView>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class DetailList : public testing::Test {
protected:
    DetailList()
    {
        goApp.SettCurr(addSettlement(goApp));
        ui.path = installation.path("liste.txt");
    }

    // The change runs last, so a test can also undo the approval set here. It is called without a
    // check, so pass an empty lambda rather than an empty function.
    void add(int lopenr, const QString& etternavn, const QString& fornavn, const std::function<void(Regning&)>& change)
    {
        Regning invoice = validInvoice(lopenr);
        invoice.etternavn = etternavn;
        invoice.fornavn = fornavn;
        invoice.godkjent = true;
        change(invoice);
        addInvoice(goApp, goApp.CurrOppgjoerId, invoice);
    }

    // The order matters: the references below bind to members of station, which in turn needs the
    // installation.
    Installation installation;
    Workstation station{installation, Edition::Workshop};
    TAMBUApp& goApp = station.goApp;
    ScriptedUi& ui = station.ui;
};

// The name field holds 30 characters: the leading blank goes, a short name is padded and the long
// one is cut after FO. Invoice 8 is not approved and gets no line.
TEST_F(DetailList, TheFileHasAFixedLineForEachApprovedInvoice)
{
    add(7, " ABCDEF", "XYZ", [](Regning& r) { r.sumrefusjon = 23450_oere; });
    add(8, "AVVIST", "EN", [](Regning& r) { r.godkjent = false; });
    add(9, "ØVRIG TESTPERSON MED LANGT", "FORNAVN", [](Regning& r) { r.sumrefusjon = -23450_oere; });
    // Longer than the two expected lines, so a file that was overwritten without being emptied
    // would end in leftover x.
    installation.write("liste.txt", QByteArray(500, 'x'));

    makeDetailList(goApp, DetailOrder::RunningNumber, Output::File);

    EXPECT_EQ(installation.read("liste.txt"),
              "01417010153;ABCDEF, XYZ                   ;     7;1007      ;     234,50\r\n"
              "01417010153;\xD8VRIG TESTPERSON MED LANGT, FO;     9;1009      ;    -234,50\r\n");
}

// The stored order is 3, 2, 1. On surname 2 and 1 tie and stay in that order, and 3 comes last
// since Å sorts after Ø: 213. On delivery date 2 is earliest, then 3 and 1 tie: 231.
TEST_F(DetailList, EqualKeysKeepTheirStoredOrder)
{
    add(3, "ÅTEST", "EN", [](Regning& r) { r.foedselsnr = "020170"; });
    add(2, "ØTEST", "TO", [](Regning& r) { r.leveringsdato = QDate(2025, 1, 31); });
    add(1, "ØTEST", "EN", [](Regning&) {});
    const std::pair<DetailOrder, QString> cases[] = {{DetailOrder::RunningNumber, "123"},
                                                     {DetailOrder::IdentityNumber, "213"},
                                                     {DetailOrder::Surname, "213"},
                                                     {DetailOrder::DeliveryDate, "231"}};
    for (const auto& [order, expected] : cases) {
        makeDetailList(goApp, order, Output::Screen);
        QString numbers;
        for (const Report::Row& row : std::get<Report::Table>(ui.previewed.back().blocks.back()).rows)
            numbers += row.cells[0];
        EXPECT_EQ(numbers, expected);
    }
    EXPECT_THAT(textOf(ui.previewed.back()), HasText("Sum | 3.000,00"));
}

TEST_F(DetailList, AFileThatIsNotWrittenToItsEndIsReported)
{
    add(1, "TESTPERSON", "EN", [](Regning&) {});
    installation.write("liste.txt", "forrige");
    {
        // The block ends the disk shortage before the file is read. The old text must still be
        // there, so the new list can't be written straight over it.
        const FullDisk disk(40);
        makeDetailList(goApp, DetailOrder::RunningNumber, Output::File);
    }
    EXPECT_THAT(ui.shown, ElementsAre("Kan ikke skrive til filen " + ui.path));
    EXPECT_EQ(installation.read("liste.txt"), "forrige");
}

TEST_F(DetailList, TheLocalOfficePrintsIntoTheFile)
{
    Workstation office(installation, Edition::LocalOffice);
    office.goApp.SettCurr(goApp.CurrOppgjoerId);
    makeDetailList(office.goApp, DetailOrder::Surname, Output::File);
    EXPECT_THAT(office.ui.printed, IsEmpty()) << "the file dialog was cancelled";

    office.ui.path = ui.path;
    makeDetailList(office.goApp, DetailOrder::Surname, Output::File);
    EXPECT_EQ(office.ui.printed.size(), 1U);

    // This edition makes the file by printing, so a printer failure is reported as a file that
    // can't be written.
    office.ui.printerWorks = false;
    makeDetailList(office.goApp, DetailOrder::Surname, Output::File);
    EXPECT_THAT(office.ui.shown, testing::Contains("Kan ikke skrive til filen " + ui.path));
}

TEST_F(DetailList, OnlyAPrintClosesTheScreen)
{
    const auto work = [&](const Screen& screen) {
        screen.click("Ok");
        EXPECT_EQ(ui.previewed.size(), 1U);
        screen.click("Fil");
        screen.click("Ok");
        EXPECT_TRUE(screen.isOpen());
        screen.click("Skriver");
        screen.click("Ok");
        EXPECT_FALSE(screen.isOpen());
    };
    operate([&] { tamb4510(goApp); }, {{"KIRU4510", work}});
    EXPECT_EQ(ui.printed.size(), 1U);

    // Zero means no current settlement; the empty list of screens says that none is expected to
    // open.
    goApp.SettCurr(0);
    operate([&] { tamb4510(goApp); }, {});
    EXPECT_THAT(ui.shown, ElementsAre("Du må velge et oppgjør først"));
}

TEST_F(DetailList, TheTextViewerWrapsAtFiftyCharacters)
{
    // With " videre" the 45 characters pass 50, so the line breaks at the blank. Ninety without a
    // blank are cut at 50, giving 45 + 5 and then 40.
    const QString a(45, u'a');
    const std::pair<QString, QStringList> cases[] = {
        {"", {"Ingen data registrert"}},
        {a + " videre\r\n\r\n" + a + a, {a, "videre", "", a + "aaaaa", a.left(40)}},
    };
    for (const auto& example : cases) {
        const auto work = [&](const Screen& screen) {
            const QAbstractItemModel* model = screen.dialog().findChild<QListView*>()->model();
            QStringList lines;
            for (int row = 0; row < model->rowCount(); ++row)
                lines.append(model->index(row, 0).data().toString());
            EXPECT_EQ(lines, example.second);
        };
        operate([&] { tamb6510(goApp, example.first); }, {{"TAMB6510", work}});
    }
}

} // namespace
} // namespace tambu::test
