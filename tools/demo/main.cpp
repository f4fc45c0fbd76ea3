#include "app/wiring.h"
#include "console_ui.h"
#include "control/run/automatic_run.h"
#include "database/installation.h"
#include "frame/directories.h"
#include "frame/error_handler.h"
#include "platform/files.h"
#include "sample_settlements.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <iostream>

namespace tambu {
namespace {

constexpr auto usage = "Bruk: tambudemo prepare HOVEDKATALOG\n"
                       "      tambudemo run HOVEDKATALOG lev|tk|blm\n"
                       "prepare lager en demonstrasjonsinstallasjon og legger nye oppgjørsfiler i den.\n"
                       "run leser inn og kontrollerer filene uten skjermbilder.\n";

const std::map<QString, Edition> editions = {
    {"lev", Edition::Workshop}, {"tk", Edition::LocalOffice}, {"blm", Edition::HeadOffice}};

QString iniPathOf(const QString& base)
{
    return joinPath(base, gcSystem + ".ini");
}

void require(bool condition, const QString& otherwise)
{
    if (!condition)
        throw Failure(errorNumber::unknown, otherwise);
}

/// The program, started for a user whose ident gives write right at the office without any directory service.
struct Workstation {
    Workstation(const QString& base, Edition edition)
        : goApp(edition, ui, {.loginName = "DEM" + sampleDepartment.trygdekontor})
    {
        require(fileExists(iniPathOf(base)), "Finner ikke " + iniPathOf(base));
        goApp.Init(iniPathOf(base));
        require(!goApp.Avbryt, gcSystem + " er avbrutt pga. feil under oppstart");
    }

    ConsoleUi ui{std::cout};
    TAMBUApp goApp;
};

/// Answers beforehand what the office editions would ask, and switches on every automatic print.
void setUpOffice(TAMBUApp& goApp)
{
    Store& db = goApp.db();
    changeSettings(goApp, [&] {
        const Trkontor office = findTrkontor(db, sampleDepartment.trygdekontor).value_or(Trkontor());
        db.execute("UPDATE oppsett SET tknr = ?, tknavn = ?, tktelefon = '00000000' WHERE tknr = ''", office.tknr,
                   office.tknavn);
        db.execute("UPDATE oppsett SET autorapp = 1, autosamleregn = 1, autolist = 1, autoregn = 1");
        if (!findLeverandoer(db, sampleWorkshop.orgnummer))
            db.insert(sampleWorkshop);
        if (!findAvdeling(db, sampleDepartment.orgnummer, sampleDepartment.avdelingsnr))
            db.insert(sampleDepartment);
    });
}

void prepare(const QString& base)
{
    if (!fileExists(iniPathOf(base)))
        install(installationIn(base));
    Workstation station(base, Edition::Workshop);
    TAMBUApp& goApp = station.goApp;
    setUpOffice(goApp);

    // Installations side by side get different numbers, so that a file sent from one is no duplicate in another.
    const int firstSerial = qChecksum(QFileInfo(base).fileName().toUtf8()) % 90 * 100;
    // The names are the same each time, so files that were never read are replaced rather than read twice.
    int count = 0;
    for (const SettlementFile& file : sampleSettlements(goApp.db(), goApp.today(), firstSerial)) {
        const QString path = joinPath(goApp.DirInn, QString("DEMO%1.TXT").arg(++count));
        require(saveFile(path, settlementFileBytes(file).value()), "Kan ikke skrive til filen " + path);
    }
    station.ui.write(QString("%1 oppgjørsfiler ligger klare i %2").arg(count).arg(goApp.DirInn));
    goApp.Avslutt();
}

/// The program's own, but for the screens, which a user who is not there leaves as they were.
RunHooks consoleHooks(TAMBUApp& goApp, ConsoleUi& ui)
{
    RunHooks hooks = runHooks(goApp);
    hooks.control.tamb5010 = [&ui](const DepartmentKey& department) {
        ui.write("Ortopedisk verksted detaljer " + department.orgnummer + ' ' + department.avdelingsnr
                 + ": ikke endret");
    };
    hooks.tamb4220 = [](TAMBUApp&, const std::vector<WaitingFile>&) { return std::vector<WaitingFile>(); };
    return hooks;
}

void run(const QString& base, Edition edition)
{
    Workstation station(base, edition);
    tamb4200(station.goApp, consoleHooks(station.goApp, station.ui));
    station.goApp.Avslutt();

    if (!station.ui.prints().isEmpty())
        station.ui.write("Utskriftene er lagret som PDF:\n  " + station.ui.prints().join("\n  "));
    require(!station.ui.aPrintFailed(), "Noen av utskriftene ble ikke laget");
}

int demonstrate(const QStringList& arguments)
{
    const QString command = arguments.value(0);
    const bool prepares = command == "prepare" && arguments.size() == 2;
    const bool runs = command == "run" && arguments.size() == 3 && editions.contains(arguments[2]);
    if ((!prepares && !runs) || arguments[1].isEmpty()) {
        std::cerr << usage;
        return 2;
    }
    try {
        const QString base = QFileInfo(resolvePath(arguments[1])).absoluteFilePath();
        if (prepares)
            prepare(base);
        else
            run(base, editions.at(arguments[2]));
        return EXIT_SUCCESS;
    } catch (const ProgramAborted&) {
        std::cerr << "tambudemo: avbrutt\n";
    } catch (const std::exception& error) {
        std::cerr << "tambudemo: " << error.what() << '\n';
    }
    return EXIT_FAILURE;
}

} // namespace
} // namespace tambu

int main(int argc, char* argv[])
{
    // The PDFs need fonts, but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    return tambu::demonstrate(QGuiApplication::arguments().mid(1));
}
