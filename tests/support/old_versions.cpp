/*
 * Turns a database of the newest form into an older one by undoing the versions' changes, newest
 * first. The helpers write SQL text, waysBack files it under the version that it undoes in
 * descending order, and downgrade() joins the steps above the wanted version for executeAll() to
 * run in one transaction. Later steps rely on earlier ones, so a step must fit the form that the
 * steps before it leave.
 */
#include "support/old_versions.h"

#include <QFile>

namespace tambu::test {
namespace {

// Names are parted by single spaces, since a double one would give an empty name.
// dropping("kredit", "ugyldig") gives "ALTER TABLE kredit DROP ugyldig;".
QString dropping(const QString& table, const QString& fields)
{
    QString statements;
    for (const QString& field : fields.split(u' '))
        statements += "ALTER TABLE " + table + " DROP " + field + u';';
    return statements;
}

// Each code has four columns: "ch" drops sum_ch, aksept_ch, akseptsign_ch and akseptdato_ch.
QString droppingCountries(const QString& codes)
{
    QString statements;
    for (const QString& code : codes.split(u' '))
        statements += dropping("oppgjoer", QString("sum_%1 aksept_%1 akseptsign_%1 akseptdato_%1").arg(code));
    return statements;
}

QString joiningLinesToInvoices()
{
    const QString fields = "artikkelnr iso9999 materialkost fastpris underleverandor arbeidstimer1 timepris1 "
                           "arbeidstimer2 timepris2 faststonadsbelop egenbetalingtype egenbetaling";
    QString statements;
    // Each field is copied before varelinj is dropped. The steps for versions 5 and 1 need this
    // one, since they drop `fastpris` from regning and rename `underleverandor` there.
    for (const QString& field : fields.split(u' ')) {
        statements += QString("ALTER TABLE regning ADD %1; UPDATE regning SET %1 = (SELECT l.%1 FROM varelinj l"
                              " WHERE l.oppgjoerid = regning.oppgjoerid AND l.lopenr = regning.lopenr);")
                          .arg(field);
    }
    return statements + "DROP TABLE varelinj;" + dropping("regning", "sumegenbet");
}

/// What takes each version back to the one before it.
const std::map<int, QString, std::greater<>> waysBack = {
    {27, dropping("oppgjoer", "sumkredd1a sumkredd2a")},
    {26,
     dropping("oppgjoer",
              "sumdel1a sumdel2a egenandelbetaltdel1a fakturaopa fakturaofa fakturaska fakturaosa faktdel2opa "
              "faktdel2ofa faktdel2ska faktdel2osa")},
    {25, dropping("regning", "samlekred")},
    {23, "UPDATE regning SET sumegenbet = 1"},
    {21, joiningLinesToInvoices()},
    {18, dropping("oppgjoer", "fristutfra") + dropping("oppsett", "huxinit")},
    {17,
     "CREATE TABLE poststed (postnr, poststed, kommunenr); INSERT INTO poststed VALUES ('0001', 'GAMMEL', '0301');"
     "CREATE TABLE trkontor (tknr, tknavn); INSERT INTO trkontor VALUES ('0001', 'Gammelt')"},
    {16, "DELETE FROM kommune; INSERT INTO kommune VALUES ('1576', 'AURE FRA FØR')"},
    {15, dropping("oppgjoer", "sum_aus irladel1") + droppingCountries("cy cz est lt lv m pl sk slo")},
    {14, dropping("oppgjoer", "kommpart")},
    {13, dropping("kredit", "ugyldig")},
    {12, dropping("oppgjoer", "faktdel2op faktdel2of faktdel2sk faktdel2as faktdel2os faktdel2af")},
    {11, dropping("oppgjoer", "sumkredd1 sumkredd2")},
    {10, dropping("oppsett", "ftpmeldnr")},
    {9,
     "ALTER TABLE regning RENAME opprtkdato TO BestillingsdatoLege;"
     "ALTER TABLE regning RENAME typesoknad TO TypeBestilling"},
    {7, droppingCountries("ch")},
    {6, dropping("oppsett", "tknr tknavn tktelefon")},
    {5, dropping("regning", "fastpris")},
    {3,
     dropping("oppgjoer", "akseptsign_a akseptsign_gr") + "ALTER TABLE oppgjoer RENAME akseptsign_i TO akseptsign_is"},
    {2, dropping("avdeling", "fradato tildato")},
    {1, "ALTER TABLE regning RENAME underleverandor TO Underlevererandor"},
};

} // namespace

void executeAll(const QString& path, const QString& statements)
{
    Store db(path, Store::Access::Create);
    db.transaction([&] {
        // The split knows nothing of quotes, so no text value may hold a ";". Skipping empty parts
        // allows the ";;" that arises when downgrade() adds one to a step that already ends in
        // one.
        for (const QString& statement : statements.split(u';', Qt::SkipEmptyParts))
            db.execute(statement.toStdString());
    });
}

void downgrade(const Installation& installation, int version)
{
    QString statements = QString("UPDATE oppsett SET dbversjon = %1;").arg(version);
    // Version 14 runs the steps from 27 down to 15 and keeps the change that version 14 itself
    // made.
    for (const auto& [step, wayBack] : waysBack)
        statements += step > version ? wayBack + u';' : "";
    executeAll(installation.path("data/TAMBU.db"), statements);
    // The same bound as for step 17, which puts the two tables into TAMBU.db instead.
    if (version < 17) {
        QFile::remove(installation.path("data/poststed.db"));
        QFile::remove(installation.path("data/trkontor.db"));
    }
}

} // namespace tambu::test
