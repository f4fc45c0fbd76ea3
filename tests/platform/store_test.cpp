#include "platform/store.h"

#include "frame/system_rows.h"
#include "platform/conditions.h"
#include "support/printers.h"

#include <QTemporaryDir>

namespace tambu::test {
namespace {

using testing::ElementsAre;

struct StoreTest : testing::Test {
    StoreTest() { db.execute(tableSql<Logg>().create); }

    QTemporaryDir directory;
    Store db{directory.filePath("a ?#%.db"), Store::Access::Create};
};

TEST_F(StoreTest, RowsAreStoredCutAndUnpaddedWithEmptyDatesAsNull)
{
    db.insert(Logg{.dato = QDate(987, 6, 5), .sign = "BLÅ  ", .kommentar = QString(60, u'ø')});
    db.execute("INSERT INTO logg DEFAULT VALUES");

    EXPECT_THAT(db.query<QString>("SELECT quote(dato) || quote(sign) || length(kommentar) FROM logg"),
                ElementsAre("'0987-06-05''BLÅ'50", "NULL''0"));
    EXPECT_THAT(db.select<Logg>(""),
                ElementsAre(Logg{.dato = QDate(987, 6, 5), .sign = "BLÅ", .kommentar = QString(50, u'ø')}, Logg()));
}

TEST_F(StoreTest, ATransactionThatThrowsLeavesNothingAndANestedOneIsPartOfIt)
{
    const auto work = [&] {
        db.transaction([&] { db.insert(Logg()); });
        db.execute("no statement");
    };
    EXPECT_THROW(db.transaction(work), Failure);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.value<int>("SELECT count(*) FROM logg"), 0);
}

TEST_F(StoreTest, ManyRowsAreStoredInTheirOrderOrNotAtAll)
{
    std::vector<Logg> rows;
    for (int number = 0; number < 2 * static_cast<int>(TableSql::rowsInGroup) + 3; ++number)
        rows.push_back({.kommentar = QString::number(number), .lopenr = number});
    db.execute("CREATE UNIQUE INDEX once ON logg (lopenr)");
    db.insertAll(rows);
    EXPECT_EQ(db.select<Logg>("ORDER BY rowid"), rows);

    db.execute("DELETE FROM logg");
    rows.at(TableSql::rowsInGroup + 5).lopenr = 0;
    EXPECT_THROW(db.insertAll(rows), Failure);
    EXPECT_EQ(db.value<int>("SELECT count(*) FROM logg"), 0);
}

TEST_F(StoreTest, APrefixIsMatchedAsItself)
{
    for (const char* comment : {"10%", "100", "10%Ø", "1_%"})
        db.insert(Logg{.kommentar = comment});
    Conditions conditions;
    conditions.beginsWith("kommentar", "10%");
    EXPECT_THAT(db.query<QString>("SELECT kommentar FROM logg " + conditions.where(), conditions.values()),
                ElementsAre("10%", "10%Ø"));
}

} // namespace
} // namespace tambu::test
