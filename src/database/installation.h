#pragma once

#include <QStringList>

#include <vector>

namespace tambu {

/// Where a database lies, or is to be made.
struct DatabaseSite {
    QString dataDirectory;
    QStringList directories; ///< made with a new database, each after the one it lies in
};

struct InstallationPlan {
    std::vector<DatabaseSite> sites;
    QString iniPath; ///< written with a new database, unless it is there
    QByteArray iniText;
};

struct LoadedTable {
    QString name;
    qsizetype rowCount = 0;
    bool isStarter = false;
};

struct InstalledDatabase {
    QString dataDirectory;
    bool isNew = false;
    std::vector<LoadedTable> tables;
};

/// Loads the reference tables of `referenceDirectory`, which may be left out, into every database of the plan. One that
/// is missing is made, and takes the built-in starter table for each that is not given; one that exists never does.
/// Throws Failure, naming file and line for a bad row, and has then changed nothing.
std::vector<InstalledDatabase> install(const InstallationPlan& plan, const QString& referenceDirectory = {});

} // namespace tambu
