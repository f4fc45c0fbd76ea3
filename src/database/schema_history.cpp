/*
 * Brings an older database up to the current schema by replaying numbered steps on it. An upgrade
 * attaches the files of the free tables if the stored version is older than their split, then runs
 * the outstanding steps, reshapes the container's tables and writes the new version number in one
 * transaction. The steps build their SQL through small helpers that pass it to a common execute
 * method, where a cancel can break in. A failure or cancel before the commit undoes the steps and
 * removes the files that the upgrade had made.
 */
#include "database/schema_history.h"

#include "database/rows.h"
#include "database/schema.h"
#include "platform/files.h"

#include <QScopeGuard>

namespace tambu {
namespace {

using Names = std::initializer_list<std::string>;

/// The version that gave `poststed` and `trkontor` files of their own.
constexpr int freeTablesVersion = 17;
/// The version that split an invoice into lines.
constexpr int invoiceLinesVersion = 21;

// The name does triple duty: it is the table's name, its key in the schema list and the name its
// own file is attached under, which gives targets such as `trkontor.trkontor`.
struct FreeTable {
    const char* name;
    const char* shippedFile; ///< a newer list, which may lie beside the database
};

constexpr std::array<FreeTable, 2> freeTables = {{{"poststed", "tmp0Post.db"}, {"trkontor", "tmp0trko.db"}}};

/// What the shipped file is attached as.
std::string shippedName(const FreeTable& table)
{
    return std::string("shipped_") + table.name;
}

std::string quotedName(const QString& name)
{
    // Doubles inner quotes, so that a"b becomes "a""b". Stored tables can bring field names of
    // their own, which need not be plain words.
    return '"' + QString(name).replace(u'"', "\"\"").toStdString() + '"';
}

/// One upgrade. It has a connection of its own, with the files of the free tables attached for writing, so that one
/// commit covers them too.
class Upgrade {
public:
    Upgrade(const QString& dataDirectory, int storedVersion, const std::function<void()>& mayCancel)
        : m_directory(dataDirectory)
        , m_storedVersion(storedVersion)
        , m_mayCancel(mayCancel)
        , m_db(joinPath(dataDirectory, containerFileName), Store::Access::ReadWrite)
    {
    }

    void run();

private:
    void runStep(int version);
    void addCountry(const std::string& code);
    void addNewMemberStates();
    void setTablesFree();
    void splitOffInvoiceLines();
    void sumCoPayments();
    void addMunicipality(const char* kommunenr, const char* kommunenavn);

    template <Storable Type>
    void NyttFelt(const std::string& table, Names fields)
    {
        // SQLite adds one field per statement and refuses a field that is already there. A step
        // can therefore not be repeated, which is why the version number has to be committed
        // together with the steps.
        for (const std::string& field : fields)
            execute("ALTER TABLE " + table + " ADD COLUMN " + field + ' ' + columnType<Type>());
    }

    /// Amounts and hours are held in hundredths whatever their width, so the field only has to be there.
    void EndreFelt(const std::string& table, const std::string& field)
    {
        // LIMIT 0 fetches no row, but the statement still fails if the table or the field is
        // missing.
        execute("SELECT " + field + " FROM " + table + " LIMIT 0");
    }

    void EndreFeltNavn(const std::string& table, const std::string& oldName, const std::string& newName)
    {
        execute("ALTER TABLE " + table + " RENAME COLUMN " + oldName + " TO " + newName);
    }

    void SlettFelt(const std::string& table, const std::string& field)
    {
        execute("ALTER TABLE " + table + " DROP COLUMN " + field);
    }

    void execute(const Sql& sql)
    {
        // A throw here leaves the transaction, so the statements before it are undone too. Index
        // creation and inserted rows go straight to the store and are not preceded by this call.
        m_mayCancel();
        m_db.execute(sql);
    }

    void attachFreeTables();
    void bringIntoShape(const TableDefinition& table);
    void copyTable(const std::string& fromFile, const QString& fromName, const std::string& toFile,
                   const TableDefinition& table);
    std::vector<QString> columnsOf(const std::string& file, const QString& table);
    bool containerHas(const char* table) { return !columnsOf("main", table).empty(); }
    bool isShipped(const FreeTable& table) const { return fileExists(joinPath(m_directory, table.shippedFile)); }

