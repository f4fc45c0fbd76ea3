#include "admin/merge.h"

#include "database/schema.h"
#include "frame/app.h"
#include "frame/counters.h"
#include "frame/error_handler.h"
#include "platform/files.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <map>

namespace tambu {
namespace {

enum class Outcome {
    Merged,
    Refused,       ///< before the merge began
    NothingMerged, ///< the merge began, and was rolled back
};

/// A settlement got no id or no number; rolls the merge back.
struct NoRoom {
    QString reason;
    QString which = {};
};

struct MergedSettlement {
    QString oldNumber;
    int newId;
    QString newNumber;
};

/// By the settlement's id in the other database.
using IdMap = std::map<int, MergedSettlement>;

/// The table's columns as the other database's row `o` gives them, each made the type that it has here, whatever
/// that file holds. Settlement ids are looked up in the id map.
std::string selectFromSource(const TableSql& table)
{
    std::string columns;
    std::string joins;
    for (const ColumnDefinition& column : table.columns) {
        const std::string& name = column.name;
        const std::string source = "o." + name;
        columns += columns.empty() ? "" : ", ";
        if (table.name != Oppgjoer::table && (name == "oppgjoerid" || name.ends_with("oid"))) {
            columns += name + "_map.ny";
            joins += " CROSS JOIN temp.oppgjarr " + name + "_map ON " + name + "_map.gammel = " + source;
        } else if (column.type == columnType<QDate>()) {
            columns += "date(" + source + ")";
        } else if (column.type == columnType<QString>()) {
            columns += "rtrim(coalesce(" + source + ", ''))";
        } else {
            columns += "CAST(coalesce(" + source + ", 0) AS INTEGER)";
        }
    }
    return "SELECT " + columns + " FROM kilde." + table.name + " o" + joins + ' ';
}

template <TableRow Row>
void copyRows(Store& db, const std::string& where = {})
{
    const TableSql& table = tableSql<Row>();
    db.execute("INSERT INTO main." + table.name + " (" + table.columnList + ") " + selectFromSource(table) + where
               + " ORDER BY o.rowid");
}

/// Copies the first row of each key that has no row here.
template <TableRow Row>
void copyMissingRows(Store& db, const std::string& key)
{
    const std::string table = Row::table;
    copyRows<Row>(db,
                  "WHERE o.rowid IN (SELECT min(rowid) FROM kilde." + table + " GROUP BY " + key + ") AND (" + key
                      + ") NOT IN (SELECT " + key + " FROM main." + table + ")");
}

IdMap copySettlements(TAMBUApp& goApp)
{
    Store& db = goApp.db();
    IdMap oppgjarr;
    for (Oppgjoer& settlement : db.query<Oppgjoer>(selectFromSource(tableSql<Oppgjoer>()) + "ORDER BY o.rowid")) {
        const int id = nyoppgid(goApp);
        const QString number =
            keptOrNewNumber(goApp, settlement.orgnummer, settlement.avdelingsnr, settlement.oppgjoernr);
        if (id <= 0)
            throw NoRoom{"Avbryter fusjonering pga manglende intern oppgjørs-id"};
        if (number.isEmpty()) {
            throw NoRoom{"Avbryter fusjonering pga manglende oppgjørsnr",
                         "for oppgjør " + settlement.oppgjoernr + " (org.nr " + settlement.orgnummer + ", avd.nr "
                             + settlement.avdelingsnr + ")."};
        }
        if (oppgjarr.try_emplace(settlement.oppgjoerid, MergedSettlement{settlement.oppgjoernr, id, number}).second)
            db.execute("INSERT INTO temp.oppgjarr VALUES (?, ?)", settlement.oppgjoerid, id);
        settlement.oppgjoerid = id;
        settlement.oppgjoernr = number;
        db.insert(settlement);
        goApp.ui().keepAlive();
    }
    return oppgjarr;
}

void copyReports(Store& db, const IdMap& oppgjarr)
{
    copyRows<Oppgjrapp>(db);
    for (const auto& [oldId, merged] : oppgjarr) {
        if (merged.newNumber == merged.oldNumber)
            continue;
        // The report shows the number in nine columns, and a new letter takes the place of the blank.
        db.execute("UPDATE main.oppgjrapp SET rapport = replace(rapport, printf('%-9s', ?), printf('%-9s', ?))"
                   " WHERE oppgjoerid = ?",
                   merged.oldNumber, merged.newNumber, merged.newId);
    }
}

void copyEverything(TAMBUApp& goApp)
{
    Store& db = goApp.db();
    Ui& ui = goApp.ui();
    db.execute("CREATE TEMP TABLE oppgjarr (gammel INTEGER PRIMARY KEY, ny INTEGER)");
    copyMissingRows<Leverandoer>(db, "orgnummer");
    ui.thermupd(10);
    copyMissingRows<Avdeling>(db, "orgnummer, avdelingsnr");
    ui.thermupd(20);
    const IdMap oppgjarr = copySettlements(goApp);
    ui.thermupd(30);
    copyReports(db, oppgjarr);
    ui.thermupd(40);
    copyRows<Regning>(db);
    ui.thermupd(65);
    copyRows<Varelinj>(db);
    ui.thermupd(80);
    copyRows<Kredit>(db);
    // A control that has not finished names its settlement by the id that it has here.
    db.execute(
        "UPDATE main.kredit SET foroppgjoer = coalesce((SELECT ny FROM temp.oppgjarr WHERE gammel = foroppgjoer), 0)"
        " WHERE foroppgjoer <> 0 AND kreditnotaoid IN (SELECT ny FROM temp.oppgjarr)");
    db.execute("UPDATE main.kredit SET forlopenr = 0 WHERE foroppgjoer = 0");
    ui.thermupd(90);
    copyRows<Logg>(db);
    ui.thermupd(100);
    db.execute("DROP TABLE temp.oppgjarr");
}

/// Asked through a connection of its own, since the error dialog would speak of it as this workstation's database.
bool isUndamaged(const QString& path, const TableSql& table)
{
    try {
        return Store(path, Store::Access::ReadOnly).value<QString>("PRAGMA integrity_check(" + table.name + ")")
            == "ok";
    } catch (const Failure&) {
        return false;
    }
}

/// Whether the other database has the table, undamaged and with all its columns; when not, the user has been told.
bool sourceHas(TAMBUApp& goApp, const QString& path, const TableSql& table)
{
    const QString name = QString::fromStdString(table.name);
    const auto columns = goApp.db().query<QString>(
        "SELECT lower(c.name) FROM kilde.sqlite_schema t, pragma_table_info(t.name, 'kilde') c"
        " WHERE t.type = 'table' AND t.rootpage > 0 AND lower(t.name) = ?",
        name);
    const auto isThere = [&](const ColumnDefinition& column) {
        return std::ranges::count(columns, QString::fromStdString(column.name)) > 0;
    };
    if (std::ranges::all_of(table.columns, isThere) && isUndamaged(path, table))
        return true;
    goApp.ui().okmeld((columns.empty() ? "Finner ikke tabellen " : "Klarer ikke å åpne tabell ") + path + " (" + name
                      + ')');
    return false;
}

/// Attaches the other database as `kilde`, and gives its version; nothing when it cannot be read.
std::optional<int> openSource(TAMBUApp& goApp, const QString& path)
{
    const auto realPath = [](const QString& file) { return QFileInfo(resolvePath(file)).canonicalFilePath(); };
    if (realPath(path) == realPath(joinPath(goApp.DirData, containerFileName)))
        return std::nullopt;
    try {
        const auto version = Store(path, Store::Access::ReadOnly).queryOne<int>("SELECT dbversjon FROM oppsett");
        if (version)
            goApp.db().attach(path, "kilde", Store::Access::ReadOnly);
        return version;
    } catch (const Failure&) {
        return std::nullopt;
    }
}

/// Copies all the tables or none; when none, the user has been told why.
bool copyAllOrNone(TAMBUApp& goApp, const QString& path)
{
    for (const char* table :
         {"leverandoer", "avdeling", "oppgjoer", "oppgjrapp", "regning", "varelinj", "kredit", "logg"}) {
        if (!sourceHas(goApp, path, schemaTable(table).sql))
            return false;
        goApp.ui().keepAlive();
    }
    try {
        goApp.db().transaction([&] { copyEverything(goApp); });
        return true;
    } catch (const NoRoom& noRoom) {
        goApp.ui().okmeld(noRoom.reason, noRoom.which);
        return false;
    }
}

Outcome mergeFrom(TAMBUApp& goApp, const QString& path)
{
    Ui& ui = goApp.ui();
    if (!fileExists(path)) {
        ui.okmeld("Finner ikke tabellen " + path);
        return Outcome::Refused;
    }
    const std::optional<int> version = openSource(goApp, path);
    if (!version) {
        ui.okmeld("Klarer ikke å åpne tabell " + path);
        return Outcome::Refused;
    }
    const auto close = qScopeGuard([&] { goApp.db().detach("kilde"); });
    if (*version != readOppsett(goApp.db()).dbversjon) {
        ui.okmeld("TAMBU-databasen du ønsker å innfusjonere har ikke",
                  "samme versjon som denne. Start TAMBU på den andre",
                  "databasen for å oppgradere, avslutt, og prøv igjen.");
        return Outcome::Refused;
    }

    const ProgressWindow progress(ui, "Fusjonerer TAMBU-databaser, vennligst vent...");
    bool merged = false;
    attempt(goApp, [&] { merged = copyAllOrNone(goApp, path); });
    return merged ? Outcome::Merged : Outcome::NothingMerged;
}

} // namespace

void fusjon(TAMBUApp& goApp)
{
    Ui& ui = goApp.ui();
    if (goApp.isHeadOffice()) {
        ui.okmeld("Du kan ikke kjøre denne funksjonen", "på BLM-variant av TAMBU");
        return;
    }
    const QStringList question = {
        "Vil du fusjonere en annen TAMBU-database inn i denne?",
        "Oppgj.nr kan bli endret v/lik org.nr og oppgj.nr.",
        "Husk å ta sikkerhetskopi før du gjennomfører sammenslåing",
    };
    if (!ui.okspm({question, "Ja", "Nei", 2}))
        return;

    Outcome outcome = Outcome::Refused;
    if (const QString directory = ui.chooseDirectory("Velg data-katalog", goApp.DirStd); directory.isEmpty())
        ui.okmeld("Ingen katalog valgt.", "Fusjonering er derfor avbrutt.");
    else
        attempt(goApp, [&] { outcome = mergeFrom(goApp, joinPath(directory, containerFileName)); });

    // The merge is one transaction: when it stops, there is nothing to undo, and a backup laid back would only lose
    // the day's work.
    if (outcome == Outcome::Merged) {
        ui.okmeld("Fusjonering av TAMBU-databaser", "er gjennomført. Status: ok");
    } else {
        ui.okmeld("Fusjonering av TAMBU-databaser ble avbrutt", "på grunn av at feil oppstod.",
                  outcome == Outcome::NothingMerged ? "Ingenting er fusjonert inn." : "");
    }
}

} // namespace tambu
