/*
 * Makes new databases and loads the reference tables into new and existing ones. install parses
 * all the CSV data before it writes anything, and then sorts the sites by whether their container
 * file exists. Fresh sites are built first, and existing ones get their rows replaced last, in
 * nested transactions. One NewFiles object records what has been created and removes it again if a
 * step throws before keep is called.
 */
#include "database/installation.h"

#include "database/record_locks.h"
#include "database/reference_csv.h"
#include "database/rows.h"
#include "database/schema.h"
#include "platform/files.h"

#include <QDir>
#include <QScopeGuard>

#include <span>

// Naming the resource keeps the linker from leaving it out of the static library. The macro works only outside
// namespaces.
static void linkStarterTables()
{
    Q_INIT_RESOURCE(starter_tables);
}

namespace tambu {
namespace {

// 256 × 1,048,576 = 268,435,456 bytes.
constexpr qint64 maxCsvSize = 256 << 20;
constexpr std::chrono::seconds lockWait(4);

/// A reference table that has been read and found sound.
struct ReferenceTable {
    const TableDefinition& definition;
    LoadedTable loaded;
    // Owns the parsed rows and leaves them unchanged, so it can fill one database after another
    // without reading the CSV again. Copying the struct copies the rows too.
    std::function<void(Store&)> replaceRows;
};

using ReferenceTables = std::vector<ReferenceTable>;

/// Nothing when the directory has no such file.
std::optional<QByteArray> readGivenFile(const QString& directory, const QString& name)
{
    if (directory.isEmpty())
        return std::nullopt;
    const QString path = joinPath(directory, name);
    auto bytes = readFile(path, maxCsvSize);
    // Only a file that is absent may give way to the starter table. One that is there but cannot
    // be read stops the installation, or the user would get starter rows without knowing it.
    if (!bytes && fileExists(path))
        throw Failure(errorNumber::accessDenied, "Kan ikke lese filen " + path);
    return bytes;
}

QByteArray readStarterFile(const QString& name)
{
    linkStarterTables();
    QFile builtIn(":/data/" + name);
    return builtIn.open(QIODevice::ReadOnly) ? builtIn.readAll() : QByteArray();
}

template <TableRow Row>
ReferenceTable readReferenceTable(const QString& directory)
{
    const QString name = QString(Row::table) + ".csv";
    const std::optional<QByteArray> given = readGivenFile(directory, name);
    try {
        std::vector<Row> rows = rowsFromCsv<Row>(given ? *given : readStarterFile(name));
        // The rows are counted here because the next statement moves them out of the vector.
        const LoadedTable loaded{Row::table, std::ssize(rows), !given};
        auto replaceRows = [rows = std::move(rows)](Store& db) {
            // Must run inside a transaction: if the insert failed after this delete, the table
            // would be left empty. The callers here all open one.
            db.execute(std::string("DELETE FROM ") + Row::table);
            db.insertAll(rows);
        };
        return {schemaTable(Row::table), loaded, std::move(replaceRows)};
    } catch (const CsvError& error) {
        throw Failure(errorNumber::unknown,
                      QString("%1, linje %2: %3").arg(name, QString::number(error.line()), error.what()));
    }
}

/// All five: those that the directory has, and the starter table for the rest.
ReferenceTables readReferenceTables(const QString& directory)
{
    // An empty name means starter tables only, but a directory that was named has to exist.
    if (!directory.isEmpty() && !isDirectory(directory))
        throw Failure(errorNumber::fileMissing, "Katalogen finnes ikke: " + directory);
    return {readReferenceTable<Kommune>(directory), readReferenceTable<Poststed>(directory),
            readReferenceTable<Trkontor>(directory), readReferenceTable<Icd10>(directory),
            readReferenceTable<Produkt>(directory)};
}

// Leaves out the starter tables, so an existing database keeps its own rows where no CSV was
// given. A named directory with none of the files is an error even when all sites are fresh, since
// install calls this before it looks at them.
ReferenceTables givenOnes(const ReferenceTables& tables, const QString& directory)
{
    ReferenceTables given;
    QStringList missing;
    for (const ReferenceTable& table : tables) {
        if (table.loaded.isStarter)
            missing << table.loaded.name + ".csv";
        else
            given.push_back(table);
    }
    if (given.empty() && !directory.isEmpty())
        throw Failure(errorNumber::fileMissing,
                      "Katalogen " + directory + " har ingen av filene " + missing.join(", "));
    return given;
}

/// The files and directories that an installation has made so far. They go with this object, unless they are kept.
class NewFiles {
public:
    NewFiles() = default;
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;

    ~NewFiles()
    {
        // Newest first, so that what was made inside a directory goes before the directory itself.
        // rmdir fails on a file, which is then removed as one; a directory that has since got
        // other contents stays.
        for (const QString& path : std::as_const(m_newestFirst)) {
            if (!QDir().rmdir(path))
                QFile::remove(path);
        }
    }

    // Makes missing parents first. With only `a` in place, `a/b/c` makes `a/b`, opens it for
    // passage, and then makes `a/b/c`; both are recorded, `a/b/c` as the newer. Directories that
    // were there already are neither recorded nor given new permissions.
    void makeDirectory(const QString& path)
    {
        if (isDirectory(path))
            return;
        // What lies above is only the way there. It holds nothing, and may be out of the group's hands.
        if (const QString parent = QFileInfo(path).path(); !isDirectory(parent)) {
            makeDirectory(parent);
            QFile::setPermissions(parent, QFile::permissions(parent) | QFile::ExeOther);
        }
        if (!tambu::makeDirectory(path))
            throw Failure(errorNumber::accessDenied, "Kan ikke opprette katalogen " + path);
        m_newestFirst.prepend(path);
    }

