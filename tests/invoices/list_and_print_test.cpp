/*
 * Drives the invoice list and the print dialog through scripted steps, and tests the parsing of
 * running numbers directly. A screen test fills the current settlement through InvoiceFixture, and
 * gives operate both the call that opens a screen and the work to do in it. Messages, prints and
 * previews gather in `ui` and are compared once the screen has closed.
 */
#include "invoice_fixture.h"
#include "invoices/running_numbers.h"
#include "invoices/screens/invoice_list.h"
#include "invoices/screens/print_dialog.h"

namespace tambu::test {
namespace {

using InvoiceList = InvoiceFixture;
using PrintDialog = InvoiceFixture;

TEST_F(InvoiceList, SortsByEachHeadingsOwnDirection)
{
    addInvoices(3);
    addOtherSettlement(4, "20250101");
    // Shows that invoice numbers sort as text: "9" comes after "1003", so descending gives 2, 3, 1
    // and ascending 1, 3, 2.
    change(2, "regnid = '9'");
    const auto work = [](const Screen& list) {
        EXPECT_EQ(list.column("Pasient navn *"), QStringList(3, "TESTPERSON,EN"));
        // The second click on "Regningsnr *" reverses that column although another heading was
        // clicked in between, so each heading has to remember its own direction.
        const std::pair<const char*, const char*> clicks[] = {
            {"Sum refusjon", "123"}, {"Regningsnr *", "231"}, {"Løpe.nr *", "321"}, {"Regningsnr *", "132"}};
        for (const auto& [heading, order] : clicks) {
            list.clickHeading(heading);
            EXPECT_EQ(list.column("Løpe.nr *").join(""), order) << heading;
        }
        // Rows count from 0, so row 1 in the order 1, 3, 2 is invoice 3.
        operate([&] { list.doubleClickCell(1, "Lev.dato *"); }, {viewerOn(3)});
    };
    operate([&] { tamb3000(goApp); }, {{"TAMB3000", work}});
}

TEST_F(InvoiceList, OpensTheInvoiceThatIsTyped)
{
    addInvoices(10);
    const QString number = "Velg løpenr innen oppgjøret :";
    const QString invoiceId = "Velg regningnr innen oppgjøret :";
    const auto work = [&](const Screen& list) {
        operate([&] { list.type(number, "3ab"); }, {viewerOn(3)});
        // The invoice numbers run from 1001 to 1010. "101" begins just the last of them, whereas
        // "100" below begins nine.
        operate([&] { list.type(invoiceId, "101"); }, {viewerOn(10)});
        EXPECT_EQ(list.text(number), "");
        list.type(invoiceId, "100");
        // The underscore must be taken literally; as a LIKE wildcard it would match.
        list.type(invoiceId, "1_");
        // This is 2^32 + 1, which cut down to 32 bits would be 1 and open the first invoice.
        list.type(number, "4294967297");
        list.type(invoiceId, " ");
        EXPECT_EQ(list.text(number), "4294967297");
    };
    operate([&] { tamb3000(goApp); }, {{"TAMB3000", work}});
    EXPECT_EQ(ui.shown,
              (QStringList{"Flere enn 1 regning funnet. Spesifiser med flere tegn i søk", "Ingen regning funnet.",
                           "Ingen regninger funnet."}));
}

TEST(RunningNumbers, AreReadInTheOrderWritten)
{
    using Numbers = std::vector<int>;
    // The limit passed is 9, so "8-999…" stops at 8, 9. A missing or unreadable number counts as
    // 0: "-2" gives 0, 1, 2, and "5-" runs backwards from 5 to 0 and gives nothing. An empty part
    // is an error at the start or in the middle, but a 0 at the end.
    const std::pair<const char*, std::optional<Numbers>> cases[] = {
        {"1,3,5-8", Numbers{1, 3, 5, 6, 7, 8}},
        {"3,1,3", Numbers{3, 1, 3}},
        {"8-5,5-", Numbers{}},
        {"-2", Numbers{0, 1, 2}},
        {"5-6-9", Numbers{5, 6}},
        {"3, ,5,", Numbers{3, 0, 5, 0}},
        {"1, 3 - 4", Numbers{1, 3, 4}},
        {"7a,a", Numbers{7, 0}},
        {"8-99999999999999999999999", Numbers{8, 9}},
        {",3", std::nullopt},
        {"3,,5", std::nullopt},
    };
    for (const auto& [entry, numbers] : cases)
        EXPECT_EQ(parseRunningNumbers(entry, 9), numbers) << entry;
}

TEST_F(PrintDialog, PrintsOrShowsEachInvoiceNamed)
{
    addInvoices(3);
    const auto work = [&](const Screen& dialog) {
        const auto print = [&](const QString& entry) {
            dialog.type("Oppgi løpenr som skal skrives ut / vises på skjerm", entry);
            dialog.click("OK");
        };
        print(" ");
        print("1,,2");
        // Number 7 does not exist and is passed over without a message, and the range ends at the
        // last invoice. Invoice 3 is named twice and printed twice, giving 3, 1, 2, 3.
        print("3,7,1-999999");
        dialog.click("Skjerm");
        // The letter is refused with a message, but the 2 stands and its invoice is previewed.
        print("2a");
    };
    operate([&] { tamb3100(goApp); }, {{"KIRU3100", work}});

    EXPECT_EQ(ui.shown,
              (QStringList{"Ingen løpenr oppgitt",
                           "Ugyldig kombinasjon av løpenummer oppgitt. Se eksempler på lovlige kombinasjoner",
                           "Ugyldig tegn forsøkt tastet. Gyldige tegn er 1-9 og , og - Se ellers eksempler."}));
    QStringList printed;
    for (const Report& report : ui.printed)
        printed << report.title.right(1);
    EXPECT_EQ(printed.join(""), "3123");
    ASSERT_EQ(ui.previewed.size(), 1u);
    EXPECT_EQ(ui.previewed[0].title, "Regning 1002");
    EXPECT_EQ(db.value<int>("SELECT count(*) FROM loggbruk WHERE funksjon = 'PTAMBU3100'"), 6);
}

} // namespace
} // namespace tambu::test
