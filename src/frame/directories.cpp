/*
 * Settles where the program finds its files. Paths pass through stages whose order matters: what
 * the ini file named stands, gaps are filled from the base directory, a divided local office then
 * gets its region's level put in, and once the database is open the settings row has its say on
 * three of them. installationIn() goes through the same stages on a state object of its own, for
 * every region at once and without a running application. The print drafts at the end depend on a
 * name pattern that writer and remover share.
 */
#include "frame/directories.h"

#include "database/schema.h"
#include "frame/app.h"
#include "frame/error_handler.h"
#include "frame/ini_file.h"
#include "frame/region.h"
#include "platform/file_claim.h"
#include "platform/files.h"
#include "platform/text.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace tambu {
namespace {

// Pointers to members let one table drive the filling in, the regional move and the anchoring.
struct StandardDirectory {
    QString blmapp::*member;
    const char* name;
    bool perRegion = true;
};

// A name here is both the default last level and what DirJust() looks for when it puts in the
// region, so the two uses stay in step. `frikort` is shared by the regions and keeps its place.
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

void applyStandardDirectories(blmapp& goApp)
{
    // Kept before moveIntoRegion() adds the region to `DirStd`; relative paths from the settings
    // row are later resolved against it.
    goApp.DirStdHoved = goApp.DirStd;
    for (const StandardDirectory& directory : standardDirectories) {
        if ((goApp.*directory.member).isEmpty())
            goApp.*directory.member = joinPath(goApp.DirStd, directory.name);
    }
}

void applyDefaults(TAMBUApp& goApp)
{
    const QFileInfo program(goApp.environment().programFile);
    const QFileInfo programHere(QDir::current(), program.fileName());
    // A copy of the program in the current directory decides the base before the directory of the
    // running program does. The base must be known before the standard directories are derived
    // from it.
    if (goApp.DirStd.isEmpty())
        goApp.DirStd = (programHere.isFile() ? programHere : program).absolutePath();
    if (goApp.isLocalOffice() && programHere.isFile())
        goApp.ProgramDato = programHere.lastModified().toString(u"yyyyMMdd HH:mm:ss");

    applyStandardDirectories(goApp);
    if (goApp.DirDataSamlet.isEmpty())
        goApp.DirDataSamlet = joinPath(goApp.DirStd, goApp.isLocalOffice() ? "samlet/data" : "data");
    if (goApp.DirTemp.isEmpty()) {
        const QString temp = tempDirectoryFromEnvironment();
        // A temp directory from the environment is marked as if the ini file had named it, so
        // settleDirectories() does not replace it with the one in the settings row, which all
        // workstations share.
        goApp.IniDirTemp = !temp.isEmpty();
        goApp.DirTemp = withoutTrailingSeparator(goApp.IniDirTemp ? temp : QDir::tempPath());
    }
}

// Must run once per set of paths, as a second run would put the region in twice. With region 03, a
// base of /srv/x becomes /srv/x/03, while `DirStdHoved` stays /srv/x.
void moveIntoRegion(blmapp& goApp)
{
    for (const StandardDirectory& directory : standardDirectories) {
        if (directory.perRegion)
            goApp.*directory.member = DirJust(goApp.*directory.member, directory.name, goApp.RegionNr);
    }
    goApp.DirStd = joinPath(goApp.DirStd, goApp.RegionNr);
}

/// A relative path is meant for a program that is started where its ini file lies, which the installer seldom is.
void anchorDirectories(blmapp& settings, const QString& root)
{
    const auto anchor = [&](QString& path) {
        if (isRelativePath(path))
            path = QDir::cleanPath(joinPath(root, path));
    };
    anchor(settings.DirStd);
    anchor(settings.DirStdHoved);
    for (const StandardDirectory& directory : standardDirectories)
        anchor(settings.*directory.member);
}

/// What the ini file puts outside the base is its administrator's to make, but for the data directory.
DatabaseSite siteOf(const blmapp& settings)
{
    // Without regions `DirStd` equals `DirStdHoved`, so the list can hold the same path twice.
    QStringList directories = {settings.DirStdHoved, joinPath(settings.DirStdHoved, "brukere"), settings.DirStd,
                               joinPath(settings.DirStd, printDirectoryName), settings.DirData};
    for (const QString& directory : {settings.DirInn, settings.DirInnBu, settings.DirInnFeil, settings.DirUt,
                                     settings.DirUtOk, settings.DirBackup, settings.DirRestore}) {
        if (directory.startsWith(joinPath(settings.DirStdHoved, {})))
            directories << directory;
    }
    return {settings.DirData, directories};
}

std::vector<DatabaseSite> regionalSites(const blmapp& undivided)
{
    QStringList numbers;
    for (const Region& region : regions)
        numbers << region.number;
    // A region that the ini file names counts even when the built-in table lacks it.
    if (!undivided.RegionFraInifil.isEmpty() && !numbers.contains(undivided.RegionFraInifil))
        numbers << undivided.RegionFraInifil;

    std::vector<DatabaseSite> sites;
    for (const QString& number : numbers) {
        // Every region starts from a fresh copy, because moveIntoRegion() changes the paths in
        // place.
        blmapp settings = undivided;
        settings.RegionNr = number;
        moveIntoRegion(settings);
        sites.push_back(siteOf(settings));
    }
    const auto isUnused = [](const DatabaseSite& site) { return !isDirectory(site.dataDirectory); };
    // Sites without a data directory are dropped if at least one site has one. If none has, they
    // all stay, so that a new installation covers every region.
    if (!std::ranges::all_of(sites, isUnused))
        std::erase_if(sites, isUnused);
    return sites;
}

/// A data directory under another name than the standard one is shared by all regions, and so may a link be.
std::vector<DatabaseSite> withoutRepeats(const std::vector<DatabaseSite>& sites)
{
    std::vector<DatabaseSite> distinct;
    for (const DatabaseSite& site : sites) {
        const auto same = std::ranges::find_if(distinct, [&](const DatabaseSite& earlier) {
            // Paths are resolved before they are compared, so two spellings of one directory count
            // as one site.
            return QDir(resolvePath(earlier.dataDirectory)) == QDir(resolvePath(site.dataDirectory));
        });
        // A repeated site still hands over its directories, since its region has input and output
        // directories of its own.
        if (same == distinct.end())
            distinct.push_back(site);
        else
            same->directories += site.directories;
    }
    return distinct;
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
    // Tested after the move, so that it is the region's own data directory that must exist.
    if (!isDirectory(goApp.DirData)) {
        goApp.ui().message("Katalog for databasefiler finnes ikke,\reller er ikke skrivbar: " + goApp.DirData);
        goApp.Avbryt = true;
    }
}

QString DirJust(const QString& directory, const QString& standardName, const QString& region)
{
    // /srv/x/inn with the standard name inn and region 03 gets 03 between x and the last level,
    // which comes out in the form uppern() gives it. A path that ends otherwise, such as
    // /srv/x/mail, comes back without a region.
    QString path = nativePath(trimBlanks(directory));
    const QString ending = u'/' + uppern(standardName);
    if (!uppern(path).endsWith(ending))
        return path;
    return path.chopped(ending.size()) + u'/' + region + ending;
}

void settleDirectories(TAMBUApp& goApp)
{
    // The database must be open by now, and `DirStdHoved` settled.
    const Oppsett settings = readOppsett(goApp.db());
    // The row serves every workstation, each in a current directory of its own, so it gives whole paths only. A
    // relative one that it holds from before was meant from the installation's base, as the general settings take one
    // typed there, and is stored whole from now on.
    const auto settle = [&](QString& directory, bool namedByIni, const QString& stored, const std::string& column) {
        // A whole path in the row wins unless the ini file named the directory. With the base
        // /srv/x, a stored inn becomes /srv/x/inn. In the remaining cases the directory in use
        // stands and is written to the row if that differs.
        const QString storedPath = nativePath(trimBlanks(stored));
        if (!namedByIni && !storedPath.isEmpty()) {
            if (!isRelativePath(storedPath)) {
                directory = storedPath;
                return;
            }
            directory = QDir::cleanPath(joinPath(goApp.DirStdHoved, storedPath));
        }
        if (directory != stored && !isRelativePath(directory)) {
            // SQL cannot bind a column name, so it is joined into the text; it comes from the
            // literals in the calls below.
            const auto writeBack = [&] { goApp.db().execute("UPDATE oppsett SET " + column + " = ?", directory); };
            // When the user chooses to ignore a failed write, the start goes on with the directory
            // already set.
            attempt(goApp, [&] { changeSettings(goApp, writeBack); });
        }
    };
    settle(goApp.DirInn, goApp.IniDirInn, settings.kataloginn, "kataloginn");
    settle(goApp.DirUt, goApp.IniDirUt, settings.katalogut, "katalogut");
    // An empty column stays empty, so one workstation's temp directory does not become that of the
    // others.
    if (!settings.kataloglokal.isEmpty())
        settle(goApp.DirTemp, goApp.IniDirTemp, settings.kataloglokal, "kataloglokal");
}

void warnOfMissingDirectories(TAMBUApp& goApp)
{
    const auto test = [&](const QString& directory, const QString& warning) {
        // Paths on a diskette are not tested, so a drive without a disk gives no warning.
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

InstallationPlan installationIn(const QString& base)
{
    const QString root = QDir::cleanPath(resolvePath(base));
    const QString iniPath = joinPath(root, gcSystem + ".ini");
    blmapp settings;
    settings.DirStd = root;
    // A missing ini file is no error, as the defaults then serve. One that exists but cannot be
    // read stops the work, because the defaults might point to the wrong databases.
    if (!applyIniFile(settings, iniPath) && fileExists(iniPath))
        throw Failure(errorNumber::accessDenied, "Kan ikke lese filen " + iniPath);
    applyStandardDirectories(settings);
    anchorDirectories(settings, root);

    std::vector<DatabaseSite> sites = settings.Regionvis ? regionalSites(settings) : std::vector<DatabaseSite>();
    // The division means nothing to the other two editions, which go on using a database from before it.
    if (!settings.Regionvis || fileExists(joinPath(settings.DirData, containerFileName)))
        sites.push_back(siteOf(settings));
    return {withoutRepeats(sites), iniPath, "kataloghoved=" + root.toUtf8() + '\n'};
}

// The dot in front and the ending .part are what removeForgottenPrintDrafts() searches for, so
// change them together. The UUID keeps two prints of the same name apart.
QString printDraftName(const QString& name)
{
    return '.' + name + '_' + QUuid::createUuid().toString(QUuid::Id128) + ".part";
}

void removeForgottenPrintDrafts(const QString& directory)
{
    // Names that begin with a dot are hidden files on Unix, and QDir leaves those out unless asked
    // for them.
    const QStringList drafts =
        QDir(resolvePath(directory)).entryList({".*.part"}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : drafts) {
        const QString path = joinPath(directory, name);
        // While a workstation is still writing, it holds the claim, and the draft is passed over.
        // The claim taken here lasts until the file has been removed.
        if (const std::optional<FileClaim> claim = FileClaim::take(path))
            removeFile(path);
    }
}

} // namespace tambu
