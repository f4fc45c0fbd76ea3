#include "soundness.h"

#include "control/file/settlement_parser.h"
#include "support/settlement_files.h"

#include <QFile>

#include <numeric>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Flaw {
    const char* name;
    const char* where; ///< what follows "SELECT oppgjoerid FROM"
};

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
    SCOPED_TRACE(path.toStdString());
    const auto [claim, invoices, lines] = expectSumsInHead(path);
    const Oppgjoer stored =
        db.find<Oppgjoer>("WHERE avdelingsnr = ? AND oppgjoernr = ?", claim.avdelingsnr, claim.oppgjoernr).value();
    EXPECT_EQ(claim.total(), stored.total());
    EXPECT_EQ(claim.fakturanr, stored.fakturanr);
    EXPECT_EQ(invoices, stored.antallgodkjent);
    EXPECT_EQ(lines, stored.antallgodkjent);
    return stored.oppgjoerid;
}

} // namespace

SettlementFile fileOfInvoices(int first, int count)
{
    SettlementFile file = validFile(count);
    for (Invoice& invoice : file.invoices) {
        const int lopenr = invoice.regning.lopenr;
        invoice.regning = validInvoice(first + lopenr - 1);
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
    while (!parser.atEnd()) {
        const InvoiceRows rows = parser.readRows();
        claim.invoices += std::ssize(rows.invoices);
        claim.lines += std::ssize(rows.lines);
        for (const Regning& invoice : rows.invoices)
            sum += invoice.sumrefusjon;
    }
    EXPECT_EQ(parser.errorText(), "");

    const Oppgjoer& head = claim.head = parser.header().value().oppgjoer;
    EXPECT_EQ(head.sumrefusjon, sum);
    EXPECT_EQ(head.total(), sum);
    EXPECT_EQ(std::accumulate(head.sum.begin(), head.sum.end(), head.sumnorge), sum);
    EXPECT_EQ(std::accumulate(head.faktura.begin(), head.faktura.end(), Amount()), sum);
    return claim;
}

void expectSoundDatabase(Store& db)
{
    EXPECT_THAT(db.query<QString>("PRAGMA integrity_check"), ElementsAre("ok"));
    for (const Flaw& flaw : flaws)
        EXPECT_THAT(db.query<int>("SELECT oppgjoerid FROM " + std::string(flaw.where)), IsEmpty()) << flaw.name;
}

void expectSoundSendFiles(const Installation& installation, Store& db)
{
    std::vector<int> handedOver;
    for (const QString& name : installation.files("ut").filter(".qdx"))
        handedOver.push_back(expectWholeClaim(installation.path("ut/" + name), db));
    for (const int marked : db.query<int>("SELECT oppgjoerid FROM oppgjoer WHERE sendtstatus <> ''"))
        EXPECT_THAT(handedOver, testing::Contains(marked));
}

} // namespace tambu::test
