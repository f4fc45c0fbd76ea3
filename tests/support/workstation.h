#pragma once

#include "frame/app.h"
#include "support/printers.h"
#include "support/scripted_ui.h"

#include <QDir>
#include <QTemporaryDir>

namespace tambu::test {

/// The day on which every test runs, at 10:30:00.
inline const QDate testDay(2025, 3, 14);

/// A fresh installation with the starter tables, gone after the test. Its own office is 2340 "Vest", and it has a
/// temp directory of its own. Under scripts/file-server it lies on that server.
class Installation {
public:
    Installation();

    /// The same installation through another of the file server's mounts; this one is number 0. Without a server
    /// there is no difference.
    Installation seenFrom(int workstation) const;

    /// `path("inn/a.txt")`
    QString path(const QString& relative = {}) const;
    /// The same on the file server's own disk, where its administrator works. Without a server there is no difference.
    QString onServer(const QString& relative = {}) const;
    QString iniPath() const { return path(m_iniName); }
    /// Adds the line, or lines, to its ini file, each in place of any that names the same key, since a start takes a
    /// key's first line.
    void addIniLine(const QString& line) const;
    /// The names of the files in one of its directories.
    QStringList files(const QString& directory) const;
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;

private:
    std::shared_ptr<QTemporaryDir> m_scratch;
    QString m_base;
    QString m_iniName = "TAMBU.ini";
};

/// The current directory for as long as this lives. The error log of a start goes there.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const QString& path) { QDir::setCurrent(path); }
    ~WorkingDirectory() { QDir::setCurrent(m_before); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    QString m_before = QDir::currentPath();
};

/// The fixed clock, short waits, no directory service, and the user "TST1234", who has write right.
Environment testEnvironment();
/// The same for processes that really have to wait for each other.
Environment withRealWaits();

/// A started program with a scripted user. Make two on one installation to have two users.
struct Workstation {
    Workstation(const Installation& installation, Edition edition, Environment environment = testEnvironment());

    Store& db() const { return goApp.db(); }

    QDateTime now{testDay, QTime(10, 30)}; ///< what its clock shows
    ScriptedUi ui;
    TAMBUApp goApp;
};

} // namespace tambu::test
