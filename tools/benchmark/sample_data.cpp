/*
 * Builds the data to measure on: settlement files with invoices drawn from a seeded generator, and
 * an older history copied inside the database by SQL. sampleFile fills a file through an
 * InvoiceMaker whose seed is the file's first invoice id, so the same batch gives the same files.
 * addHistory needs settlements that are already stored, as it shifts copies of them back month by
 * month. Both number invoices in blocks of invoiceIdsPerMonth, which keeps the ids of neighbouring
 * months apart.
 */
#include "sample_data.h"

#include "control/rules/identity_number.h"
#include "database/schema.h"
#include "measuring.h"
#include "platform/files.h"
#include "support/settlement_files.h"

#include <QFile>
#include <QRandomGenerator>

#include <map>

namespace tambu::benchmark {
namespace {

constexpr int filesPerMonth = 50;
// The fifty files of a month share this block, so a file may hold at most 2,000 invoices before
// the ids run into the next month's.
constexpr int invoiceIdsPerMonth = 100'000;

/// Invoice ids rise from month to month, as a workshop's own system gives them.
int firstInvoiceId(QDate month)
{
    // January 2025 is month 24,301, of which 301 is left, and so gives 130,100,000. The highest
    // start is 199,900,000, which fits an int.
    return (month.year() * 12 + month.month()) % 1000 * invoiceIdsPerMonth + 100'000'000;
}

class InvoiceMaker {
public:
    explicit InvoiceMaker(int seed)
        : m_random(static_cast<quint32>(seed))
    {
    }

    Invoice make(int id, QDate month)
    {
        Invoice invoice{test::validInvoice(), {line(), line()}};
        Regning& row = invoice.regning;
        row.regnid = QString::number(id);
        row.rekvisisjonsnr = m_random.bounded(100'000, 999'999);
        row.foedselsnr = helpNumber();
        row.etternavn = syllables(3) + " TESTPERSON";
        row.fornavn = syllables(2);
        row.kjoenn = row.foedselsnr.at(8).digitValue() % 2 == 0 ? "K" : "M";
        row.kommune = oneOf({"0301", "1101", "1103", "1106", "4601"});
        row.diagnose = oneOf({"A80", "B91", "C40", "C41", "S88"});
        row.legeid = m_random.bounded(1'000'000, 9'000'000);
        // The month must be given as its first day, or the date could fall in the next one. The
        // other dates are counted back from this one, so they never come after the delivery.
        row.leveringsdato = month.addDays(m_random.bounded(month.daysInMonth()));
        row.bestillingsdato = row.leveringsdato.addDays(-m_random.bounded(7, 60));
        row.opprtkdato = row.tkvedtakdato = row.bestillingsdato.addDays(-m_random.bounded(1, 200));
        row.sumrefusjon = invoice.lines[0].sumvarelin + invoice.lines[1].sumvarelin;
        return invoice;
    }

private:
    template <class T>
    T oneOf(std::initializer_list<T> choices)
    {
        return choices.begin()[m_random.bounded(static_cast<int>(choices.size()))];
    }

    QString syllables(int count)
    {
        const auto letterOf = [&](QStringView letters) { return letters[m_random.bounded(letters.size())]; };
        QString text;
        while (count-- > 0)
            text.append(letterOf(u"BDFGHJKLMNPRSTV")).append(letterOf(u"AEIOUYAEIOØÅ"));
        return text;
    }

