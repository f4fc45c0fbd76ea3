/*
 * Parses lines of a key and a value into a hash and copies the values into the application's
 * members, using tables that pair each key with a pointer to member. LesIni picks one file,
 * applyIniFile reads and applies it, and then ties relative directories to the place of that file.
 * A key that is missing or empty leaves its member alone, so defaults have to be set beforehand.
 */
#include "frame/ini_file.h"

#include "frame/blmapp.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/text.h"

#include <QDir>
#include <QFileInfo>

namespace tambu {
namespace {

constexpr qsizetype maxLineLength = 254;
constexpr qint64 maxFileSize = 16 << 20;

// One row ties a key to the member it fills. Where `mark` is given, that flag is raised to record
// that the value came from the ini file; it is null for keys without such a flag.
template <class T>
struct Key {
    const char* name;
    T blmapp::*member;
    bool blmapp::*mark = nullptr;
};

constexpr Key<QString> directoryKeys[] = {
    {"kataloginn", &blmapp::DirInn, &blmapp::IniDirInn},
    {"katalogut", &blmapp::DirUt, &blmapp::IniDirUt},
    {"katalogtemp", &blmapp::DirTemp, &blmapp::IniDirTemp},
    {"katalogutok", &blmapp::DirUtOk, &blmapp::IniDirUtOk},
    {"katalogutokXML", &blmapp::DirUtOkXML},
    {"kataloginnbu", &blmapp::DirInnBu},
    {"kataloginnfeil", &blmapp::DirInnFeil},
    {"kataloginntmp", &blmapp::DirInnTmp},
    {"katalogbackup", &blmapp::DirBackup},
    {"katalogrestore", &blmapp::DirRestore},
    {"katalogdata", &blmapp::DirData},
    {"kataloghoved", &blmapp::DirStd},
    {"katalogfrikort", &blmapp::DirFrikort},
    {"katalogsamlet", &blmapp::DirDataSamlet},
    {"lagretilstasjon", &blmapp::LagreTilStasjon},
};

constexpr Key<QString> textKeys[] = {
    {"kontornummer", &blmapp::RegionFraInifil},
    {"ftpserver", &blmapp::gcFTPServer},
    {"ftpbruker", &blmapp::gcFTPUser},
    {"ftpkatalog", &blmapp::gcFTPDirectory},
    {"ftppassord", &blmapp::gcFTPPassword},
    {"ftpserverxml", &blmapp::gcFTPServerXML},
    {"ftpbrukerxml", &blmapp::gcFTPUserXML},
    {"ftpkatalogxml", &blmapp::gcFTPDirectoryXML},
    {"ftppassordxml", &blmapp::gcFTPPasswordXML},
    {"skriver2310", &blmapp::Skriver2310},
    {"skriver2320", &blmapp::Skriver2320},
    {"skriver2330", &blmapp::Skriver2330},
    {"skriver2340", &blmapp::Skriver2340},
    {"skriver2350", &blmapp::Skriver2350},
    {"skriver2360", &blmapp::Skriver2360},
};

constexpr Key<bool> switchKeys[] = {
    {"ingenrespons", &blmapp::IngenRespons},
    {"regioninndeling", &blmapp::Regionvis},
    {"xmltilblm", &blmapp::XMLFormatUt},
    {"frikortloggmodus", &blmapp::FrikortLoggModus},
};

constexpr Key<int> numberKeys[] = {
    {"apprecversjon", &blmapp::ApprecVersjon},
    {"frikortuttrekkversjon", &blmapp::FrikortUttrekkVersjon},
    {"testmodus", &blmapp::TestModus},
};

} // namespace

IniFile::IniFile(QByteArrayView bytes)
{
    for (const QString& line : splitLines(fromUtf8OrCodePage(bytes))) {
        // A long line is cut and each piece is parsed as a line of its own: 300 characters give
        // pieces of 254 and 46, and the second counts only if it has an "=" itself.
        for (qsizetype start = 0; start < line.size(); start += maxLineLength)
            addLine(line.mid(start, maxLineLength));
    }
}

void IniFile::addLine(QString line)
{
    line.replace(u'\t', u' ');
    // Only the first "=" divides the line, so "a=b=c" gives the key A with the value "b=c".
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return;
    const QString key = uppern(trimBlanks(line.left(equals)));
    QString value = trimBlanks(line.mid(equals + 1));
    // One closing backslash is dropped from the value of any key, not just of directories. A value
    // that is nothing but a backslash stays.
    if (value.size() > 1 && value.endsWith(u'\\'))
        value.chop(1);
    // An empty value is stored as well, so "ftpserver=" hides a later line that does fill that
    // key.
    if (!m_values.contains(key))
        m_values.insert(key, value);
}

QString IniFile::LesIniLinje(const QString& key) const
{
    return m_values.value(uppern(key));
}

void IniFile::applyTo(blmapp& goApp) const
{
    // Generic, because the tables differ in member type; `convert` turns the text into the type of
    // the member.
    const auto apply = [&](const auto& keys, auto convert) {
        for (const auto& key : keys) {
            const QString value = LesIniLinje(key.name);
            if (value.isEmpty())
                continue;
            goApp.*key.member = convert(value);
            if (key.mark)
                goApp.*key.mark = true;
        }
    };
    apply(directoryKeys, withoutTrailingSeparator);
    apply(textKeys, [](const QString& value) { return value; });
    // Any text other than JA, in either case, switches the member off; it does not keep the
    // default.
    apply(switchKeys, [](const QString& value) { return uppern(value) == u"JA"; });
    // Nine characters at most keep the number within an int: 999999999 is below 2147483647.
    apply(numberKeys, [](const QString& value) { return static_cast<int>(leadingNumber(value.left(9))); });
}

bool applyIniFile(blmapp& goApp, const QString& path)
{
    const auto bytes = readFile(path, maxFileSize);
    if (!bytes)
        return false;
    const IniFile ini(*bytes);
    ini.applyTo(goApp);

    // A relative directory is meant from the ini file, wherever the program was started. Left relative, it would also
    // reach the settings row and lead every other workstation into its own current directory.
    const QString iniDirectory = QFileInfo(resolvePath(path)).absolutePath();
    // The ini value is checked as well as the member, so a relative default that the file did not
    // set is left alone. With the file in C:/x, "katalogdata=data" becomes C:/x/data.
    for (const Key<QString>& key : directoryKeys) {
        QString& directory = goApp.*key.member;
        if (key.member != &blmapp::LagreTilStasjon && !ini.LesIniLinje(key.name).isEmpty() && isRelativePath(directory))
            directory = QDir::cleanPath(joinPath(iniDirectory, directory));
    }
    return true;
}

void LesIni(blmapp& goApp, const QString& iniPath, const QString& programDirectory)
{
    const QString name = gcSystem + ".ini";
    // Files are not merged: the first readable one ends the search, even if it sets few keys.
    for (const QString& path : {iniPath, name, joinPath(programDirectory, name)}) {
        if (applyIniFile(goApp, path))
            return;
    }
}

} // namespace tambu
