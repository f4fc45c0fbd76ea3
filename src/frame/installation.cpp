/*
 * Sets up a new installation, or replaces reference tables in one that already has its container
 * file. The CSV files are read and parsed completely before either path touches the disk, so a bad
 * row stops the work early. What is created on the way is recorded in a NewFiles object, which
 * deletes it again unless keep() is reached. For that reason keep() is the last step of both
 * paths.
 */
#include "frame/installation.h"

#include "frame/record_locks.h"
#include "frame/reference_csv.h"
#include "frame/rows.h"
#include "frame/schema.h"
#include "frame/system.h"
#include "platform/files.h"

#include <QDir>
#include <QScopeGuard>

// Naming the resource keeps the linker from leaving it out of the static library. The macro works only outside
// namespaces.
static void linkStarterTables()
{
    Q_INIT_RESOURCE(starter_tables);
}

namespace tambu {
namespace {

constexpr std::array directories = {"inn", "innbu", "innfeil", "ut", "utok", "data", "backup", "restore", "brukere"};
constexpr qint64 maxCsvSize = 256 << 20;
constexpr std::chrono::seconds lockWait(4);

/// A reference table that has been read and found sound.
struct ReferenceTable {
    // Held by reference, so the definition must outlive this object.
    const TableDefinition& definition;
    // Holds the parsed rows itself. It deletes before it inserts, so the caller must run it inside
    // a transaction, or a failure between the two would leave the table empty.
    std::function<void(Store&)> replaceRows;
};

/// Nothing when the directory has no such file.
std::optional<QByteArray> readCsv(const QString& directory, const QString& name)
{
    // An empty directory name selects the CSV files built into the program.
    if (directory.isEmpty()) {
        linkStarterTables();
        QFile builtIn(":/data/" + name);
        return builtIn.open(QIODevice::ReadOnly) ? std::optional(builtIn.readAll()) : std::nullopt;
    }
    const QString path = joinPath(directory, name);
    auto bytes = readFile(path, maxCsvSize);
    // A missing file is allowed and just leaves its table out. One that exists but cannot be read
    // must be an error, or the table would be skipped without a word.
    if (!bytes && fileExists(path))
        throw Failure(errorNumber::accessDenied, "Kan ikke lese filen " + path);
    return bytes;
}

template <TableRow Row>
void addIfGiven(std::vector<ReferenceTable>& tables, const QString& directory)
{
    const QString name = QString(Row::table) + ".csv";
    const auto bytes = readCsv(directory, name);
    if (!bytes)
        return;
    try {
        // The rows are parsed here, while the capture is set up, and not when the function is
        // called later. A CsvError is therefore raised inside this try block, before anything is
        // written.
        auto replaceRows = [rows = rowsFromCsv<Row>(*bytes)](Store& db) {
            db.execute(std::string("DELETE FROM ") + Row::table);
            db.insertAll(rows);
        };
        tables.push_back({schemaTable(Row::table), std::move(replaceRows)});
    } catch (const CsvError& error) {
        throw Failure(errorNumber::unknown,
                      QString("%1, linje %2: %3").arg(name, QString::number(error.line()), error.what()));
    }
}

std::vector<ReferenceTable> readReferenceTables(const QString& directory)
{
    std::vector<ReferenceTable> tables;
    addIfGiven<Kommune>(tables, directory);
    addIfGiven<Poststed>(tables, directory);
    addIfGiven<Trkontor>(tables, directory);
    addIfGiven<Icd10>(tables, directory);
    addIfGiven<Produkt>(tables, directory);
    return tables;
}

/// The files and directories that an installation has made so far. They go with this object, unless they are kept.
class NewFiles {
public:
    NewFiles() = default;
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;

    // Newest first means that the contents of a directory go before the directory itself. rmdir()
    // fails on a file, which is then removed as one; it also fails on a directory that holds
    // anything else, and that directory stays.
    ~NewFiles()
    {
        for (const QString& path : std::as_const(m_newestFirst)) {
            if (!QDir().rmdir(path))
                QFile::remove(path);
        }
    }

    void makeDirectory(const QString& path)
    {
        if (isDirectory(path))
            return;
        // Recurses up to the first directory that exists. If only /a is there, /a/b/inn records
        // /a/b and then /a/b/inn, so the rollback meets the inner one first.
        makeDirectory(QFileInfo(path).path());
        if (!QDir().mkdir(path))
            throw Failure(errorNumber::accessDenied, "Kan ikke opprette katalogen " + path);
        m_newestFirst.prepend(path);
    }

    void writeUnlessPresent(const QString& path, const QByteArray& bytes)
    {
        // A file that was already there is neither changed nor recorded, so a rollback cannot
        // delete it.
        if (fileExists(path))
            return;
        if (!saveFile(path, bytes))
            throw Failure(errorNumber::writeFailed, "Kan ikke skrive til filen " + path);
        m_newestFirst.prepend(path);
    }

