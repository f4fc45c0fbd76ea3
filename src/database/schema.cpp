/*
 * Keeps the list of tables the program stores, with their files and indexes, and brings stored
 * tables into line with it. The list is built at first use and shared from then on by the
 * look-ups. Callers take a definition from it and hand it, with an open store, to the functions
 * that make a table, its indexes or its missing fields. The index and field functions can be run
 * again on a complete table without changing it.
 */
#include "database/schema.h"

#include "database/rows.h"

#include <algorithm>

namespace tambu {

QString TableDefinition::fileName() const
{
    return isFree ? QString::fromStdString(sql.name + ".db") : containerFileName;
}

// References into the list stay good until the program ends, because the vector is static and
// never changes after it is built.
const std::vector<TableDefinition>& schemaTables()
{
    // No index is unique: older databases hold duplicates that the program has to live with.
    static const std::vector<TableDefinition> tables = {
        {tableSql<Kommune>(), false, {"kommune_kommunenr ON kommune (kommunenr)"}},
        {tableSql<Regning>(),
         false,
         {
             "regning_oidregn ON regning (oppgjoerid, lopenr)",
             "regning_foedselsnr ON regning (foedselsnr)",
             "regning_etternavn ON regning (etternavn)",
             "regning_leveringsdato ON regning (leveringsdato)",
             "regning_regnid ON regning (regnid, leveringsdato, oppgjoerid)",
         }},
        {tableSql<Varelinj>(), false, {"varelinj_oppgjoerid ON varelinj (oppgjoerid, lopenr, linjenr)"}},
        {tableSql<Oppgjoer>(),
         false,
         {
             "oppgjoer_oppgjoerid ON oppgjoer (oppgjoerid)",
             "oppgjoer_oppgjoer ON oppgjoer (orgnummer, avdelingsnr, oppgjoernr)",
         }},
        {tableSql<Oppgjrapp>(), false, {"oppgjrapp_oppgjoerid ON oppgjrapp (oppgjoerid)"}},
        {tableSql<Poststed>(), true, {}},
        {tableSql<Produkt>(), false, {"produkt_artikkelnr ON produkt (artikkelnr)"}},
        {tableSql<Leverandoer>(), false, {"leverandoer_orgnummer ON leverandoer (orgnummer)"}},
        {tableSql<Avdeling>(),
         false,
         {
             "avdeling_orgavd ON avdeling (orgnummer, avdelingsnr)",
             "avdeling_avdelingsn ON avdeling (avdelingsnr)",
         }},
        {tableSql<Icd10>(), false, {"icd10_icd10 ON icd10 (icd10)"}},
        {tableSql<Oppsett>(), false, {}},
        {tableSql<Brukerinfo>(), false, {}},
        {tableSql<Logg>(), false, {}},
        {tableSql<Kredit>(),
         false,
         {
             "kredit_krednotal ON kredit (kreditnotaoid, kreditnotalopenr)",
             "kredit_kreditertl ON kredit (kreditertoid, kreditertlopenr)",
         }},
        {tableSql<Loggbruk>(), false, {}},
        {tableSql<Trkontor>(), true, {"trkontor_tknr ON trkontor (tknr)"}},
    };
    return tables;
}

// The name must match exactly, case included. An unknown name is a programming error and throws,
// so callers need not test the result.
const TableDefinition& schemaTable(std::string_view name)
{
    const auto& tables = schemaTables();
    const auto found = std::ranges::find_if(tables, [&](const auto& table) { return table.sql.name == name; });
    if (found == tables.end())
        throw std::logic_error("No such table in the schema");
    return *found;
}

QStringList databaseFiles()
{
    QStringList files = {containerFileName};
    for (const TableDefinition& table : schemaTables())
        files << table.fileName();
    // The fourteen container tables add the container's name again and again. The first of equal
    // names is kept, so the container stays in front.
    files.removeDuplicates();
    return files;
}

void createTable(Store& db, const TableDefinition& table)
{
    // One transaction, so that a failing index does not leave the table behind without it.
    db.transaction([&] {
        db.execute(table.sql.create);
        createIndexes(db, table);
    });
}

void createIndexes(Store& db, const TableDefinition& table)
{
    // SQLite compares the index name alone here: an index of that name on other columns is left as
    // it is.
    for (const std::string& index : table.indexes)
        db.execute("CREATE INDEX IF NOT EXISTS " + index);
}

void completeTable(Store& db, const TableDefinition& table)
{
    const auto missing = [&] {
        // SQLite ignores case in column names, so stored names are lowered before the comparison;
        // the declared ones must be in lower case already. A table that does not exist gives no
        // names, and the ALTER below would then fail.
        const auto stored = db.query<QString>("SELECT lower(name) FROM pragma_table_info(?)", table.sql.name.c_str());
        std::vector<ColumnDefinition> columns;
        for (const ColumnDefinition& column : table.sql.columns) {
            if (std::ranges::find(stored, QString::fromStdString(column.name)) == stored.end())
                columns.push_back(column);
        }
        return columns;
    };
    if (missing().empty())
        return;
    db.transaction([&] {
        // Another workstation may just have added them.
        for (const ColumnDefinition& column : missing())
            db.execute("ALTER TABLE " + table.sql.name + " ADD COLUMN " + column.name + ' ' + column.type);
    });
}

} // namespace tambu
