/*
 * Reads settlement files into a new database and checks the stored rows, the error text and where
 * the file ends up. Each test builds bytes, from a valid file or from single records, and passes
 * them to lesavfil through Reading, which puts them in inn/a.txt first. A file that has been read
 * moves to innbu, one with faults moves to innfeil, and one whose reading was stopped or could not
 * be stored stays in inn. Later tests look at the differences between the editions, at full
 * counters and at failures halfway through a file.
 */
#include "control/file/field_reader.h"
#include "control/file/settlement_parser.h"
#include "control/file/settlement_reader.h"
#include "control/rules/invoice_id.h"
#include "frame/counters.h"
#include "frame/error_handler.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/settlement_files.h"
#include "support/workstation.h"

#include <QDir>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// The first record of that type in a valid file, with its line end.
QByteArray record(const char* type, const SettlementFile& file = validFile())
{
    // The line break put in front lets the first record be found in the same way as the others. If
    // there is no record of that type, a lone line end is returned.
    const QByteArray bytes = '\n' + bytesOf(file);
    const qsizetype start = bytes.indexOf('\n' + QByteArray(type)) + 1;
    return bytes.mid(start, bytes.indexOf('\n', start) + 1 - start);
}

// One installation with one user. Several files can be read in turn, and the database and the
// directories keep what the earlier ones left.
struct Reading {
    explicit Reading(Edition edition = Edition::Workshop)
        : user(installation, edition)
    {
    }

    ReadResult read(const QByteArray& bytes)
    {
        installation.write("inn/a.txt", bytes);
        return lesavfil(user.goApp, installation.path("inn/a.txt"));
    }

    // For files that are expected to be stored: value() throws if the reading left no settlement.
    Oppgjoer settlement(const QByteArray& bytes) { return findOppgjoer(user.db(), read(bytes).id).value(); }
    int count(const std::string& table) { return user.db().value<int>("SELECT count(*) FROM " + table); }

    // Declared before user, which is built from it and must be gone before it is.
    Installation installation;
    Workstation user;
};

TEST(SettlementReader, StoresWhatWasWrittenAndFilesTheFile)
{
    SettlementFile file = validFile(2);
    file.ediHeader = EdiHeader();
    // Stored as BLÅBÆR ÿ VERKSTED: the space in front goes and the letters become capitals, except
    // the ÿ.
    file.navn = " Blåbær ÿ verksted";
    file.oppgjoer.sum[29] = 7_kr;
    file.invoices[0].lines.assign(3, validLine());
    for (int i = 0; i < 3; ++i) {
        file.invoices[0].lines[i].linjenr = i + 1;
        file.invoices[0].lines[i].egenbetaling = 10_kr;
    }
    // Three lines of 10 kr, so the invoice agrees with its lines.
    file.invoices[0].regning.sumegenbet = 30_kr;
    Reading reading;
    Store& db = reading.user.db();

    const ReadResult result = reading.read(bytesOf(file));

    EXPECT_EQ(result.errorText, "");
    // Starts from what was written and adds what the reader works out itself, so that the whole
    // row can be compared, not just chosen fields.
    Oppgjoer expected = file.oppgjoer;
    expected.oppgjoerid = result.id;
    expected.antallregn = 2;
    expected.signaturok = true;
    expected.logsignatur = "TST1234";
    expected.logdato = testDay;
    // Until the caller has done with the reading, the row tells which file it was, as it was read.
    expected.innfil = "a.txt";
    // The stamp is taken from the file in innbu, where it lies now. It must equal the one stored,
    // so moving the file has not changed it.
    expected.innfilid = fileStamp(reading.installation.path("innbu/a.txt")).value().text();
    expected.innstatus = readingStage::toBackup;
    EXPECT_EQ(findOppgjoer(db, result.id), expected);
    for (Invoice& invoice : file.invoices) {
        // The file has no settlement id, and its lines do not say which invoice they belong to.
        // The reader gets both from the row just made and from the order of the records.
        invoice.regning.oppgjoerid = result.id;
        for (Varelinj& line : invoice.lines) {
            line.oppgjoerid = result.id;
            line.lopenr = invoice.regning.lopenr;
        }
        EXPECT_EQ(findRegning(db, result.id, invoice.regning.lopenr), invoice.regning);
        EXPECT_EQ(linesOf(db, result.id, invoice.regning.lopenr), invoice.lines);
    }
    EXPECT_EQ(findLeverandoer(db, "999999999").value().navn, "BLÅBÆR ÿ VERKSTED");
    EXPECT_EQ(findAvdeling(db, "999999999", "00001"),
              (Avdeling{"999999999", "00001", "TESTAVDELING", "99990000001", "2340"}));
    EXPECT_THAT(reading.installation.files("inn"), IsEmpty());
    EXPECT_EQ(reading.installation.read("innbu/a.txt"), bytesOf(file));
}