    /// The file gets its name only when it is complete.
    void makeDatabase(const QString& path, const std::function<void(Store&)>& fill)
    {
        const QString draft = path + ".ny";
        // Covers a failure in `fill` as well as in the renaming. After a successful renaming
        // nothing is left under the draft's name.
        const auto removeDraft = qScopeGuard([&] { removeFile(draft); });
        // A draft may remain from a run that was cut off; the new one must start empty.
        removeFile(draft);
        {
            // The inner block ends the life of the Store before its file is renamed.
            Store db(draft, Store::Access::Create);
            db.transaction([&] { fill(db); });
        }
        if (!renameFile(draft, path))
            throw Failure(errorNumber::writeFailed, "Kan ikke skrive til filen " + path);
        m_newestFirst.prepend(path);
    }

    void keep() { m_newestFirst.clear(); }

private:
    QStringList m_newestFirst;
};

// Free tables have a database file each, outside the container. Existing files are left as they
// are.
void makeMissingFreeTables(NewFiles& made, const QString& dataDirectory)
{
    for (const TableDefinition& table : schemaTables()) {
        const QString path = joinPath(dataDirectory, table.fileName());
        if (table.isFree && !fileExists(path))
            made.makeDatabase(path, [&](Store& db) { createTable(db, table); });
    }
}

void createContainer(Store& db)
{
    for (const TableDefinition& table : schemaTables()) {
        if (!table.isFree)
            createTable(db, table);
    }
    // The single settings row. Its dbversjon is what replaceReferenceTables() later compares with
    // schemaVersion.
    db.insert(Oppsett{.dbversjon = schemaVersion, .ediformatnr = 3, .faktauto = 1, .autougyldig = true});
}

void installAfresh(const QString& base, const std::vector<ReferenceTable>& tables)
{
    // Declared before any work, so that an exception from any later step undoes the earlier ones.
    NewFiles made;
    for (const char* directory : directories)
        made.makeDirectory(joinPath(base, directory));
    const QString data = joinPath(base, "data");
    made.writeUnlessPresent(joinPath(base, gcSystem + ".ini"), "kataloghoved=" + base.toUtf8() + '\n');
    made.writeUnlessPresent(joinPath(data, lockFileName), {});
    makeMissingFreeTables(made, data);
    // Free tables can be filled only now that makeMissingFreeTables() has made their files; the
    // others are filled while the container is being made.
    for (const ReferenceTable& table : tables) {
        if (table.definition.isFree) {
            Store db(joinPath(data, table.definition.fileName()), Store::Access::ReadWrite);
            db.transaction([&] { table.replaceRows(db); });
        }
    }
    // The container comes last: until it is there, no program starts, and the installer can be run again.
    made.makeDatabase(joinPath(data, containerFileName), [&](Store& db) {
        createContainer(db);
        for (const ReferenceTable& table : tables) {
            if (!table.definition.isFree)
                table.replaceRows(db);
        }
    });
    made.keep();
}

void replaceReferenceTables(const QString& dataDirectory, const std::vector<ReferenceTable>& tables)
{
    // Must be declared before `db`: the turnstile handed to the store points at the lock file
    // inside this object, so this object has to be destroyed last.
    RecordLocks locks(joinPath(dataDirectory, lockFileName), lockWait);
    if (!locks.openShared())
        throw Failure(errorNumber::fileInUse, "Databasen er i bruk av en annen bruker");
    Store db(joinPath(dataDirectory, containerFileName), Store::Access::ReadWrite, lockWait);
    db.takeTurnsAt(locks.turnstile());
    // The rows are laid out for the present schema, so an older database is refused before any
    // table is touched.
    if (db.value<int>("SELECT dbversjon FROM oppsett") < schemaVersion)
        throw Failure(errorNumber::unknown, "Databasen må oppgraderes først. Start programmet én gang.");

    NewFiles made;
    makeMissingFreeTables(made, dataDirectory);
    for (const ReferenceTable& table : tables) {
        const TableDefinition& definition = table.definition;
        // Attached to the same connection, so that the one transaction below spans the container
        // and the free tables.
        if (definition.isFree)
            db.attach(joinPath(dataDirectory, definition.fileName()), definition.sql.name, Store::Access::ReadWrite);
    }
    db.transaction([&] {
        for (const ReferenceTable& table : tables)
            table.replaceRows(db);
    });
    made.keep();
}

} // namespace

void install(const QString& base, const QString& referenceDirectory)
{
    if (!referenceDirectory.isEmpty() && !isDirectory(referenceDirectory))
        throw Failure(errorNumber::fileMissing, "Katalogen finnes ikke: " + referenceDirectory);
    const QString root = QDir::cleanPath(resolvePath(base));
    const QString data = joinPath(root, "data");
    // The container decides which path is taken. When it exists and no directory was given,
    // nothing is done at all.
    if (!fileExists(joinPath(data, containerFileName)))
        installAfresh(root, readReferenceTables(referenceDirectory));
    else if (!referenceDirectory.isEmpty()) // the starter tables must never displace the agency's lists
        replaceReferenceTables(data, readReferenceTables(referenceDirectory));
}

} // namespace tambu
