#include "frame/error_handler.h"
#include "support/damaged_files.h"
#include "support/fixtures.h"
#include "support/workstation.h"

#include <QtEndian>

#include <gmock/gmock.h>

// A repair that salvages rows keeps none that the program never wrote: a cell that points into zeros or rubbish reads
// as a row all the same, and such a row is lost like one that cannot be read, through a real start.

namespace tambu::test {
namespace {

using testing::ElementsAreArray;

constexpr int invoices = 1000;
constexpr int invoicesEach = 250;

qsizetype pageOf(const QByteArray& file, const QByteArray& text)
{
    return file.lastIndexOf(text) / pageSize * pageSize;
}

/// Makes the file longer than its pages, so that the start notices it.
void lengthen(QByteArray& file)
{
    file += QByteArray(1000, 'x');
}

/// Zeros the page that holds the text from that byte on, and returns its number of rows.
int zeroPageFrom(QByteArray& file, const QByteArray& text, qsizetype from)
{
    const qsizetype page = pageOf(file, text);
    file.replace(page + from, pageSize - from, QByteArray(pageSize - from, '\0'));
    return qFromBigEndian<quint16>(file.constData() + page + 3);
}

/// Zeros the page that holds the text from two bytes into the text on, which cuts its row short.
void zeroPageWithin(QByteArray& file, const QByteArray& text)
{
    zeroPageFrom(file, text, file.lastIndexOf(text) + 2 - pageOf(file, text));
}

void zeroWithin(QByteArray& file, const QByteArray& text)
{
    file.replace(file.lastIndexOf(text) + 2, text.size() - 2, QByteArray(text.size() - 2, '\0'));
}

/// Every row of the table as SQLite holds it, with the kind of each value, by its number.
std::map<std::int64_t, QString> rowsOf(Store& db, const QString& table)
{
    QStringList values;
    for (const QString& column : db.query<QString>("SELECT name FROM pragma_table_info(?)", table))
        values << "quote(" + column + ")";
    struct Row {
        std::int64_t rowid;
        QString values;
    };
    std::map<std::int64_t, QString> rows;
    for (const Row& row :
         db.query<Row>(("SELECT rowid, " + values.join(" || ',' || ") + " FROM " + table).toStdString()))
        rows[row.rowid] = row.values;
    return rows;
}

/// The rows with a text that holds a zero byte, which quote() would not show.
int rowsWithZeroBytes(Store& db, const QString& table)
{
    QStringList holding;
    for (const QString& column : db.query<QString>("SELECT name FROM pragma_table_info(?)", table))
        holding << QString("instr(CAST(%1 AS BLOB), x'00') > 0").arg(column);
    return db.value<int>(("SELECT count(*) FROM " + table + " WHERE " + holding.join(" OR ")).toStdString());
}

using Tables = std::map<QString, std::map<std::int64_t, QString>>;

Tables tablesOf(Store& db)
{
    Tables tables;
    for (const QString& table : db.query<QString>("SELECT name FROM sqlite_master WHERE type = 'table'"))
        tables[table] = rowsOf(db, table);
    return tables;
}

struct Damage {
    const char* name;
    const char* file;
    std::function<void(Store&)> beforehand; ///< stands for what rubbish reads as, where SQLite would not notice it
    std::function<void(QByteArray&)> harm;
    const char* lost; ///< the tables named to the user
    std::vector<int> lostInvoices;
    std::vector<int> controlled;
};

void PrintTo(const Damage& damage, std::ostream* stream)
{
    *stream << damage.name;
}

class Salvage : public testing::TestWithParam<Damage> {
protected:
    Salvage()
    {
        Workstation user(installation, Edition::HeadOffice);
        user.db().transaction([&] {
            int id = 0;
            for (int lopenr = 1; lopenr <= invoices; ++lopenr) {
                if (lopenr % invoicesEach == 1)
                    id = addSettlement(user.goApp);
                addInvoice(user.goApp, id, invoiceNumbered(lopenr));
            }
            user.db().execute("UPDATE oppgjoer SET kontrollert = 1");
        });
    }

    /// With every kind of value that the program writes, an empty text, no date and a negative amount among them.
    static Regning invoiceNumbered(int lopenr)
    {
        Regning invoice = validInvoice(lopenr);
        invoice.fornavn = QString("NR%1.").arg(lopenr);
        if (lopenr % 2 == 0) {
            invoice.etternavn = lopenr % 4 == 0 ? "Æsøy Åberg" : "";
            invoice.leveringsdato = QDate();
            invoice.sumrefusjon = Amount::fromHundredths(-lopenr);
        }
        return invoice;
    }

    void damage(const Damage& how)
    {
        file = QString("data/") + how.file;
        if (how.beforehand) {
            Store db(installation.path(file), Store::Access::ReadWrite);
            how.beforehand(db);
        }
        {
            Store db(installation.path(file), Store::Access::ReadOnly);
            before = tablesOf(db);
        }
        QByteArray bytes = installation.read(file);
        how.harm(bytes);
        writeInPlace(installation, file, bytes);
    }

