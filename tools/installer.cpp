/*
 * Command-line front end that creates or updates an installation and prints what was loaded into
 * each database. main checks the arguments, leaves the work to install, and passes each result to
 * report. The exit code is 0 on success, 1 when the installation fails and 2 on wrong usage.
 */
#include "database/installation.h"
#include "frame/directories.h"
#include "platform/failure.h"

#include <QCoreApplication>
#include <QStringList>

#include <iostream>

namespace {

constexpr auto usage = "Bruk: tambuinst HOVEDKATALOG [REFERANSEKATALOG]\n"
                       "Lager en ny installasjon, eller bytter ut referansetabeller i en som finnes.\n"
                       "Følger TAMBU.ini i HOVEDKATALOG, også katalogdata og regioninndeling.\n"
                       "REFERANSEKATALOG har én eller flere av filene kommune.csv, poststed.csv, trkontor.csv,\n"
                       "icd10.csv og produkt.csv.\n";

void report(const tambu::InstalledDatabase& database)
{
    // A database that was there before and had no tables loaded is reported as unchanged, and the
    // loop below then prints nothing.
    std::cout << (database.isNew ? "Ny database i " : "Databasen i ") << database.dataDirectory.toStdString()
              << (database.tables.empty() ? " finnes fra før og er ikke endret.\n" : ":\n");
    for (const tambu::LoadedTable& table : database.tables) {
        std::cout << "  " << table.name.toStdString() << ": " << table.rowCount
                  << (table.rowCount == 1 ? " rad" : " rader") << " lastet inn"
                  << (table.isStarter ? " fra starttabellen\n" : "\n");
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Must exist before arguments() is called, which reads the command line from it.
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // A leading dash gives the usage text, so that an option such as --help is not taken for a
    // directory.
    if (arguments.isEmpty() || arguments.size() > 2 || arguments[0].isEmpty() || arguments[0].startsWith(u'-')) {
        std::cerr << usage;
        return 2;
    }
    try {
        // value(1) gives an empty string when the reference directory is left out, where [1] would
        // be out of range.
        for (const auto& database : tambu::install(tambu::installationIn(arguments[0]), arguments.value(1)))
            report(database);
    } catch (const tambu::Failure& failure) {
        const QString details = failure.details().isEmpty() ? QString() : " (" + failure.details() + u')';
        std::cerr << "tambuinst: " << failure.what() << details.toStdString() << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "tambuinst: " << error.what() << '\n';
        return 1;
    }
    std::cout << "Installasjonen i " << arguments[0].toStdString() << " er klar.\n";
    return 0;
}
