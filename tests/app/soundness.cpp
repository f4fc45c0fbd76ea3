/*
 * Holds what a program run has left behind against rules that don't depend on which run it was.
 * The database is checked with queries that must find nothing. Send files are parsed afresh, their
 * invoices added up and compared with their own head, and the head then with the settlement stored
 * for the same department and number. expectSoundSendFiles does this for a whole installation and
 * keeps the id of each file's settlement, so that files and sent settlements can be matched both
 * ways. The checks are EXPECTs, which let a test go on and report further failures.
 */
#include "soundness.h"

#include "control/file/settlement_parser.h"
#include "platform/files.h"
#include "support/settlement_files.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <numeric>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Flaw {
    const char* name;
    const char* where; ///< what follows "SELECT oppgjoerid FROM"
};

// Each query finds the settlements that break a rule, so an empty result is a pass. With the
// counter in oppsett at 7, a settlement 8 is found, as the counter has yet to reach it. Empty
// invoice numbers are left out, or two settlements without one would count as a duplicate.
// SQLite's total() gives 0 where no invoice is approved; sum() would give NULL, and the comparison
// would then never find the row.
const Flaw flaws[] = {
    {"an id given twice", "oppgjoer GROUP BY oppgjoerid HAVING count(*) > 1"},
    {"an id that the counter will give again", "oppgjoer WHERE oppgjoerid > (SELECT oppgjoerid FROM oppsett)"},
    {"a number given twice", "oppgjoer GROUP BY orgnummer, avdelingsnr, oppgjoernr HAVING count(*) > 1"},
    {"an invoice number given twice", "oppgjoer WHERE fakturanr <> '' GROUP BY fakturanr HAVING count(*) > 1"},
    {"a running number given twice", "regning GROUP BY oppgjoerid, lopenr HAVING count(*) > 1"},
    {"a wrong count of invoices",
     "oppgjoer o WHERE antallregn = 0 OR antallregn <> (SELECT count(*) FROM regning WHERE oppgjoerid = o.oppgjoerid)"},
    {"invoices without a settlement", "regning WHERE oppgjoerid NOT IN (SELECT oppgjoerid FROM oppgjoer)"},
    {"invoices without lines", "regning WHERE (oppgjoerid, lopenr) NOT IN (SELECT oppgjoerid, lopenr FROM varelinj)"},
    {"lines without an invoice", "varelinj WHERE (oppgjoerid, lopenr) NOT IN (SELECT oppgjoerid, lopenr FROM regning)"},
    {"controlled without a report",
     "oppgjoer WHERE kontrollert AND oppgjoerid NOT IN (SELECT oppgjoerid FROM oppgjrapp)"},
    {"totals that are not those of the approved invoices",
     "oppgjoer o WHERE kontrollert AND sumdel1 + sumdel2 <>"
     " (SELECT total(sumrefusjon) FROM regning WHERE oppgjoerid = o.oppgjoerid AND godkjent)"},
    {"sent without control", "oppgjoer WHERE sendtstatus <> '' AND NOT kontrollert"},
};

/// Returns the id of the settlement that the file is of.
int expectWholeClaim(const QString& path, Store& db)
{
    // Names the file in failures from expectSumsInHead too, which knows nothing of the caller.
    SCOPED_TRACE(path.toStdString());
    const auto [claim, invoices, lines] = expectSumsInHead(path);
    const Oppgjoer stored =
        db.find<Oppgjoer>("WHERE avdelingsnr = ? AND oppgjoernr = ?", claim.avdelingsnr, claim.oppgjoernr).value();
    EXPECT_TRUE(stored.sendtstatus.startsWith(u'X')) << "handed over, and not marked as sent";
    EXPECT_EQ(claim.total(), stored.total());
    EXPECT_EQ(claim.fakturanr, stored.fakturanr);
    EXPECT_EQ(invoices, stored.antallgodkjent);
    // Lines are held against the count of invoices, so this suits only settlements whose approved
    // invoices have one line each.
    EXPECT_EQ(lines, stored.antallgodkjent);
    return stored.oppgjoerid;
}

} // namespace