TEST(SettlementReader, NamesEachFaultWithItsLine)
{
    const QByteArray header = record("SA");
    const QByteArray invoice = record("RE");
    const std::pair<QByteArray, QStringList> cases[] = {
        {invoice + record("VA"),
         {"     1 Post RE (Regning): Ugyldig sekvens (forrige posttype=xx).",
          "     2 Post VA (Varelinje): Ugyldig sekvens (forrige posttype=xx)."}},
        {header + " \t\r\n\n" + header, {"     4 Post SA (Samleregning) kan bare stå først i filen."}},
        {header + record("L1").toLower() + "ID\r" + invoice + record("BK"),
         {"     4 Post RE (Regning): Ugyldig sekvens (forrige posttype=L1).",
          "     5 Post BK (Samleregning sum per bokføringskode) skal stå etter posttype SA, L2 eller BK."}},
        {header + record("L2") + invoice + record("L1"),
         {"     2 Post L2 (Samleregning delsummer 2) skal stå etter posttype L1 eller L2.",
          "     4 Post L1 (Samleregning delsummer 1) skal stå etter posttype SA eller L1."}},
        {header.left(244),
         {"     1 Ugyldig skilletegn på tegn nr 245",
          "     1 Forventer nytt felt, lengde 16. Linjen er for kort, posisjon 245",
          "     1 Forventer nytt felt, lengde 18. Linjen er for kort, posisjon 245"}},
        {QByteArray(header).remove(2, 1), {"     1 Ugyldig skilletegn på tegn nr 3"}},
        {header.trimmed().leftJustified(400) + "\r\n" + record("BK").trimmed().leftJustified(400) + " x_",
         {"     3 Post X: Ugyldig posttype."}},
        {header + QByteArray(invoice).replace("S88   ", " s\t8  "), {"     2 Ugyldig tegn i feltet: s\t8  "}},
        {header + "L1_X  _       1.00\nL1_   _       1.00\nL2_S  _       1.00",
         {"     2 Landkode del 1 ikke korrekt (X).", "     2 Ukjent landskode (X) for delsum.",
          "     3 Landkode del 1 ikke korrekt ().", "     3 Ingen landskode angitt for landssum.",
          "     4 Landkode del 2 ikke korrekt (S)."}},
        {header + "BK_NR_       1.00\nBK_  _       1.00\nBK_AS_       1.00\nBK_AF_       1.00",
         {"     2 Kontokode er ikke korrekt (NR).", "     2 Ukjent bokføringskode (NR) for delsum.",
          "     3 Kontokode er ikke korrekt ().", "     3 Ingen bokføringskode angitt for delsum.",
          "     4 Kontokode er ikke korrekt (AS)."}},
    };
    // Shared by all the cases, so files of the same name gather in innfeil.
    Reading reading;
    for (const auto& [bytes, messages] : cases) {
        EXPECT_EQ(reading.read(bytes).errorText, "Linje  Feilmelding\r\n" + messages.join("\r\n"));
        // The rejected file is kept byte for byte as it came.
        EXPECT_EQ(reading.installation.read("innfeil/a.txt"), bytes);
    }
    // Each file was called a.txt, and none has replaced an earlier one.
    EXPECT_EQ(reading.installation.files("innfeil").size(), std::ssize(cases));
    EXPECT_EQ(reading.count("oppgjoer WHERE fakturanr <> ''"), 0);
    // AS is a known code that is not accepted in this record. It is reported, yet its sum is
    // stored: 1.00 becomes 100 øre. The sum for S in the L2 record is treated in the same way.
    EXPECT_EQ(reading.count("oppgjoer WHERE fakturaas = 100"), 1);
    EXPECT_EQ(reading.count("oppgjoer WHERE sum_s = 100"), 1);
}

