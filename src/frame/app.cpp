#include "frame/app.h"

#include "database/database_alone.h"
#include "database/schema.h"
#include "frame/directories.h"
#include "frame/error_handler.h"
#include "frame/ini_file.h"
#include "frame/logs.h"
#include "frame/repair.h"
#include "frame/upgrade.h"
#include "platform/files.h"
#include "platform/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tambu {
namespace {

/// A process that died while writing leaves a journal, and only who may write to the file can play that back.
void recoverFromJournal(const QString& path, std::chrono::milliseconds busyWait)
{
    if (fileExists(path + "-journal"))
        Store(path, Store::Access::ReadWrite, busyWait).value<int>("PRAGMA schema_version");
}

/// Whether a journal that the super-journal names is left in the directory. It names them by the paths that their
/// writer saw, which may be another mount's.
bool namesAJournalThatIsLeft(const QString& superJournal, const QString& directory)
{
    constexpr qint64 maxSize = 1 << 16;
    const std::optional<QByteArray> names = readFile(superJournal, maxSize);
    if (!names)
        return true;
    for (const QByteArray& name : names->split('\0')) {
        if (!name.isEmpty() && fileExists(joinPath(directory, QFileInfo(QFile::decodeName(name)).fileName())))
            return true;
    }
    return false;
}

/// A workstation that died in a commit over several files of the database can leave the super-journal that names their
/// journals. SQLite removes it when it plays back the last journal that names it, and never where it died before any
/// journal named it. Until every such journal is played back, the super-journal tells SQLite that their commit was not
/// done, so it may go only after that, and only while nobody else can be writing.
void removeForgottenSuperJournals(const QString& dataDirectory, RecordLocks& locks, std::chrono::milliseconds busyWait)
{
    const std::vector<FileEntry> superJournals = listFiles(dataDirectory, "*-mj?????????");
    if (superJournals.empty())
        return;
    const DatabaseAlone alone(locks);
    if (!alone)
        return;
    for (const QString& file : databaseFiles()) {
        try {
            recoverFromJournal(joinPath(dataDirectory, file), busyWait);
        } catch (const Failure&) {
            // Its journal is left, and keeps its super-journal. The file's own opening tells why.
        }
    }
    for (const FileEntry& superJournal : superJournals) {
        const QString path = joinPath(dataDirectory, superJournal.name);
        if (!namesAJournalThatIsLeft(path, dataDirectory))
            removeFile(path);
    }
}

QString sessionFile(const QString& tempDirectory, const QString& number)
{
    return joinPath(tempDirectory, number + ".sem");
}

/// A run that was killed could not remove its files, the send file with the password among them, nor its
/// session-number file, which would keep its number taken for good. Each run holds the claim on its session-number
/// file for its life, so whoever gets that claim knows that the run has ended, or that it has not yet begun to use the
/// number, and may remove its files while holding it.
void removeForgottenSessions(const QString& tempDirectory)
{
    static const QRegularExpression ofASession(
        QRegularExpression::anchoredPattern("(?:tmpu([0-9]{4})\\.tmp|([0-9]{4})\\.sem)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList numbers;
    for (const char* pattern : {"tmpu????.tmp", "????.sem"}) {
        for (const FileEntry& file : listFiles(tempDirectory, pattern)) {
            if (const QRegularExpressionMatch number = ofASession.match(file.name); number.hasMatch())
                numbers << number.captured(1) + number.captured(2);
        }
    }
    numbers.removeDuplicates();
    for (const QString& number : std::as_const(numbers)) {
        // A number without its file is made taken while its run's files are removed, and free again after.
        const QString semaphore = sessionFile(tempDirectory, number);
        std::ignore = createNewFile(semaphore);
        if (const std::optional<FileClaim> claim = FileClaim::take(semaphore)) {
            removeFile(joinPath(tempDirectory, "tmpu" + number + ".tmp"));
            removeFile(semaphore);
        }
    }
}

} // namespace

TAMBUApp::TAMBUApp(Edition edition, Ui& ui, Environment environment)
    : m_ui(ui)
    , m_environment(std::move(environment))
{
    gcVariant = edition;
    m_ui.m_app = this;
}

TAMBUApp::~TAMBUApp()
{
    removeFile(temporarySendFile());
    if (!SesjonsNr.isEmpty())
        SlettFil(SesjonsNr + ".sem");
    if (!SemaforFilnavn.isEmpty())
        removeFile(SemaforFilnavn);
    // Only now may another start remove what is left under the number.
    m_session.reset();
    m_ui.m_app = nullptr;
}

void TAMBUApp::Init(const QString& iniPath)
{
    try {
        Settinger();
        LesIni(*this, iniPath, QFileInfo(m_environment.programFile).absolutePath());
        InitKataloger(*this);
        m_directoriesKnown = !Avbryt;
        if (!Avbryt)
            InitDivOppsett();
        if (Avbryt)
            return;
        InitFoerAapneTab();
        Aapnetab();
        InitEtterAapneTab();
        m_started = true;
    } catch (const OperationSkipped&) {
        // The start cannot go on without what it failed to read.
        Avbryt = true;
    }
}

void TAMBUApp::Settinger()
{
    glHuxStartet = today() >= gdHuxDato;
    gcHuxTekst = glHuxStartet ? "HUX" : "BLM";
    BrukerId = trimBlanks(m_environment.loginName.left(8));
}

void TAMBUApp::InitDivOppsett()
{
    openTable(*this, "oppsett", [&] {
        openContainer();
        if (!m_store->queryOne<int>("SELECT dbversjon FROM oppsett"))
            throw Failure(errorNumber::unknown, "Tabellen er tom");
    });
    handleFailures();
    if (!NyVersjn(*this)) {
        Avbryt = true;
        return;
    }

    const Oppsett settings = readOppsett(db());
    VisMerknad = settings.vismerknad;
    EdiFormatNr = settings.ediformatnr;
    AutoKred = settings.autokred;
    FaktAuto = settings.faktauto;
    settleDirectories(*this);
    if (!isLocalOffice())
        LagreTilStasjon = "c:";
}

void TAMBUApp::InitFoerAapneTab()
{
    warnOfMissingDirectories(*this);
    if (isDirectory(DirTemp)) {
        removeForgottenSessions(DirTemp);
        takeSessionNumber();
    }
    removeForgottenPrintDrafts(joinPath(DirStd, printDirectoryName));
    if (isLocalOffice()) {
        const QString name = RegionNr + u'_' + leftAligned(BrukerId, 8) + ".sem";
        SemaforFilnavn = joinPath(joinPath(DirStdHoved, "brukere"), nativePath(name).replace(u'/', u'_'));
        removeFile(SemaforFilnavn);
        std::ignore = createNewFile(SemaforFilnavn);
    }
}

void TAMBUApp::takeSessionNumber()
{
    for (int number = 0; number <= 9999; ++number) {
        const QString semaphore = sessionFile(DirTemp, zeroFilled(number, 4));
        if (!createNewFile(semaphore))
            continue;
        m_session = FileClaim::take(semaphore);
        if (m_session) {
            SesjonsNr = zeroFilled(number, 4);
            return;
        }
        // Another start has taken the new file for a dead run's in the moment before it was claimed, and removes it:
        // only who holds the claim may, or a third start could take the number that the holder goes on using.
    }
    m_ui.message("Klarer ikke opprette midlertidige filer, katalog:\r" + DirTemp);
}

void TAMBUApp::InitEtterAapneTab()
{
    loggbruk(*this, "PSTART");
    if (!isLocalOffice())
        return;
    if (const Oppsett settings = readOppsett(db()); settings.tknr.isEmpty() || settings.tknavn.isEmpty()) {
        m_ui.message(
            QString(glHuxStartet ? "Informasjon om HUX-kontor mangler." : "Informasjon om trygdekontor mangler.")
            + "\rVennligst registrer dette i neste bilde");
        m_ui.blm0500();
    }
}

void TAMBUApp::openContainer()
{
    if (m_store)
        return;
    // A directory without a database gets no lock file either.
    const QString path = joinPath(DirData, containerFileName);
    if (!fileExists(path))
        throw Failure(errorNumber::fileMissing, "Filen finnes ikke eller kan ikke åpnes", path);
    if (!m_locks)
        m_locks = std::make_unique<RecordLocks>(joinPath(DirData, lockFileName), m_environment.lockWait);
    if (!m_locks->openShared())
        throw Failure(errorNumber::fileInUse, "Databasen er i bruk av en annen bruker");
    // None can be running while the database is open here.
    removeForgottenRepairs(DirData);
    removeForgottenSuperJournals(DirData, *m_locks, m_environment.lockWait);
    m_damagedFiles = damagedFiles(*this);
    checkNotDamaged(path, m_damagedFiles);
    // Not before: a repair that we had to wait for has put another file in its place.
    auto store = std::make_unique<Store>(path, Store::Access::ReadWrite, m_environment.lockWait);
    store->takeTurnsAt(m_locks->turnstile());
    store->whenDamaged([directory = DirData] { recordDamage(directory); });
    // First, since it waits its turn to read the schema, which the pragmas would otherwise do out of turn.
    checkLength(*store, "main", path);
    store->executeAlone("PRAGMA synchronous = FULL");
    store->executeAlone("PRAGMA cache_size = -19500"); // in KiB: just under 20,000,000 bytes
    m_store = std::move(store);
}

void TAMBUApp::handleFailures()
{
    m_store->setFailureHandler([this](const Failure& failure) { logerror(*this, failure); });
}

void TAMBUApp::Aapnetab()
{
    if (m_store)
        m_store->setFailureHandler({});
    const auto& tables = schemaTables();
    for (auto table = tables.begin(); table != tables.end(); ++table) {
        openTable(*this, QString::fromStdString(table->sql.name), [&] {
            // A repair closes the database, and with it the tables opened so far.
            std::for_each(m_store ? table : tables.begin(), table + 1, [this](const auto& next) { open(next); });
        });
    }
    handleFailures();
    m_tablesOpen = true;
}

void TAMBUApp::open(const TableDefinition& table)
{
    openContainer();
    // The free tables are attached read-only, or every commit would pay for a journal over several files.
    const QString name = QString::fromStdString(table.sql.name);
    if (table.isFree && !m_store->value<bool>("SELECT 1 FROM pragma_database_list WHERE name = ?", name)) {
        const QString path = joinPath(DirData, table.fileName());
        checkNotDamaged(path, m_damagedFiles);
        recoverFromJournal(path, m_environment.lockWait);
        m_store->attach(path, table.sql.name, Store::Access::ReadOnly);
        checkLength(*m_store, table.sql.name, path);
    }
    m_store->queryOne<int>("SELECT 1 FROM " + table.sql.name + " NOT INDEXED LIMIT 1");
    if (!table.isFree)
        completeTable(*m_store, table);
}

void TAMBUApp::closeDatabase()
{
    m_tablesOpen = false;
    m_store.reset();
}

void TAMBUApp::Avslutt()
{
    loggbruk(*this, "PAVSLUTT");
    if (m_locks)
        m_locks->releaseAll();
}

void TAMBUApp::SettCurr(int oppgjoerid, int previousId, bool withoutDisplay)
{
    if (oppgjoerid > 0) {
        const Oppgjoer settlement = db().snapshot([&] {
            Oppgjoer row = findOppgjoer(db(), oppgjoerid).value_or(Oppgjoer());
            setCurrentDepartment(row.orgnummer, row.avdelingsnr);
            return row;
        });
        CurrOppgjoerId = oppgjoerid;
        CurrOppgjoerNr = settlement.oppgjoernr;
        GmlOppgjoerId = previousId;
    } else {
        CurrOppgjoerId = 0;
        CurrOppgjoerNr = CurrOrgNummer = CurrAvdelingsNr = CurrLeverandoerNavn = CurrAvdelingsNavn = QString();
    }
    CurrLoepeNr = 0;
    if (!withoutDisplay)
        VisCurr();
}

void TAMBUApp::setCurrentDepartment(const QString& orgnummer, const QString& avdelingsnr)
{
    db().snapshot([&] {
        const auto workshop = findLeverandoer(db(), orgnummer);
        const auto department = findAvdeling(db(), orgnummer, avdelingsnr);
        CurrLeverandoerNavn = workshop ? workshop->navn : QString();
        CurrAvdelingsNavn = department ? department->avdelingsnavn : QString();
    });
    CurrOrgNummer = orgnummer;
    CurrAvdelingsNr = avdelingsnr;
}

void TAMBUApp::VisCurr()
{
    if (CurrOrgNummer.isEmpty() || CurrOppgjoerId == 0) {
        m_ui.showCurrentSettlement({}, {});
        return;
    }
    QString keys = TxtLeverandor + ": " + leftAligned(CurrOrgNummer, 9) + " Avdeling: " + trimBlanks(CurrAvdelingsNr);
    if (!CurrOppgjoerNr.isEmpty()) {
        keys += " Oppgjør: " + leftAligned(CurrOppgjoerNr, 9);
        if (db().value<bool>("SELECT ugyldig FROM oppgjoer WHERE oppgjoerid = ?", CurrOppgjoerId))
            keys += " UGYLDIGGJORT";
    }
    QString names = trimBlanks(CurrLeverandoerNavn) + u' ' + leftAligned(CurrAvdelingsNavn, 30);
    if (isHeadOffice()) {
        const MemoryFigures memory = memoryFigures();
        names += QString(" Brukt minne: %1, tilgj: %2").arg(memory.inUse).arg(memory.available);
    }
    m_ui.showCurrentSettlement(keys.left(80), names);
}

QString TAMBUApp::temporarySendFile() const
{
    if (SesjonsNr.isEmpty())
        return joinPath(QDir::tempPath(), QString("tmpu-%1.tmp").arg(QCoreApplication::applicationPid()));
    return joinPath(DirTemp, "tmpu" + SesjonsNr + ".tmp");
}

void TAMBUApp::SlettFil(const QString& name) const
{
    removeFile(joinPath(DirTemp, name));
}

} // namespace tambu
