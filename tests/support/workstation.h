#pragma once

#include "frame/app.h"
#include "support/printers.h"
#include "support/scripted_ui.h"

#include <QTemporaryDir>

namespace tambu::test {

/// The day on which every test runs, at 10:30:00.
inline const QDate testDay(2025, 3, 14);

/// A fresh installation with the starter tables, gone after the test. Its own office is 2340 "Vest", and it has a
/// temp directory of its own.
class Installation {
public:
    Installation();

    /// `path("inn/a.txt")`
    QString path(const QString& relative = {}) const;
    QString iniPath() const { return path("TAMBU.ini"); }
    void addIniLine(const QString& line) const;
    /// The names of the files in one of its directories.
    QStringList files(const QString& directory) const;
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;

private:
    QTemporaryDir m_directory;
};

/// The fixed clock, short waits, no directory service, and the user "TST1234", who has write right.
Environment testEnvironment();

/// A started program with a scripted user. Make two on one installation to have two users.
struct Workstation {
    Workstation(const Installation& installation, Edition edition, Environment environment = testEnvironment());

    Store& db() const { return goApp.db(); }

    QDateTime now{testDay, QTime(10, 30)}; ///< what its clock shows
    ScriptedUi ui;
    TAMBUApp goApp;
};

} // namespace tambu::test