TEST(SettlementReader, ReadsTheLongInvoiceRecordAsLineOne)
{
    const QByteArray longInvoice = record("RE").left(196) + "_121000_ 62409_2_E_99999999999"
        + QByteArray("_       1.00").repeated(8) + "_A_      25.50_" + QByteArray(35, ' ') + "\r\n";
    Reading reading;

    const ReadResult result = reading.read(record("SA") + longInvoice + record("VA"));

    EXPECT_EQ(result.errorText, "");
    const Regning invoice = findRegning(reading.user.db(), result.id, 1).value();
    // Comes from the added part of the record, as does the 25.50 that is stored both on the
    // invoice and on its first line.
    EXPECT_EQ(invoice.typearbeid, 2);
    EXPECT_EQ(invoice.sumegenbet, 2550_oere);
    const std::vector<Varelinj> lines = linesOf(reading.user.db(), result.id, 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              (Varelinj{result.id, 1, 1, 121000, 62409, 1, 99'999'999'999_kr, 1_kr, 1_kr, 1_kr, 1_kr, 1_kr, 1_kr, 1_kr,
                        1_kr, "A", 2550_oere}));
    EXPECT_EQ(lines[1].linjenr, 2);
}

TEST(SettlementReader, DerivesWhatTheFileLeavesOut)
{
    SettlementFile file = validFile(3);
    // The first and last id are then found among the invoices. Compared by number A9 comes before
    // A10, so the range is A9 to B1; letter by letter it would begin with A10.
    file.oppgjoer.regnfra = file.oppgjoer.regntil = file.oppgjoer.avdelingsnr = "";
    const auto set = [&](int index, const char* regnid, const char* foedselsnr) {
        Regning& invoice = file.invoices[index].regning;
        invoice.regnid = regnid;
        invoice.foedselsnr = foedselsnr;
        invoice.kjoenn = "";
        invoice.konvpas = "se";
        invoice.sumrefusjon = -1_kr;
    };
    set(0, "A10", "01417010400");
    set(1, "A9", "01010520");
    set(2, "B1", "0101");
    Reading reading;

    const Oppgjoer settlement = reading.settlement(bytesOf(file));

    // The two ids and the department number run together: A9, B1 and 00000, which is what a
    // missing department becomes.
    EXPECT_EQ(settlement.regnfra + settlement.regntil + settlement.avdelingsnr, "A9B100000");
    EXPECT_TRUE(settlement.kreditnota && settlement.signaturok);
    // Eleven digits give both age and sex. In the second, the two digits after the first six go to
    // sekel, and the age is 20. The third is too short for an age and gets -1. The country code se
    // is stored as S.
    EXPECT_THAT(reading.user.db().query<QString>("SELECT printf('%s %d %d %s %s', foedselsnr, sekel, alder, kjoenn, "
                                                 "konvpas) FROM regning WHERE kreditnota ORDER BY lopenr"),
                ElementsAre("01417010400 0 55 K S", "010105 20 20  S", "0101 0 -1  S"));

    // One invoice that is not negative is enough for the settlement not to count as a credit note.
    file.invoices[1].regning.sumrefusjon = 0_kr;
    EXPECT_FALSE(reading.settlement(bytesOf(file)).kreditnota);
    // The account is changed in the finished bytes, so the check number no longer agrees with the
    // contents.
    EXPECT_FALSE(reading.settlement(bytesOf(file).replace("99990000001", "99990000002")).signaturok);
}

TEST(SettlementReader, OrdersInvoiceIdsByTheirNumbers)
{
    // Digits in a row count as one number, so 9 comes before 10 and leading zeros mean nothing. A
    // minus turns the order round, and after a point the digits are decimals: 1.25 is less than
    // 1.3, although 25 is more than 3.
    for (const auto& [lower, higher] : {std::pair<QStringView, QStringView>(u"99", u"100"),
                                        {u"A9", u"A10"},
                                        {u"A", u"A1"},
                                        {u"-10", u"-9"},
                                        {u"009", u"10"},
                                        {u"1.25", u"1.3"}}) {
        EXPECT_TRUE(std::is_lt(compareInvoiceIds(lower, higher))) << lower.toString().toStdString();
        // The other way round as well, since sorting needs an order that agrees with itself.
        EXPECT_TRUE(std::is_gt(compareInvoiceIds(higher, lower))) << lower.toString().toStdString();
    }
}

