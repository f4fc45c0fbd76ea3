#include "database/lost_rows.h"

#include "database/schema.h"
#include "database/standing_notes.h"

namespace tambu {
namespace {

/// How a loss in one table shows in those that are left.
struct Trace {
    const char* table;
    const char* settlements;
};

constexpr Trace traces[] = {
    {Regning::table,
     "SELECT oppgjoerid FROM oppgjoer o"
     " WHERE antallregn <> (SELECT count(*) FROM regning WHERE oppgjoerid = o.oppgjoerid)"},
    // An invoice's lines are stored one after the other, so the loss of its last ones leaves a gap behind the rest,
    // and lines that no longer add up to the invoice.
    {Varelinj::table,
     "SELECT oppgjoerid FROM regning r LEFT JOIN varelinj v USING (oppgjoerid, lopenr) GROUP BY r.rowid"
     " HAVING count(v.rowid) <> coalesce(max(v.linjenr), 1) OR (max(v.rowid) + 1 NOT IN (SELECT rowid FROM varelinj)"
     " AND (total(abs(v.sumvarelin)) <> abs(r.sumrefusjon) OR total(v.egenbetaling) <> r.sumegenbet))"},
    {Kredit::table,
     "SELECT oppgjoerid FROM regning WHERE kreditnota AND godkjent AND NOT samlekred"
     " AND (oppgjoerid, lopenr) NOT IN (SELECT kreditnotaoid, kreditnotalopenr FROM kredit)"},
};

/// A lost credit note that was sent has credited its invoice all the same.
void forgetUnsentNotes(Store& db)
{
    const std::string ofLostNotes =
        "WHERE kreditnotaoid IN (SELECT oppgjoerid FROM oppgjoer WHERE substr(sendtstatus, 1, 1) <> 'X')"
        " AND (kreditnotaoid, kreditnotalopenr) NOT IN (SELECT oppgjoerid, lopenr FROM regning)";
    for (const Kredit& link : db.select<Kredit>(ofLostNotes))
        renewCreditedFlag(db, creditedBy(link));
    db.execute("DELETE FROM kredit " + ofLostNotes);
}

/// Returns the number of settlements.
int demandNewControls(Store& db, const QStringList& tables)
{
    std::string suspects;
    for (const Trace& trace : traces) {
        if (tables.contains(trace.table))
            suspects += (suspects.empty() ? "" : " UNION ") + std::string(trace.settlements);
    }
    if (suspects.empty())
        return 0;
    // A database that is yet to be upgraded may lack the fields that tell which.
    if (db.value<int>("SELECT dbversjon FROM oppsett") != schemaVersion)
        return db.execute("UPDATE oppgjoer SET kontrollert = 0");
    forgetUnsentNotes(db);
    return db.execute("UPDATE oppgjoer SET kontrollert = 0 WHERE oppgjoerid IN (" + suspects + ')');
}

} // namespace

QString accountForLostRows(Store& db, const QStringList& tables)
{
    if (tables.isEmpty())
        return {};
    QString text = "\nOBS: Rader som ikke kunne leses, er gått tapt i: " + tables.join(", ") + u'.';
    if (const int settlements = db.transaction([&] { return demandNewControls(db, tables); }); settlements > 0)
        text += u'\n' + QString::number(settlements) + " oppgjør kan være rammet, og må kontrolleres på nytt.";
    return text;
}

} // namespace tambu