// With first 5 and count 3, the invoices with lopenr 1, 2 and 3 become validInvoice(5), (6) and
// (7), but keep 1, 2 and 3 as their lopenr. The count must be at least 1, since front() and back()
// need an invoice.
SettlementFile fileOfInvoices(int first, int count)
{
    SettlementFile file = validFile(count);
    for (Invoice& invoice : file.invoices) {
        const int lopenr = invoice.regning.lopenr;
        invoice.regning = validInvoice(first + lopenr - 1);
        // validInvoice has set a lopenr of its own, which would no longer fit the place in the
        // file.
        invoice.regning.lopenr = lopenr;
    }
    file.oppgjoer.regnfra = file.invoices.front().regning.regnid;
    file.oppgjoer.regntil = file.invoices.back().regning.regnid;
    return file;
}

SentClaim expectSumsInHead(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    SettlementParser parser(LineReader(file, [] {}), Edition::LocalOffice, [](int) {});
    SentClaim claim;
    Amount sum;
    // The rows come in portions, so counts and sum are gathered across all of them before the head
    // is compared.
    while (!parser.atEnd()) {
        const InvoiceRows rows = parser.readRows();
        claim.invoices += std::ssize(rows.invoices);
        claim.lines += std::ssize(rows.lines);
        for (const Regning& invoice : rows.invoices)
            sum += invoice.sumrefusjon;
    }
    EXPECT_EQ(parser.errorText(), "");

    // A reference into claim, which is filled by the same statement and returned at the end.
    const Oppgjoer& head = claim.head = parser.header().value().oppgjoer;
    EXPECT_EQ(head.sumrefusjon, sum);
    EXPECT_EQ(head.total(), sum);
    // The sum for Norway is a field of its own beside the array, and so is the start value here.
    EXPECT_EQ(std::accumulate(head.sum.begin(), head.sum.end(), head.sumnorge), sum);
    EXPECT_EQ(std::accumulate(head.faktura.begin(), head.faktura.end(), Amount()), sum);
    return claim;
}

void expectSoundDatabase(Store& db)
{
    EXPECT_THAT(db.query<QString>("PRAGMA integrity_check"), ElementsAre("ok"));
    // The flaw's name is printed with the ids found.
    for (const Flaw& flaw : flaws)
        EXPECT_THAT(db.query<int>("SELECT oppgjoerid FROM " + std::string(flaw.where)), IsEmpty()) << flaw.name;
}

QStringList filesHolding(const Installation& installation, const QByteArray& bytes)
{
    const QDir base(installation.path());
    QStringList found;
    // Without these flags, hidden and system files would be passed over.
    QDirIterator files(base.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (readFile(path, 1 << 30).value_or(QByteArray()).contains(bytes))
            found << base.relativeFilePath(path);
    }
    // The iterator promises no order, and callers compare whole lists.
    found.sort();
    return found;
}

void expectSoundSendFiles(const Installation& installation, Store& db, const QString& taken)
{
    // Keyed by settlement id, so a file in "ut" and another in `taken` for the same settlement end
    // up in one list of two, which fails below.
    std::map<int, QStringList> filesOf;
    for (const QString& directory : taken.isEmpty() ? QStringList{"ut"} : QStringList{"ut", taken}) {
        for (const QString& name : installation.files(directory).filter(QRegularExpression("\\.qdx$"))) {
            const QString path = directory + '/' + name;
            filesOf[expectWholeClaim(installation.path(path), db)] << path;
        }
    }
    for (const auto& [id, files] : filesOf)
        EXPECT_EQ(files.size(), 1) << "settlement " << id << " in " << files.join(", ").toStdString();
    // The other direction: a settlement marked as sent whose file is in neither directory has no
    // entry in the map.
    for (const int marked : db.query<int>("SELECT oppgjoerid FROM oppgjoer WHERE sendtstatus <> ''"))
        EXPECT_TRUE(filesOf.contains(marked)) << "settlement " << marked << " is marked as sent";
    // Such a file holds the password, and would be handed over without a record, or a second time, were it renamed.
    for (const QString& name : installation.files("ut").filter(QRegularExpression("\\.qd0$")))
        EXPECT_EQ(QFileInfo(installation.path("ut/" + name)).size(), 0) << name.toStdString();
}

} // namespace tambu::test