TEST(SettlementReader, FollowsTheRulesOfTheEdition)
{
    SettlementFile file = validFile();
    file.navn = "NYTT NAVN";
    file.avdelingsnavn = "NY AVDELING";
    file.oppgjoer.bankkonto = "99990000002";
    // A tab is not allowed in a field. A workshop gets an error for it, while the offices take the
    // file without one.
    file.invoices[0].regning.fornavn = "E\tN";
    for (const Edition edition : {Edition::Workshop, Edition::LocalOffice, Edition::HeadOffice}) {
        Reading reading(edition);
        TAMBUApp& goApp = reading.user.goApp;
        const bool atOffice = !goApp.isWorkshop();
        // Takes the number 20250201 beforehand. An office adds a letter to the number of the file;
        // a workshop gets another number and a remark about it.
        addSettlement(goApp);

        const ReadResult result = reading.read(bytesOf(file));

        EXPECT_EQ(result.errorText.isEmpty(), atOffice);
        EXPECT_EQ(result.number, atOffice ? "20250201A" : "20250241");
        EXPECT_EQ(result.remark, atOffice ? "" : "Oppgjørsnr finnes fra før. Det er endret fra 20250201 til 20250241");
        EXPECT_EQ(findOppgjoer(goApp.db(), result.id).value().irladel1, atOffice);
        EXPECT_EQ(findRegning(goApp.db(), result.id, 1).value().godkjent, atOffice);
        // The current name is the one in the file in all three editions. The register below
        // follows it except at the head office, which logs the difference and keeps its own name.
        EXPECT_EQ(goApp.CurrLeverandoerNavn, "NYTT NAVN");
        EXPECT_EQ(findLeverandoer(goApp.db(), "999999999").value().navn,
                  goApp.isHeadOffice() ? "TESTVERKSTED" : "NYTT NAVN");
        EXPECT_EQ(reading.count("avdeling WHERE avdelingsnavn = 'NY AVDELING' AND bankkonto = '99990000002'"), 1);
        EXPECT_THAT(goApp.db().query<QString>("SELECT kategori || ':' || kommentar FROM logg"),
                    ElementsAre(goApp.isHeadOffice() ? "Avvik i lev..navn:NYTT NAVN" : "Endret lev.navn:NYTT NAVN",
                                "Endret avd.navn:NY AVDELING", "Endret bankkonto:99990000002"));
    }
}

TEST(SettlementReader, FilesAFileThatGotNoNumberAndLeavesOneThatGotNoId)
{
    Reading reading;
    SettlementFile unnumbered = validFile();
    // Too short to be a settlement number, so the file is given up before it gets an id.
    unnumbered.oppgjoer.oppgjoernr = "2025";
    const ReadResult withoutNumber = reading.read(bytesOf(unnumbered));
    EXPECT_EQ(withoutNumber.id, 0);
    EXPECT_EQ(withoutNumber.errorText, "Avbryter innlesning pga manglende oppgjørsnr");
    EXPECT_THAT(reading.installation.files("inn"), IsEmpty());
    EXPECT_THAT(reading.installation.files("innfeil"), ElementsAre("a.txt"));

    // Puts the id counter at its end. This time the number is fine and it is the id that cannot be
    // had, which the result tells by counterFull instead of 0.
    reading.user.db().execute("UPDATE oppsett SET oppgjoerid = 9999999");
    const ReadResult withoutId = reading.read(bytesOf(validFile()));
    EXPECT_EQ(withoutId.id, counterFull);
    EXPECT_EQ(withoutId.errorText, "Avbryter innlesning pga manglende intern oppgjørs-id");
    // The file without a number went to innfeil, but this one stays where it was and can be read
    // again.
    EXPECT_THAT(reading.installation.files("inn"), ElementsAre("a.txt"));
    EXPECT_THAT(reading.user.ui.shown, ElementsAre(withoutNumber.errorText, withoutId.errorText));
    EXPECT_EQ(reading.count("oppgjoer") + reading.count("regning"), 0);
}