    // A file that was there before keeps its contents and is not recorded, so a failed
    // installation does not delete it.
    void writeUnlessPresent(const QString& path, const QByteArray& bytes)
    {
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
        const auto removeDraft = qScopeGuard([&] { removeFile(draft); });
        // A draft left by an interrupted run must not be built upon. After the rename the guard
        // above finds nothing under this name; after a failure it clears away the half-made file.
        removeFile(draft);
        {
            // The inner block closes the database before the file is renamed.
            Store db(draft, Store::Access::Create);
            db.transaction([&] { fill(db); });
        }
        // The journal of a file that has been removed would be played into this one.
        if (!removeFile(path + "-journal") || !renameFile(draft, path))
            throw Failure(errorNumber::writeFailed, "Kan ikke skrive til filen " + path);
        m_newestFirst.prepend(path);
    }

    void keep() { m_newestFirst.clear(); }

private:
    QStringList m_newestFirst;
};

// Free tables have a file each, outside the container. Those already present are left alone, rows
// included.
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
    // The version stored here is the one that replaceReferenceTables later demands before it
    // changes the database.
    db.insert(Oppsett{.dbversjon = schemaVersion, .ediformatnr = 3, .faktauto = 1, .autougyldig = true});
}

void installAfresh(NewFiles& made, const QString& data, const ReferenceTables& tables)
{
    made.writeUnlessPresent(joinPath(data, lockFileName), {});
    makeMissingFreeTables(made, data);
    for (const ReferenceTable& table : tables) {
        if (table.definition.isFree) {
            // Committed at once, file by file. A free table left from before the container existed
            // gets its rows replaced here as well.
            Store db(joinPath(data, table.definition.fileName()), Store::Access::ReadWrite);
            db.transaction([&] { table.replaceRows(db); });
        }
    }
    // The container comes last: until it is there, no program starts, and the installer can be run again.
    made.makeDatabase(joinPath(data, containerFileName), [&](Store& db) {
        // No transaction is opened here, because makeDatabase runs the whole fill in one.
        createContainer(db);
        for (const ReferenceTable& table : tables) {
            if (!table.definition.isFree)
                table.replaceRows(db);
        }
    });
}

/// Each database is committed only when the later ones are, so one that is busy or too old leaves all as they were.
void replaceReferenceTables(NewFiles& made, std::span<const QString> dataDirectories, const ReferenceTables& tables)
{
    // Ends the recursion after the last database. With no given tables the existing databases are
    // not even opened.
    if (dataDirectories.empty() || tables.empty())
        return;
    const QString& dataDirectory = dataDirectories.front();
    RecordLocks locks(joinPath(dataDirectory, lockFileName), lockWait);
    if (!locks.openShared())
        throw Failure(errorNumber::fileInUse, "Databasen er i bruk av en annen bruker", dataDirectory);
    Store db(joinPath(dataDirectory, containerFileName), Store::Access::ReadWrite, lockWait);
    db.takeTurnsAt(locks.turnstile());
    if (db.value<int>("SELECT dbversjon FROM oppsett") < schemaVersion)
        throw Failure(errorNumber::unknown, "Databasen må oppgraderes først. Start programmet én gang.", dataDirectory);

    // Each free table needs its file before it can be attached below.
    makeMissingFreeTables(made, dataDirectory);
    for (const ReferenceTable& table : tables) {
        const TableDefinition& definition = table.definition;
        // Attached, the separate files come under the same transaction as the container.
        if (definition.isFree)
            db.attach(joinPath(dataDirectory, definition.fileName()), definition.sql.name, Store::Access::ReadWrite);
    }
    db.transaction([&] {
        for (const ReferenceTable& table : tables)
            table.replaceRows(db);
        // Called inside the open transaction. With databases A, B and C, the rows are replaced in
        // that order but committed as C, B, A; a failure in C is thrown through B and A before
        // either has committed. The locks of the earlier ones are held meanwhile.
        replaceReferenceTables(made, dataDirectories.subspan(1), tables);
    });
}

} // namespace

std::vector<InstalledDatabase> install(const InstallationPlan& plan, const QString& referenceDirectory)
{
    const ReferenceTables all = readReferenceTables(referenceDirectory);
    const ReferenceTables given = givenOnes(all, referenceDirectory);

    NewFiles made;
    std::vector<InstalledDatabase> result;
    std::vector<QString> fresh;
    std::vector<QString> existing;
    for (const DatabaseSite& site : plan.sites) {
        // The container is made last, so a site where an earlier installation stopped halfway
        // still counts as new.
        const bool isNew = !fileExists(joinPath(site.dataDirectory, containerFileName));
        (isNew ? fresh : existing).push_back(site.dataDirectory);
        result.push_back({site.dataDirectory, isNew, {}});
        // Reports what will be loaded: all five tables for a new site, only the given ones for an
        // existing site.
        std::ranges::transform(isNew ? all : given, std::back_inserter(result.back().tables), &ReferenceTable::loaded);
        if (!isNew)
            continue;
        for (const QString& directory : site.directories)
            made.makeDirectory(resolvePath(directory));
    }

    if (!fresh.empty())
        made.writeUnlessPresent(plan.iniPath, plan.iniText);
    for (const QString& dataDirectory : fresh)
        installAfresh(made, resolvePath(dataDirectory), all);
    // Comes after the fresh sites because NewFiles cannot bring back replaced rows. If building a
    // fresh site fails, the existing databases have not been touched.
    replaceReferenceTables(made, existing, given);
    // Must follow the last step that can fail; from here on nothing is removed.
    made.keep();
    return result;
}

} // namespace tambu
