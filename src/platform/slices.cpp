#include "platform/slices.h"

namespace tambu {
namespace {

Conditions comparison(const IndexRange& range, const char* sign, const SqlValue& value)
{
    Conditions conditions;
    conditions.add(range.alias + '.' + range.key + sign + '?', value);
    return conditions;
}

/// The key that comes a whole piece into these rows, if they are that many. Only the index is read.
std::optional<SqlValue> keyAfterOnePiece(Store& db, const IndexRange& range, const Conditions& rows)
{
    const std::string key = range.alias + '.' + range.key;
    const std::string sql = "SELECT " + key + " FROM " + range.table + ' ' + range.alias + ' ' + rows.where()
        + "ORDER BY " + key + " LIMIT 1 OFFSET ?";
    const auto readLike = [&]<class Key>(const Key&) -> std::optional<SqlValue> {
        return db.queryOne<Key>(sql, rows.values(), rowsInPiece - 1);
    };
    return std::visit(readLike, range.first);
}

} // namespace

void forEachPiece(Store& db, const IndexRange& range, const std::function<void(const Conditions&)>& visit)
{
    for (std::optional<SqlValue> done;;) {
        const Conditions from =
            range.leading.with(done ? comparison(range, " > ", *done) : comparison(range, " >= ", range.first));
        const Conditions rest = from.with(comparison(range, " <= ", range.last));
        const std::optional<SqlValue> bound = keyAfterOnePiece(db, range, rest);
        // A key that another program has stored with trailing blanks is bound without them, and would come for ever.
        if (!bound || bound <= done) {
            visit(rest);
            return;
        }
        if (range.key == "rowid") {
            visit(from.with(comparison(range, " <= ", *bound)));
        } else {
            visit(from.with(comparison(range, " < ", *bound)));
            // Any number of rows may share a key. The index holds them in the order of their rowids.
            const Conditions sameKey = range.leading.with(comparison(range, " = ", *bound));
            forEachPiece(db, {.table = range.table, .alias = range.alias, .leading = sameKey}, visit);
        }
        done = bound;
    }
}

} // namespace tambu
