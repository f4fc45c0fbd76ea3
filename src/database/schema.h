#pragma once

#include "platform/store.h"

#include <QStringList>

#include <array>

namespace tambu {

inline constexpr int schemaVersion = 27;

inline constexpr auto containerFileName = "TAMBU.db";
inline constexpr auto lockFileName = "TAMBU.lck";

struct TableDefinition {
    const TableSql& sql;
    /// A free table has a file of its own, named after it, so that a new list can be shipped as a file.
    bool isFree;
    /// Each is "name ON table (columns)".
    std::vector<std::string> indexes;

    QString fileName() const;
};

/// The sixteen tables, in the order in which the start opens them.
const std::vector<TableDefinition>& schemaTables();
const TableDefinition& schemaTable(std::string_view name);
/// The names of the files that hold them, the container first.
QStringList databaseFiles();

/// Makes the table, with its indexes, in the main file of `db`.
void createTable(Store& db, const TableDefinition& table);
/// Makes those of the table's indexes that are missing.
void createIndexes(Store& db, const TableDefinition& table);

/// Adds, empty, the declared fields that the stored table lacks: a database of this version made before a field was
/// added gets it at the first start. Some product registers come without `aktivhjlpm`, so that no article is an
/// activity aid.
void completeTable(Store& db, const TableDefinition& table);

} // namespace tambu
