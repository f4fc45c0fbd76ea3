/*
 * Runs invoice searches against a fixture database and checks which hits come back, in what order
 * and through what SQL. The tests add invoices through the fixture, alter some of them, and then
 * call searchInvoices for the complete result or forEachSearchQuery for the separate statements
 * behind it. The sorting test builds its hits by hand, and the last test hands search results to
 * csvOf and compares the bytes.
 */
#include "invoice_fixture.h"
#include "invoices/hit_export.h"
#include "invoices/hit_order.h"
#include "platform/slices.h"

namespace tambu::test {
namespace {

using Numbers = std::vector<int>;

const DepartmentKey department = {"999999999", "00001"};

Numbers runningNumbers(const std::vector<Hit>& hits)
{
    Numbers numbers;
    for (const Hit& hit : hits)
        numbers.push_back(hit.lopenr);
    return numbers;
}

TypedDate day(int year, int month, int dayOfMonth)
{
    return {.date = QDate(year, month, dayOfMonth)};
}

using Search = InvoiceFixture;

TEST_F(Search, FindsWhatMeetsEveryCriterion)
{
    addInvoices(3);
    change(1,
           "etternavn = 'ØTEST', fornavn = 'åtte', foedselsnr = '024170', legeid = 12345678901, yrkesskade = 1,"
           " leveringsdato = '2025-02-01', typesoknad = 'F'");
    change(2, "etternavn = 'øTest to', typearbeid = 3, yrkesskade = 2, opprtkdato = NULL, aarsakbehov = 'X'");
    change(3, "etternavn = 'O''T%_', tkvedtakdato = '2025-01-01', godkjent = 0, legeid = 0");
    // Two lines with the same iso9999 on one invoice show that a search on lines gives a hit for
    // each matching line: "007" finds {2, 2}.
    db.insert(Varelinj{.oppgjoerid = current, .lopenr = 2, .artikkelnr = 5, .iso9999 = 7, .egenbetalingtype = "F"});
    db.insert(Varelinj{.oppgjoerid = current, .lopenr = 2, .artikkelnr = 6, .iso9999 = 7});
    addOtherSettlement(4, "20250101");
    addOtherSettlement(5, "20250201", "1");
    addOtherSettlement(6, "20250202", "00001", true);

    // A surname matches from its start, ignoring case, and % and _ stand for themselves: "øt"
    // finds ØTEST and øTest to, "%" nothing. Date limits are inclusive and a NULL date meets none,
    // so invoice 2 is missing where opprtkdato ends on 2 December. Criteria on lines must be met
    // by one and the same line.
    const std::pair<SearchCriteria, Numbers> cases[] = {
        {{.department = department}, {1, 2, 3, 4}},
        {{.department = {"999999999", "1"}}, {5}},
        {{.department = department, .oppgjoernr = "20250201"}, {1, 2, 3}},
        {{.periodFrom = "202502", .periodTo = "202502"}, {1, 2, 3, 5}},
        {{.periodTo = "202501"}, {4}},
        {{.foedselsnr = "0241"}, {1}},
        {{.department = department, .foedselsnr = "01417010153"}, {2, 3, 4}},
        {{.foedselsnr = "014170101530"}, {}},
        {{.etternavn = "øt"}, {1, 2}},
        {{.etternavn = "øtest t"}, {2}},
        {{.oppgjoernr = "20250201", .etternavn = "ø"}, {1, 2}},
        {{.etternavn = "o't%_"}, {3}},
        {{.etternavn = "%"}, {}},
        {{.etternavn = "_TEST"}, {}},
        {{.fornavn = "Å"}, {1}},
        {{.fornavn = "N"}, {}},
        {{.legeid = "12345678901"}, {1}},
        {{.legeid = "1234567 OR 1"}, {}},
        {{.leveringsdato = {day(2025, 2, 1), day(2025, 2, 1)}}, {1}},
        {{.opprtkdato = {.to = day(2024, 12, 2)}}, {1, 3, 4, 5}},
        {{.tkvedtakdato = {.from = day(2024, 12, 3)}}, {3}},
        {{.typearbeid = "3"}, {2}},
        {{.typesoknad = "F"}, {1}},
        {{.aarsakbehov = "X"}, {2}},
        {{.yrkesskade = true}, {1}},
        {{.department = department, .onlyApproved = true}, {1, 2}},
        {{.egenbetalingtype = "f"}, {2}},
        {{.iso9999 = "007"}, {2, 2}},
        {{.iso9999 = "7", .artikkelnr = "121000"}, {}},
        {{.artikkelnr = "6"}, {2}},
        {{.artikkelnr = "6,5"}, {}},
    };
    for (const auto& searchCase : cases) {
        Numbers found = runningNumbers(searchInvoices(db, searchCase.first).hits);
        std::ranges::sort(found);
        EXPECT_EQ(found, searchCase.second) << "case " << &searchCase - cases;
    }
}

TEST_F(Search, ReachesItsHitsThroughAnIndex)
{
    addInvoices(2);
    change(2, "etternavn = 'TESTperson'");
    const DateRange year = {day(2025, 1, 1), day(2025, 12, 31)};
    // Going through all the settlements of a workshop's one department would be a scan in all but name.
    const std::pair<SearchCriteria, const char*> cases[] = {
        {{.foedselsnr = "01417010153"}, "regning_foedselsnr"},
        {{.department = department, .foedselsnr = "014170", .leveringsdato = year}, "regning_foedselsnr"},
        {{.etternavn = "TEST"}, "regning_etternavn"},
        {{.department = department, .etternavn = "TESTP", .leveringsdato = year}, "regning_etternavn"},
        {{.department = department, .etternavn = "TEST", .artikkelnr = "121000"}, "regning_etternavn"},
        {{.department = department, .leveringsdato = year}, "regning_leveringsdato"},
        {{.oppgjoernr = "20250201"}, "regning_oidregn"},
        {{.department = department, .oppgjoernr = "20250201", .iso9999 = "62409"}, "regning_oidregn"},
    };
    struct PlanStep {
        int id, parent, unused;
        QString detail;
    };
    for (const auto& [criteria, index] : cases) {
        QString plan;
        // The plans of all statements are joined, so one statement is enough to show the index,
        // but a scan in any of them fails the test.
        forEachSearchQuery(db, criteria, [&](const SearchQuery& query) {
            for (const PlanStep& step : db.query<PlanStep>("EXPLAIN QUERY PLAN " + query.text, query.values))
                plan += step.detail + u'\n';
        });
        SCOPED_TRACE(plan.toStdString());
        EXPECT_TRUE(plan.contains(QString("SEARCH r USING INDEX ") + index));
        // AUTOMATIC marks an index that SQLite builds for a single statement, which costs a pass
        // over the table just as a scan does.
        EXPECT_FALSE(plan.contains("SCAN r") || plan.contains("SCAN v") || plan.contains("AUTOMATIC"));
        EXPECT_EQ(plan.contains("varelinj_oppgjoerid (oppgjoerid=? AND lopenr=?)"), criteria.concernsLines());
        if (criteria.oppgjoernr.isEmpty()) {
            EXPECT_TRUE(plan.contains("SEARCH o USING INDEX oppgjoer_oppgjoerid"));
        }
    }
}

TEST_F(Search, FindsEachHitOnceAndInTheOrderOfItsIndexWithShortStatements)
{
    // The 2 * rowsInPiece + 4 odd numbers will share one key, so two statements can't hold them
    // all and the search must be able to resume among equal keys.
    constexpr int count = 4 * rowsInPiece + 7;
    db.transaction([&] { addInvoices(count); });
    // Half of them share one value of each key, and the others have values of their own on both sides of it.
    db.execute("UPDATE regning SET foedselsnr = printf('0%04d', iif(lopenr % 2, 500, 1000 - lopenr))");
    // A separate UPDATE is needed, since the expressions within one read the old column values.
    // Odd numbers end up with TEST00500 and 2021-05-15, number 2 with TEST00998.
    db.execute("UPDATE regning SET etternavn = 'TEST' || foedselsnr,"
               " leveringsdato = date('2020-01-01', foedselsnr || ' days')");
    const std::pair<SearchCriteria, std::string> cases[] = {
        {{.iso9999 = "62409"}, "lopenr"},
        {{.department = department}, "lopenr"},
        {{.foedselsnr = "0"}, "foedselsnr"},
        {{.etternavn = "test", .iso9999 = "62409"}, "etternavn"},
        {{.leveringsdato = {day(2020, 1, 1), day(2025, 1, 1)}}, "leveringsdato"},
    };
    for (const auto& [criteria, key] : cases) {
        SCOPED_TRACE(key);
        // Ordering by rowid within equal keys fixes one expected sequence, so a hit lost or
        // repeated between two statements shows up.
        EXPECT_EQ(runningNumbers(searchInvoices(db, criteria).hits),
                  db.query<int>("SELECT lopenr FROM regning ORDER BY " + key + ", rowid"));
        forEachSearchQuery(db, criteria, [&](const SearchQuery& query) {
            EXPECT_LE(db.query<Hit>(query.text, query.values).size(), rowsInPiece);
        });
    }
}

TEST(HitOrder, KeepsTheLastFourKeysWithTheirDirections)
{
    std::vector<Hit> hits = {
        {.foedselsnr = "2", .navn = "Å", .leveringsdato = QDate(2025, 1, 2), .lopenr = 1, .refusjon = 10_kr},
        {.foedselsnr = "2", .navn = "Å", .leveringsdato = QDate(2025, 1, 1), .lopenr = 2, .refusjon = 10_kr},
        {.foedselsnr = "2",
         .navn = "Ø",
         .leveringsdato = QDate(2025, 1, 3),
         .lopenr = 3,
         .refusjon = 9_kr,
         .sumegenbet = 1_kr},
        {.foedselsnr = "1", .navn = "Å", .leveringsdato = QDate(2025, 1, 4), .lopenr = 4, .refusjon = 20_kr},
    };
    // The order and the list carry over from one expectation to the next, so these can't be
    // swapped.
    HitOrder order;
    const auto after = [&](std::initializer_list<HitKey> clicks) {
        for (const HitKey key : clicks)
            order.SettOrder(key);
        order.sort(hits);
        return runningNumbers(hits);
    };
    EXPECT_EQ(after({}), (Numbers{4, 3, 2, 1}));
    EXPECT_EQ(after({HitKey::Refusjon}), (Numbers{3, 2, 1, 4}));
    // A second click turns the key around: 20, 10, 10, 9 kr. 2 still precedes 1, so only the
    // clicked key is turned.
    EXPECT_EQ(after({HitKey::Refusjon}), (Numbers{4, 2, 1, 3}));
    // Ø comes before Å, as in the Norwegian alphabet but not by code point. Among the Å names the
    // previous key still counts, descending: 4 has 20 kr, 2 and 1 have 10.
    EXPECT_EQ(after({HitKey::Navn}), (Numbers{3, 4, 2, 1}));
    // All hits are equal in these three keys, so Navn, now the fourth, still puts 3 first.
    // Refusjon is pushed out, and 4 loses the place it gave.
    EXPECT_EQ(after({HitKey::LegeId, HitKey::OrgNr, HitKey::OpprTKDato}), (Numbers{3, 2, 1, 4}));
    EXPECT_EQ(after({HitKey::Egenbetaling}), (Numbers{2, 1, 4, 3}));
}

TEST_F(Search, WritesItsHitsAsCsv)
{
    addInvoices(1);
    change(1, "etternavn = 'Ø\"TEST', fornavn = '', opprtkdato = NULL, yrkesskade = 0, sumrefusjon = -123450");
    const QByteArray names = "legeid,foedselsnr,navn,opprtkdato,leveringsdato,rekvisisjonsnr,lopenr,refusjon,"
                             "oppgjoernr,sumegenbet,orgavd,oppgjoerid,yrkesskade,tkvedtakdato";
    // Text is quoted, with inner quotes doubled; numbers and dates are bare. Ø is the single byte
    // D8, as in Latin-1, and the empty first name leaves the comma after the surname. The amount
    // -123450 is in hundredths, and the NULL date becomes an empty field.
    const QByteArray values = "1234567,\"01417010153\",\"\xD8\"\"TEST,\",,20250210,5001,1,-1234.50,\"20250201\",0.00,"
                              "\"999999999/00001\",1,0,20241202";
    EXPECT_EQ(csvOf(searchInvoices(db, {.foedselsnr = "0"})), names + "\r\n" + values + "\r\n");
    // A criterion on lines adds four columns to the header and the row, which the search above
    // does without.
    EXPECT_EQ(csvOf(searchInvoices(db, {.iso9999 = "62409"})),
              names + ",artikkelnr,egenbetalingtype,egenbetaling,iso9999\r\n" + values
                  + ",121000,\"I\",0.00,62409\r\n");
}

} // namespace
} // namespace tambu::test