TEST(SettlementReader, KeepsTheFileAfterEscapeOrWithoutABackupDirectory)
{
    Reading reading;
    // Asks for a stop at the progress text that ends with invoice 1. Later texts do not take the
    // request back.
    reading.user.ui.onProgress = [&](const QString& text) { reading.user.ui.escape |= text.endsWith("inn:     1"); };
    EXPECT_TRUE(reading.read(bytesOf(validFile(3))).aborted);
    // The three invoices are stored although the reading counts as aborted. What the stop prevents
    // is that the file is moved.
    EXPECT_EQ(reading.count("regning"), 3);
    EXPECT_THAT(reading.installation.files("inn"), ElementsAre("a.txt"));

    reading.user.ui.onProgress = {};
    // There is now nowhere to move the file. The settlement is stored all the same, and the file
    // stays in inn.
    QDir(reading.installation.path("innbu")).removeRecursively();
    EXPECT_TRUE(reading.read(bytesOf(validFile())).hasSettlement());
    EXPECT_THAT(reading.installation.files("inn"), ElementsAre("a.txt"));
}

TEST(SettlementReader, KeepsAnEarlierFileOfTheSameNameButNotACopyOfItsOwn)
{
    Reading reading;
    const QByteArray earlier = bytesOf(validFile(2));
    // Another file of the same name with other contents. It is given a new name ending in .REN and
    // is not overwritten.
    reading.installation.write("innbu/a.txt", earlier);
    const QByteArray file = bytesOf(validFile(1));
    EXPECT_TRUE(reading.read(file).filed);
    const QStringList filed = reading.installation.files("innbu");
    ASSERT_EQ(filed.size(), 2);
    EXPECT_TRUE(filed[0].endsWith(".REN"));
    EXPECT_EQ(reading.installation.read("innbu/" + filed[0]), earlier);

    // As a move to another disk leaves it when it is cut short between the copy and the removal.
    reading.installation.write("inn/a.txt", file);
    // The same bytes already lie in innbu, so the file in inn is just removed. No second .REN file
    // appears.
    EXPECT_TRUE(fileReadSettlement(reading.user.goApp, reading.installation.path("inn/a.txt"), false));
    EXPECT_THAT(reading.installation.files("inn"), IsEmpty());
    EXPECT_EQ(reading.installation.files("innbu"), filed);
}

TEST(SettlementReader, StoresAllOrNothingOfAFileTooBigForOneBatch)
{
    // Ten lines more than are written at once, so that rows have to go to the database before the
    // whole file has been read.
    const int lineCount = SettlementParser::maxRowsAtOnce + 10;
    const QByteArray bytes = record("SA") + record("RE") + record("VA").repeated(lineCount);
    Reading reading;
    Store& db = reading.user.db();
    db.execute("CREATE TEMP TABLE refusals AS SELECT 1 AS n");
    // Refuses each new settlement for as long as there is a row in refusals, so the test can turn
    // the failure on and off.
    db.execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON oppgjoer WHEN (SELECT n FROM refusals) "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    // With Ignore the reading is given up and throws OperationSkipped.
    reading.user.ui.errorChoices = {ErrorChoice::Ignore};
    EXPECT_THROW(reading.read(bytes), OperationSkipped);
    // Neither lines nor supplier are left, so what was written in batches belongs to the same
    // transaction as the settlement.
    EXPECT_EQ(reading.count("varelinj") + reading.count("leverandoer"), 0);
    EXPECT_THAT(reading.installation.files("inn"), ElementsAre("a.txt"));

    // The failure itself removes what caused it, so the next attempt goes through. It has to write
    // the batches from before the failure as well.
    const auto usualHandler = db.setFailureHandler([&](const Failure&) { db.execute("DELETE FROM refusals"); });
    EXPECT_EQ(reading.settlement(bytes).antallregn, 1);
    EXPECT_EQ(reading.count("varelinj"), lineCount);
    // The count and the highest line number agree, so the second attempt neither lost nor doubled
    // a line.
    EXPECT_EQ(db.value<int>("SELECT max(linjenr) FROM varelinj"), lineCount);
    db.setFailureHandler(usualHandler);
}

TEST(SettlementReader, StopsListingTheFaultsOfRubbish)
{
    Reading reading;
    const QStringList lines = splitLines(reading.read(QByteArray(3'000'000, '\0')).errorText);
    // The listed messages, the heading above them and the closing line that says there are more.
    EXPECT_EQ(lines.size(), ErrorText::maxMessages + 2);
    EXPECT_THAT(lines.last(), HasText("flere feil"));
}

} // namespace
} // namespace tambu::test