    /// Starts the program and agrees to the repair.
    void start()
    {
        ui.answers = {true};
        goApp.emplace(Edition::HeadOffice, ui, testEnvironment()).Init(installation.iniPath());
    }

    Store& db() { return goApp->db(); }

    Installation installation;
    ScriptedUi ui;
    std::optional<TAMBUApp> goApp;
    QString file;
    Tables before;

private:
    WorkingDirectory m_forTheErrorLog{installation.path()};
};

TEST_P(Salvage, KeepsOnlyRowsThatTheProgramWrote)
{
    const Damage& how = GetParam();
    damage(how);
    ASSERT_NO_FATAL_FAILURE(start());
    const QStringList shown = ui.takeShown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_THAT(shown[1].toStdString(),
                testing::HasSubstr(
                    QString("\nOBS: Rader som ikke kunne leses, er gått tapt i: %1.").arg(how.lost).toStdString()));
    EXPECT_EQ(tablesLoggedAsIncomplete(installation), QString(how.lost).split(", "));

    std::unique_ptr<Store> repaired;
    Store* salvaged = &db();
    if (QString(how.file) != "TAMBU.db") {
        repaired = std::make_unique<Store>(installation.path(file), Store::Access::ReadOnly);
        salvaged = repaired.get();
    }
    EXPECT_EQ(salvaged->value<QString>("PRAGMA integrity_check"), "ok");
    // A start adds rows of its own, and the repair marks settlements for a new control, which is looked at below.
    for (const auto& [table, rows] : tablesOf(*salvaged)) {
        SCOPED_TRACE(table.toStdString());
        if (table == "oppgjoer")
            continue;
        if (QString(how.lost).split(", ").contains(table))
            EXPECT_LT(rows.size(), before[table].size());
        else
            EXPECT_GE(rows.size(), before[table].size());
        EXPECT_GE(rows.empty() ? 1 : rows.begin()->first, 1);
        EXPECT_EQ(rowsWithZeroBytes(*salvaged, table), 0);
        for (const auto& [rowid, values] : rows) {
            if (before[table].contains(rowid)) {
                EXPECT_EQ(values, before[table][rowid]) << "row " << rowid;
            }
        }
    }
    // Far from the damage: an empty text, no date and a negative amount; letters beyond ASCII; neither.
    for (const int lopenr : {2, 4, 3})
        EXPECT_EQ(db().value<int>("SELECT count(*) FROM regning WHERE lopenr = ?", lopenr), 1) << lopenr;
    for (const int lopenr : how.lostInvoices)
        EXPECT_EQ(db().value<int>("SELECT count(*) FROM regning WHERE lopenr = ?", lopenr), 0) << lopenr;
    EXPECT_THAT(db().query<int>("SELECT oppgjoerid FROM oppgjoer WHERE kontrollert"), ElementsAreArray(how.controlled));
}

INSTANTIATE_TEST_SUITE_P(
    OfDamage, Salvage,
    testing::Values(Damage{"PartOfALeafZeroed",
                           "TAMBU.db",
                           {},
                           [](QByteArray& bytes) {
                               zeroPageFrom(bytes, "NR150.", 200);
                               lengthen(bytes);
                           },
                           "regning",
                           {150},
                           {2, 3, 4}},
                    Damage{"LeafZeroedFromWithinARow",
                           "TAMBU.db",
                           {},
                           [](QByteArray& bytes) {
                               zeroPageWithin(bytes, "NR650.");
                               lengthen(bytes);
                           },
                           "regning",
                           {650},
                           {1, 2, 4}},
                    Damage{"ZeroBytesInATextOfAReadablePage",
                           "TAMBU.db",
                           {},
                           [](QByteArray& bytes) {
                               zeroWithin(bytes, "NR600.");
                               spoilPageOf(bytes, "NR900.");
                               lengthen(bytes);
                           },
                           "regning",
                           {600, 900},
                           {1, 2}},
                    Damage{"ValuesOfAKindThatTheirFieldsNeverHold",
                           "TAMBU.db",
                           [](Store& db) {
                               db.execute("UPDATE regning SET etternavn = CAST('NAVN' AS BLOB) WHERE lopenr = 300");
                               db.execute("UPDATE regning SET sumrefusjon = 12.5 WHERE lopenr = 350");
                               db.execute("UPDATE regning SET alder = 'ALDER' WHERE lopenr = 400");
                               db.execute("UPDATE regning SET leveringsdato = x'3230' WHERE lopenr = 450");
                           },
                           [](QByteArray& bytes) {
                               spoilPageOf(bytes, "NR900.");
                               lengthen(bytes);
                           },
                           "regning",
                           {300, 350, 400, 450, 900},
                           {1, 3}},
                    Damage{"PartOfALeafOfAFreeTableZeroed",
                           "trkontor.db",
                           {},
                           [](QByteArray& bytes) {
                               zeroPageFrom(bytes, "Oslo", 200);
                               lengthen(bytes);
                           },
                           "trkontor",
                           {},
                           {1, 2, 3, 4}}),
    [](const testing::TestParamInfo<Damage>& damage) { return damage.param.name; });

} // namespace
} // namespace tambu::test
