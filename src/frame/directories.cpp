#include "frame/directories.h"

#include "frame/app.h"
#include "frame/error_handler.h"
#include "frame/region.h"
#include "platform/files.h"
#include "platform/text.h"

#include <QDir>
#include <QFileInfo>

namespace tambu {
namespace {

struct StandardDirectory {
    QString blmapp::*member;
    const char* name;
    bool perRegion = true;
};

constexpr StandardDirectory standardDirectories[] = {
    {&blmapp::DirInn, "inn"},
    {&blmapp::DirInnBu, "innbu"},
    {&blmapp::DirInnFeil, "innfeil"},
    {&blmapp::DirInnTmp, "inntmp"},
    {&blmapp::DirUt, "ut"},
    {&blmapp::DirUtOk, "utok"},
    {&blmapp::DirUtOkXML, "utokxml"},
    {&blmapp::DirBackup, "backup"},
    {&blmapp::DirRestore, "restore"},
    {&blmapp::DirData, "data"},
    {&blmapp::DirFrikort, "frikort", false},
};

void applyDefaults(TAMBUApp& goApp)
{
    const QFileInfo program(goApp.environment().programFile);
    const QFileInfo programHere(QDir::current(), program.fileName());
    if (goApp.DirStd.isEmpty())
        goApp.DirStd = (programHere.isFile() ? programHere : program).absolutePath();
    goApp.DirStdHoved = goApp.DirStd;
    if (goApp.isLocalOffice() && programHere.isFile())
        goApp.ProgramDato = programHere.lastModified().toString(u"yyyyMMdd HH:mm:ss");

    for (const StandardDirectory& directory : standardDirectories) {
        if ((goApp.*directory.member).isEmpty())
            goApp.*directory.member = joinPath(goApp.DirStd, directory.name);
    }
    if (goApp.DirDataSamlet.isEmpty())
        goApp.DirDataSamlet = joinPath(goApp.DirStd, goApp.isLocalOffice() ? "samlet/data" : "data");
    if (goApp.DirTemp.isEmpty()) {
        const QString temp = tempDirectoryFromEnvironment();
        goApp.IniDirTemp = !temp.isEmpty();
        goApp.DirTemp = withoutTrailingSeparator(goApp.IniDirTemp ? temp : QDir::tempPath());
    }
}

void moveIntoRegion(TAMBUApp& goApp)
{
    for (const StandardDirectory& directory : standardDirectories) {
        if (directory.perRegion)
            goApp.*directory.member = DirJust(goApp.*directory.member, directory.name, goApp.RegionNr);
    }
    goApp.DirStd = joinPath(goApp.DirStd, goApp.RegionNr);
}

} // namespace

void InitKataloger(TAMBUApp& goApp)
{
    applyDefaults(goApp);
    if (goApp.isLocalOffice()) {
        findRegionAndWriteRight(goApp);
        if (goApp.Regionvis)
            moveIntoRegion(goApp);
    }
    if (!isDirectory(goApp.DirData)) {
        goApp.ui().message("Katalog for databasefiler finnes ikke,\reller er ikke skrivbar: " + goApp.DirData);
        goApp.Avbryt = true;
    }
}

QString DirJust(const QString& directory, const QString& standardName, const QString& region)
{
    QString path = nativePath(trimBlanks(directory));
    const QString ending = u'/' + uppern(standardName);
    if (!uppern(path).endsWith(ending))
        return path;
    return path.chopped(ending.size()) + u'/' + region + ending;
}

void settleDirectories(TAMBUApp& goApp)
{
    const Oppsett settings = readOppsett(goApp.db());
    const auto settle = [&](QString& directory, bool namedByIni, const QString& stored, const std::string& column) {
        if (!namedByIni && !trimBlanks(stored).isEmpty()) {
            directory = nativePath(trimBlanks(stored));
        } else if (directory != stored) {
            const auto writeBack = [&] { goApp.db().execute("UPDATE oppsett SET " + column + " = ?", directory); };
            attempt(goApp, [&] { changeSettings(goApp, writeBack); });
        }
    };
    settle(goApp.DirInn, goApp.IniDirInn, settings.kataloginn, "kataloginn");
    settle(goApp.DirUt, goApp.IniDirUt, settings.katalogut, "katalogut");
    if (!settings.kataloglokal.isEmpty())
        settle(goApp.DirTemp, goApp.IniDirTemp, settings.kataloglokal, "kataloglokal");
}

void warnOfMissingDirectories(TAMBUApp& goApp)
{
    const auto test = [&](const QString& directory, const QString& warning) {
        if (!isOnDiskette(directory) && !isDirectory(directory))
            goApp.ui().message(warning + directory);
    };
    const QString missing = "finnes ikke, eller er ikke skrivbar:\r";

    test(goApp.DirInn, "Katalog for innlesning av oppgjør finnes ikke,\reller er ikke skrivbar: ");
    test(goApp.DirInnBu, "Katalog for sikkerhetskopi av innleste oppgjør\r" + missing);
    test(goApp.DirInnFeil, "Katalog for lagring av innleste oppgjør\rmed feil " + missing);
    if (goApp.isWorkshop()) {
        test(goApp.DirUt, "Katalog for utlegg av oppgjør for sending\rtil " + goApp.gcHuxTekst + u' ' + missing);
        test(goApp.DirUtOk, "Katalog for mottak av statusmeldinger fra EDI-system\r" + missing);
    } else {
        test(goApp.DirUtOk, "Katalog for responsmeldinger til " + goApp.gcHuxTekst + "s EDI-system\r" + missing);
    }
    if (goApp.isLocalOffice()) {
        test(goApp.DirBackup, "Katalog for utlegg av sikkerhetskopi\r" + missing);
        test(goApp.DirRestore, "Katalog for innhenting av sikkerhetskopi\r" + missing);
    }
    if (!isDirectory(goApp.DirTemp))
        goApp.ui().message("Katalog for lokale midlertidige filer finnes ikke,\reller er ikke skrivbar: "
                           + goApp.DirTemp);
}

} // namespace tambu