    /// With 40 added to the month, as no real person has it for good.
    QString helpNumber()
    {
        for (;;) {
            // Days stop at 28, which every month has, and months run from 41 to 52.
            const int day = m_random.bounded(1, 29);
            const int month = m_random.bounded(41, 53);
            const int year = m_random.bounded(30, 100);
            QString number = zeroFilled(day * 10'000 + month * 100 + year, 6) + zeroFilled(m_random.bounded(500), 3);
            number += "00";
            // The last two digits are found by trying 00 to 99 until sjekkfnr accepts a pair.
            // Where none fits, the outer loop draws nine new digits. soughtNumber is passed over,
            // so that it stays with the first invoice of each file.
            for (int checkDigits = 0; checkDigits < 100; ++checkDigits) {
                number[9] = QChar(u'0' + checkDigits / 10);
                number[10] = QChar(u'0' + checkDigits % 10);
                if (sjekkfnr(number, true, 0) && number != soughtNumber)
                    return number;
            }
        }
    }

    Varelinj line()
    {
        Varelinj row = test::validLine();
        std::tie(row.artikkelnr, row.iso9999) = oneOf<std::pair<int, int>>(
            {{121000, 62409}, {121100, 62415}, {171000, 63018}, {311000, 60306}, {321000, 60612}, {361000, 61206}});
        // Cheap enough for the sum of 50,000 invoices to fit its field in the file.
        row.materialkost = Amount::fromHundredths(m_random.bounded(5'000, 70'000));
        // From 0.25 to 1.00 hours, in steps of a quarter.
        row.arbeidstimer1 = Amount::fromHundredths(25 * m_random.bounded(1, 5));
        row.sumvarelin = row.materialkost + row.arbeidstimer1 * row.timepris1;
        return row;
    }

    QRandomGenerator m_random;
};

SettlementFile sampleFile(QDate month, int sequence, int invoiceCount)
{
    // The third file of January 2025, with 1,000 invoices in each, starts at 130,102,000.
    const int firstId = firstInvoiceId(month) + sequence * invoiceCount;
    InvoiceMaker maker(firstId);
    SettlementFile file = test::validFile(0);
    file.invoices.reserve(static_cast<std::size_t>(invoiceCount));
    Amount total;
    for (int id = firstId; id < firstId + invoiceCount; ++id)
        total += file.invoices.emplace_back(maker.make(id, month)).regning.sumrefusjon;
    // The file needs at least one invoice, as front() of an empty vector is undefined.
    Regning& first = file.invoices.front().regning;
    first.foedselsnr = soughtNumber;
    first.etternavn = soughtSurname;

    Oppgjoer& row = file.oppgjoer;
    row.oppgjoernr = periodOf(month) + zeroFilled(sequence + 1, 2);
    row.regnfra = first.regnid;
    row.regntil = file.invoices.back().regning.regnid;
    row.sumrefusjon = row.sumnorge = row.sumdel1 = row.faktura[0] = total;
    return file;
}

using Expressions = std::map<std::string, std::string>;

/// Copies the rows of the settlements up to id ?2 as those of ?1 months earlier.
std::string copyStatement(const TableSql& table, Expressions changed)
{
    // With ?2 = 40, settlement 5 becomes 125 three months back. Each month gets its own range of
    // 40 ids, and the WHERE below keeps copies from being copied again.
    changed["oppgjoerid"] = "oppgjoerid + ?1 * ?2";
    std::string values;
    for (const ColumnDefinition& column : table.columns) {
        const auto change = changed.find(column.name);
        values += (values.empty() ? "" : ", ") + (change == changed.end() ? column.name : change->second);
    }
    return "INSERT INTO " + table.name + " SELECT " + values + " FROM " + table.name + " WHERE oppgjoerid <= ?2";
}

std::vector<std::string> historyStatements()
{
    const auto earlier = [](const std::string& date) { return "date(" + date + ", -?1 || ' months')"; };
    // SQLite's random() may be negative. The mask takes the sign away, so that the remainder lies
    // between 0 and limit - 1.
    const auto below = [](int limit) { return "(random() & 0xFFFFFF) % " + std::to_string(limit); };
    const std::string syllable =
        "substr('BDFGHJKLMNPRSTV', 1 + " + below(15) + ", 1) || substr('AEIOUYÅ', 1 + " + below(7) + ", 1)";
    // The day starts at 2, so no patient in the history can be soughtNumber, whose day is 01.
    const std::string birthDate = "2 + " + below(27) + ", 41 + " + below(12) + ", 30 + " + below(70);
    // Counted from the first, a day that no month lacks, so the result cannot slip into a
    // neighbouring month: 20250103 moved three months back becomes 20241003.
    const std::string month = earlier("substr(oppgjoernr, 1, 4) || '-' || substr(oppgjoernr, 5, 2) || '-01'");
    return {
        copyStatement(tableSql<Oppgjoer>(),
                      {{"oppgjoernr", "strftime('%Y%m', " + month + ") || substr(oppgjoernr, 7)"}}),
        copyStatement(tableSql<Oppgjrapp>(), {}),
        copyStatement(tableSql<Varelinj>(), {}),
        copyStatement(tableSql<Regning>(),
                      {{"regnid", "regnid - ?1 * " + std::to_string(invoiceIdsPerMonth)},
                       {"foedselsnr", "printf('%02d%02d%02d%05d', " + birthDate + ", " + below(50'000) + ')'},
                       {"etternavn", syllable + " || " + syllable + " || " + syllable + " || ' TESTPERSON'"},
                       {"leveringsdato", earlier("leveringsdato")}}),
    };
}

} // namespace

void writeFiles(const test::Installation& installation, const Batch& batch)
{
    for (int file = 0; file < batch.files; ++file) {
        const QDate month = batch.month.addMonths(file / filesPerMonth);
        installation.write(QString("inn/%1.txt").arg(file),
                           test::bytesOf(sampleFile(month, file % filesPerMonth, batch.invoicesPerFile)));
    }
}

void addHistory(const test::Installation& installation, int months)
{
    Store db(databaseOf(installation), Store::Access::ReadWrite);
    // The indexes grow row by row, as they do in use, and are quick to fill only while they stay in memory.
    db.executeAlone("PRAGMA cache_size = -400000");
    const std::vector<std::string> statements = historyStatements();
    db.transaction([&] {
        // Read before any copy is made, as it marks where the original settlements end.
        const int lastId = db.value<int>("SELECT oppgjoerid FROM oppsett");
        for (int month = months; month > 0; --month) {
            for (const std::string& statement : statements)
                db.execute(statement, month, lastId);
        }
        // The stored id must follow the highest one in use; left at its old value, it would lie
        // below the ids of the history.
        db.execute("UPDATE oppsett SET oppgjoerid = (SELECT max(oppgjoerid) FROM oppgjoer)");
    });
}

QString databaseOf(const test::Installation& installation)
{
    return joinPath(installation.path("data"), containerFileName);
}

void copyDatabase(const test::Installation& from, const test::Installation& to)
{
    // QFile::copy never overwrites, so the target must already hold a database, which is removed
    // first. The copied settings still name the source's directories, and are then pointed at the
    // target's own.
    const QString copy = databaseOf(to);
    require(QFile::remove(copy) && QFile::copy(databaseOf(from), copy), "the database could be copied");
    // This commit also writes the whole copy out to the disk, which the first one measured must not pay for.
    Store(copy, Store::Access::ReadWrite)
        .execute("UPDATE oppsett SET kataloginn = ?, katalogut = ?", to.path("inn"), to.path("ut"));
}

} // namespace tambu::benchmark
