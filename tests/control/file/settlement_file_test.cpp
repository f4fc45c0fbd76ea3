/*
 * Writes settlements to the bytes of the file format and compares them with whole records,
 * character by character. Each test changes a valid file in a few fields and picks the records it
 * needs by their type, so a field that moves or changes width shows up at once. A value too wide
 * for its column must give no file at all.
 */
#include "support/printers.h"
#include "support/settlement_files.h"

namespace tambu::test {
namespace {

// Cuts the file into records without their line ends and keeps those of one type, in file order.
// The empty piece after the last line end falls away too.
QByteArrayList recordsOf(const SettlementFile& file, const char* type)
{
    QByteArrayList records = bytesOf(file).replace("\r\n", "\n").split('\n');
    records.removeIf([&](const QByteArray& record) { return !record.startsWith(type); });
    return records;
}

TEST(SettlementFile, HasEveryFieldInItsColumns)
{
    SettlementFile file = validFile();
    file.ediHeader = {"03140001", "SERTIFIKAT", "passord"};
    // The letter at the end is left out of the record, which has 20250201.
    file.oppgjoer.oppgjoernr = "20250201A";
    file.oppgjoer.sum[0] = 1250_oere;
    Regning& invoice = file.invoices[0].regning;
    invoice.foedselsnr = "010170";
    // Goes right after the six digits of the birth number: 010170 and 19 become 01017019.
    invoice.sekel = 19;
    // A line break inside a field would split the record, so CR and LF each become a space. The
    // letters take one byte each, so the columns hold.
    invoice.fornavn = "ÆØ\r\nÅ";
    // A missing date is written as eight blanks.
    invoice.bestillingsdato = {};
    invoice.sumrefusjon = -250_kr;
    const auto blanks = [](int count) { return QByteArray(count, ' '); };

    EXPECT_EQ(recordsOf(file, "ID")[0], "ID_TAMBU   _03140001_SERTIFIKAT" + blanks(70) + "_7 _passord" + blanks(121));
    // The check number depends on the contents, so its twelve characters are masked before the
    // comparison.
    EXPECT_EQ(recordsOf(file, "SA")[0].replace(204, 12, "check number"),
              "SA_TAMBU_999999999_TESTVERKSTED" + blanks(18) + "_00001_TESTAVDELING" + blanks(18)
                  + "_99990000001_2340_20250303_20250201_1001      _1001      _       0.00_    1000.00_    1000.00"
                    "_    1000.00_       0.00_check number_               _5.9  _     _"
                  + blanks(35));
    EXPECT_EQ(recordsOf(file, "L1")[0], "L1_S  _      12.50");
    EXPECT_EQ(recordsOf(file, "BK")[0], "BK_OP_    1000.00");
    EXPECT_EQ(recordsOf(file, "RE")[0],
              "RE_    5001_1001      _01017019   _TESTPERSON" + blanks(25) + "_\xC6\xD8  \xC5" + blanks(30)
                  + "_M_4601_0_   _    _S88   _A_2_20241202_10_        _20241202_2340_20250210_1234567    _L_ 1_1_K"
                    "_    -250.00_"
                  + blanks(35));
    EXPECT_EQ(recordsOf(file, "VA")[0],
              "VA_121000_ 62409_ 1_    1000.00_     400.00_       0.00_       0.00_       1.00_     600.00"
              "_       0.00_       0.00_       0.00_I_       0.00_"
                  + blanks(35));
}

TEST(SettlementFile, ListsTheCountriesOfItsFormat)
{
    SettlementFile file = validFile();
    const auto codes = [&](const char* type) {
        QByteArrayList found;
        // Skips the type and its separator, three characters, and takes the three of the country
        // code.
        for (const QByteArray& record : recordsOf(file, type))
            found << record.mid(3, 3).trimmed();
        return found.join(' ');
    };
    EXPECT_EQ(codes("L1"), "S DK FIN B D GB IS P L NL U QVU AUS IRL A");
    EXPECT_EQ(codes("L2"), "F GR I FL E CH CY CZ EST LT LV M PL SK SLO");
    // The older set of countries: IRL and A move from L1 to L2, and the codes from CY onwards are
    // gone.
    file.ediformatnr = 0;
    EXPECT_EQ(codes("L1"), "S DK FIN B D GB IS P L NL U QVU");
    EXPECT_EQ(codes("L2"), "F GR I FL E CH IRL A");
}

TEST(SettlementFile, NeverCutsANumber)
{
    // Amounts have eleven characters, and 100000000.00 and -10000000.00 need twelve. The quantity
    // has two, and 100 needs three.
    const std::function<void(SettlementFile&)> changes[] = {
        [](SettlementFile& file) { file.oppgjoer.sumdel1 = 100'000'000_kr; },
        [](SettlementFile& file) { file.invoices[0].regning.sumrefusjon = -10'000'000_kr; },
        [](SettlementFile& file) { file.invoices[0].lines[0].antall = 100; },
        [](SettlementFile& file) {
            file.ediHeader = {"03140001", "", QString(100, u'x')};
        },
    };
    for (const auto& change : changes) {
        SettlementFile file = validFile();
        change(file);
        // No bytes come back. A number cut to fit would still look like a number, but a wrong one.
        EXPECT_FALSE(settlementFileBytes(file));
    }
}

} // namespace
} // namespace tambu::test
