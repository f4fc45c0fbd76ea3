#pragma once

#include "database/record_locks.h"
#include "database/rows.h"
#include "frame/blmapp.h"
#include "frame/ui.h"
#include "platform/directory_service.h"
#include "platform/file_claim.h"
#include "platform/machine.h"

namespace tambu {

struct TableDefinition;

/// What the application object takes from the machine it runs on.
struct Environment {
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    QString loginName = tambu::loginName();
    QString programFile; ///< full path
    std::function<DirectoryUser(const QString&)> lookUpUser = lookUpDirectoryUser;
    std::chrono::milliseconds lockWait = std::chrono::seconds(4);
    std::chrono::milliseconds counterPause = std::chrono::seconds(1); ///< between the counters' tries
    /// How long a settlement file written just now is watched for another program that is still writing it.
    std::chrono::milliseconds quietFile = std::chrono::seconds(1);
    /// How long a control judges invoices before it commits what it has judged.
    std::chrono::milliseconds controlSlice = std::chrono::milliseconds(100);
};

/// The application object, passed around as `goApp`: one workstation's state, clock, database and user.
class TAMBUApp : public blmapp {
public:
    TAMBUApp(Edition edition, Ui& ui, Environment environment);
    /// Removes this run's files.
    ~TAMBUApp();
    TAMBUApp(const TAMBUApp&) = delete;
    TAMBUApp& operator=(const TAMBUApp&) = delete;

    /// The start. When it fails, `Avbryt` is set, or ProgramAborted is thrown.
    void Init(const QString& iniPath);
    /// Logs the end of the run and releases all locks.
    void Avslutt();

    Ui& ui() const { return m_ui; }
    const Environment& environment() const { return m_environment; }
    QDateTime now() const { return m_environment.clock(); }
    QDate today() const { return now().date(); }

    /// A failure of a transaction or a lone statement goes to the error handler by itself (see error_handler.h).
    Store& db() const { return *m_store; }
    RecordLocks& locks() const { return *m_locks; }
    bool hasStarted() const { return m_started; }
    /// From the moment the start has settled the installation's directories.
    bool directoriesAreKnown() const { return m_directoriesKnown; }
    bool tablesAreOpen() const { return m_tablesOpen; }
    bool inTransaction() const { return m_store && m_store->inTransaction(); }

    /// Opens the database, unless it is open, and its sixteen tables; a table that will not open ends the program.
    void Aapnetab();
    /// Closes the files of the database; db() must not be used until Aapnetab(). The locks stay.
    void closeDatabase();
    /// Packs the files of the data directory and rebuilds their indexes, unless another workstation has the database
    /// open. Ends this workstation's record locks either way. Failures of single files are always told.
    void Reindekser(bool skipMessages = false);

    /// Makes a settlement current, or none with 0. Takes no lock.
    void SettCurr(int oppgjoerid, int previousId = 0, bool withoutDisplay = false);
    /// Sets the current workshop and department with their registered names.
    void setCurrentDepartment(const QString& orgnummer, const QString& avdelingsnr);
    /// Shows the current settlement on the status strip.
    void VisCurr();

    /// The path of the send file while it is being written; the destructor removes the file.
    QString temporarySendFile() const;

    /// The object name of the screen on top, for the error log.
    QString activeScreen;

private:
    void Settinger();
    void InitDivOppsett();
    void InitFoerAapneTab();
    void InitEtterAapneTab();
    void openContainer();
    void open(const TableDefinition& table);
    void handleFailures();
    void takeSessionNumber();
    void SlettFil(const QString& name) const;

    Ui& m_ui;
    Environment m_environment;
    std::unique_ptr<RecordLocks> m_locks;
    std::unique_ptr<Store> m_store;
    bool m_tablesOpen = false;
    bool m_started = false;
    bool m_directoriesKnown = false;
    QStringList m_damagedFiles;         ///< found so by a check that damage met at work asked for
    std::optional<FileClaim> m_session; ///< on the session-number file, which tells others that this run goes on
};

} // namespace tambu