    QString m_directory;
    int m_storedVersion;
    const std::function<void()>& m_mayCancel;
    Store m_db;
    // Files that did not exist before this upgrade; a failed run may delete these and no others.
    QStringList m_newFiles;
};

void Upgrade::run()
{
    // Set up before the files are attached, so that a failure halfway through attaching is cleaned
    // up as well.
    auto removeNewFiles = qScopeGuard([this] { std::ranges::for_each(std::as_const(m_newFiles), removeFile); });
    // Has to come before the transaction, since SQLite does not attach files inside one.
    if (m_storedVersion < freeTablesVersion)
        attachFreeTables();
    m_db.transaction([this] {
        // A stored version of 24 runs steps 25, 26 and 27; a negative one counts as 0 and starts
        // at step 1.
        for (int version = std::max(m_storedVersion, 0) + 1; version <= schemaVersion; ++version)
            runStep(version);
        for (const TableDefinition& table : schemaTables()) {
            // The free tables got their final shape when they were copied, and from version 17 on
            // they are not attached here at all.
            if (!table.isFree)
                bringIntoShape(table);
        }
        execute("UPDATE oppsett SET dbversjon = " + std::to_string(schemaVersion));
    });
    removeNewFiles.dismiss();

    // The shipped lists go after the commit, because an upgrade that was rolled back needs them
    // again.
    if (m_storedVersion < freeTablesVersion) {
        for (const FreeTable& table : freeTables)
            removeFile(joinPath(m_directory, table.shippedFile));
    }
}

// The names are spelt out, not taken from today's tables of countries and booking codes: history does not change.
void Upgrade::runStep(int version)
{
    // The order matters, as later steps lean on earlier ones: step 21 moves `fastpris`, which step
    // 5 added, and `underleverandor`, which step 1 renamed.
    switch (version) {
    case 1:
        return EndreFeltNavn("regning", "underlevererandor", "underleverandor");
    case 2:
        return NyttFelt<QDate>("avdeling", {"fradato", "tildato"});
    case 3:
        NyttFelt<QString>("oppgjoer", {"akseptsign_a", "akseptsign_gr"});
        return EndreFeltNavn("oppgjoer", "akseptsign_is", "akseptsign_i");
    case 4:
        EndreFelt("regning", "timepris1");
        return EndreFelt("regning", "timepris2");
    case 5:
        NyttFelt<Amount>("regning", {"fastpris"});
        return EndreFelt("regning", "arbeidstimer1");
    case 6:
        return NyttFelt<QString>("oppsett", {"tknr", "tknavn", "tktelefon"});
    case 7:
        return addCountry("ch");
    case 8:
        return EndreFelt("regning", "arbeidstimer2");
    case 9:
        EndreFeltNavn("regning", "bestillingsdatolege", "opprtkdato");
        return EndreFeltNavn("regning", "typebestilling", "typesoknad");
    case 10:
        return NyttFelt<int>("oppsett", {"ftpmeldnr"});
    case 11:
        return NyttFelt<Amount>("oppgjoer", {"sumkredd1", "sumkredd2"});
    case 12:
        return NyttFelt<Amount>("oppgjoer",
                                {"faktdel2op", "faktdel2of", "faktdel2sk", "faktdel2as", "faktdel2os", "faktdel2af"});
    case 13:
        return NyttFelt<bool>("kredit", {"ugyldig"});
    case 14:
        return NyttFelt<QString>("oppgjoer", {"kommpart"});
    case 15:
        return addNewMemberStates();
    case 16:
        addMunicipality("1160", "VINDAFJORD");
        return addMunicipality("1576", "AURE");
    case freeTablesVersion:
        return setTablesFree();
    case 18:
        NyttFelt<QDate>("oppgjoer", {"fristutfra"});
        return NyttFelt<bool>("oppsett", {"huxinit"});
    case 19:
        return addMunicipality("1505", "KRISTIANSUND");
    case invoiceLinesVersion:
        return splitOffInvoiceLines();
    case 22:
        return addMunicipality("1756", "INDERØY");
    case 23:
        return sumCoPayments();
    case 24:
        return addMunicipality("1903", "HARSTAD");
    case 25:
        return NyttFelt<bool>("regning", {"samlekred"});
    case 26:
        return NyttFelt<Amount>("oppgjoer",
                                {"sumdel1a", "sumdel2a", "egenandelbetaltdel1a", "fakturaopa", "fakturaofa",
                                 "fakturaska", "fakturaosa", "faktdel2opa", "faktdel2ofa", "faktdel2ska",
                                 "faktdel2osa"});
    case 27:
        return NyttFelt<Amount>("oppgjoer", {"sumkredd1a", "sumkredd2a"});
    default: // version 20 changed nothing
        return;
    }
}

void Upgrade::addCountry(const std::string& code)
{
    NyttFelt<Amount>("oppgjoer", {"sum_" + code});
    NyttFelt<QString>("oppgjoer", {"akseptsign_" + code});
    NyttFelt<QDate>("oppgjoer", {"akseptdato_" + code});
    NyttFelt<bool>("oppgjoer", {"aksept_" + code});
}

void Upgrade::addNewMemberStates()
{
    NyttFelt<Amount>("oppgjoer", {"sum_aus"});
    NyttFelt<bool>("oppgjoer", {"irladel1"});
    for (const std::string code : {"cy", "cz", "est", "lt", "lv", "m", "pl", "sk", "slo"}) {
        addCountry(code);
        // Settlements with part 1 approved count as approved for the new country too, with the
        // same date. The signature field stays empty.
        execute("UPDATE oppgjoer SET aksept_" + code + " = 1, akseptdato_" + code + " = akseptdato_del1"
                + " WHERE aksept_del1");
    }
}

void Upgrade::addMunicipality(const char* kommunenr, const char* kommunenavn)
{
    // A number that is already there keeps its stored name, and no duplicate is added.
    if (!m_db.value<bool>("SELECT 1 FROM kommune WHERE kommunenr = ?", kommunenr))
        m_db.insert(Kommune{kommunenr, kommunenavn});
}

void Upgrade::attachFreeTables()
{
    for (const FreeTable& table : freeTables) {
        // These conditions must match those in setTablesFree, which writes to the file attached
        // here. With neither a shipped list nor a table in the container, both pass the table
        // over.
        if (isShipped(table))
            m_db.attach(joinPath(m_directory, table.shippedFile), shippedName(table), Store::Access::ReadOnly);
        else if (!containerHas(table.name))
            continue;
        const QString path = joinPath(m_directory, schemaTable(table.name).fileName());
        if (!fileExists(path))
            m_newFiles << path;
        m_db.attach(path, table.name, Store::Access::Create);
    }
}

void Upgrade::setTablesFree()
{
    for (const FreeTable& table : freeTables) {
        if (isShipped(table)) {
            // A shipped table may be named after its file as well as after what it replaces.
            const std::string file = shippedName(table);
            // The table inside tmp0Post.db may be called `poststed` or, after its file,
            // `tmp0Post`. The shipped list wins over the container's own table.
            const bool hasFinalName = !columnsOf(file, table.name).empty();
            const QString name = hasFinalName ? QString(table.name) : QString(table.shippedFile).section(u'.', 0, 0);
            copyTable(file, name, table.name, schemaTable(table.name));
        } else if (containerHas(table.name)) {
            copyTable("main", table.name, table.name, schemaTable(table.name));
        } else {
            continue;
        }
        // SQLite looks in the main file before attached ones, so an old table left there would
        // hide the new one from unqualified names.
        execute(std::string("DROP TABLE IF EXISTS main.") + table.name);
        // SQLite wants the file's name before the index, not before the table: CREATE INDEX
        // trkontor.trkontor_tknr ON trkontor (tknr).
        for (const std::string& index : schemaTable(table.name).indexes)
            execute(std::string("CREATE INDEX ") + table.name + '.' + index);
    }
}

void Upgrade::splitOffInvoiceLines()
{
    // Serves both sides of the INSERT and the removal afterwards, so that a field cannot be
    // dropped without having been copied.
    const Names lineFields = {"artikkelnr",      "iso9999",          "materialkost",     "fastpris",
                              "underleverandor", "arbeidstimer1",    "timepris1",        "arbeidstimer2",
                              "timepris2",       "faststonadsbelop", "egenbetalingtype", "egenbetaling"};
    std::string copied = "oppgjoerid, lopenr";
    for (const std::string& field : lineFields)
        copied += ", " + field;

    NyttFelt<Amount>("regning", {"sumegenbet"});
    if (!containerHas(Varelinj::table))
        createTable(m_db, schemaTable(Varelinj::table));
    execute("UPDATE regning SET sumegenbet = egenbetaling");
    // Every old invoice becomes one line with number 1 and quantity 1. An invoice with a
    // `sumrefusjon` of 500 gets a single line with a `sumvarelin` of 500.
    execute("INSERT INTO varelinj (linjenr, antall, sumvarelin, " + copied + ") SELECT 1, 1, sumrefusjon, " + copied
            + " FROM regning ORDER BY rowid");
    // Must come last, since both statements above still read these fields.
    for (const std::string& field : lineFields)
        SlettFelt("regning", field);
}

/// Invoices that were split into lines by this same upgrade have their sum already.
void Upgrade::sumCoPayments()
{
    if (m_storedVersion < invoiceLinesVersion)
        return;
    // The sum below looks up the lines of one invoice at a time, which this index spares a full
    // scan.
    createIndexes(m_db, schemaTable(Varelinj::table));
    // Lines of 100 and 50 give 150, and an invoice without lines gives 0. The limit is an id, so
    // later ids are included whatever their own date. If no settlement was sent from 2012 on, the
    // minimum is null and no invoice changes.
    execute("UPDATE regning SET sumegenbet = (SELECT coalesce(sum(egenbetaling), 0) FROM varelinj"
            "  WHERE varelinj.oppgjoerid = regning.oppgjoerid AND varelinj.lopenr = regning.lopenr)"
            " WHERE oppgjoerid >= (SELECT min(oppgjoerid) FROM oppgjoer WHERE senddato >= '2012-01-01')");
}

/// The steps add their fields at the end. This gives the table the order and the indexes of a new database.
void Upgrade::bringIntoShape(const TableDefinition& table)
{
    const std::string& name = table.sql.name;
    const auto isSame = [](const QString& stored, const ColumnDefinition& column) {
        return stored.toStdString() == column.name;
    };
    // Names, their case and their order must all agree; otherwise the table is rebuilt.
    if (!std::ranges::equal(columnsOf("main", QString::fromStdString(name)), table.sql.columns, isSame)) {
        // The old indexes follow the renamed table and vanish when it is dropped, which frees
        // their names for createIndexes.
        execute("ALTER TABLE " + name + " RENAME TO outdated");
        copyTable("main", "outdated", "main", table);
        execute("DROP TABLE main.outdated");
    }
    createIndexes(m_db, table);
}

/// Makes the table anew in an attached file, with the rows of another. A field that is not ours comes along.
void Upgrade::copyTable(const std::string& fromFile, const QString& fromName, const std::string& toFile,
                        const TableDefinition& table)
{
    const std::string target = toFile + '.' + table.sql.name;
    execute("DROP TABLE IF EXISTS " + target);
    // Takes the declared statement from its first " (" on and puts the target's name in front, so
    // the new table has the declared fields in the declared order.
    execute("CREATE TABLE " + target + table.sql.create.substr(table.sql.create.find(" (")));

    std::string fields;
    for (const QString& column : columnsOf(fromFile, fromName)) {
        // Case is ignored, so a field spelt differently still lands in ours. Declared fields that
        // the source lacks are left out of the INSERT.
        const auto isThis = [&](const ColumnDefinition& ours) { return ours.name == column.toLower().toStdString(); };
        if (std::ranges::none_of(table.sql.columns, isThis))
            execute("ALTER TABLE " + target + " ADD COLUMN " + quotedName(column));
        fields += (fields.empty() ? "" : ", ") + quotedName(column);
    }
    // A missing source table shows up as one without fields.
    if (fields.empty())
        throw Failure(errorNumber::fileMissing, "Tabellen finnes ikke", fromName);
    execute("INSERT INTO " + target + " (" + fields + ") SELECT " + fields + " FROM " + fromFile + '.'
            + quotedName(fromName) + " ORDER BY rowid");
}

std::vector<QString> Upgrade::columnsOf(const std::string& file, const QString& table)
{
    // `file` is the name a file is attached under, or "main", not a path. A table that does not
    // exist gives an empty list, which containerHas relies on.
    return m_db.query<QString>("SELECT name FROM pragma_table_info(?, ?) ORDER BY cid", table, file.c_str());
}

} // namespace

void JusterDb(const QString& dataDirectory, int storedVersion, const std::function<void()>& mayCancel)
{
    Upgrade(dataDirectory, storedVersion, mayCancel).run();
}

} // namespace tambu
