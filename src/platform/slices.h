#pragma once

#include "platform/conditions.h"
#include "platform/store.h"

#include <limits>

// A read keeps every other workstation waiting, so one that grows with the database is cut into short statements.
// They are cut by the rows that they look at, and not by those that they find: a search that finds nothing is long too.

namespace tambu {

/// Rows that lie together in an index. The query that reads them gives the table the same alias.
struct IndexRange {
    std::string table;
    std::string alias;
    std::string key = "rowid";
    SqlValue first = std::numeric_limits<std::int64_t>::min(); ///< both ends count
    SqlValue last = std::numeric_limits<std::int64_t>::max();
    Conditions leading = {}; ///< the values of the columns that the index has before the key
};

/// Few enough to be fetched in a moment from a file server, also when each lies on a page of its own.
inline constexpr int rowsInPiece = 200;

/// Gives the conditions that select each piece of the range, in the order of the index. A query with them must have no
/// others that an index of the table could serve; a plus sign before a column keeps SQLite from looking it up.
void forEachPiece(Store& db, const IndexRange& range, const std::function<void(const Conditions&)>& visit);

/// The rows of the range that meet the conditions, in the order of the index. `select` is the query up to its WHERE.
template <class Result>
std::vector<Result> queryInSlices(Store& db, const Sql& select, const IndexRange& range,
                                  const Conditions& conditions = {})
{
    const auto work = [&] {
        std::vector<Result> rows;
        forEachPiece(db, range, [&](const Conditions& piece) {
            const Conditions all = piece.with(conditions);
            std::ranges::move(db.query<Result>({select.text + ' ' + all.where(), select.location}, all.values()),
                              std::back_inserter(rows));
        });
        return rows;
    };
    return db.inSlices(work, select.location);
}

} // namespace tambu
