/*
 * Reads the process's surroundings anew at each call, from environment variables, the account
 * database and procfs.
 */
#include "platform/machine.h"

#include <QFile>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace tambu {

QString loginName()
{
    // Trimmed first, so a name of blanks alone counts as unset.
    if (QString name = qEnvironmentVariable("USERNAME").trimmed(); !name.isEmpty())
        return name;
    if (const passwd* account = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(account->pw_name);
    return QSysInfo::machineHostName();
}

QString tempDirectoryFromEnvironment()
{
    const QString temp = qEnvironmentVariable("TEMP").trimmed();
    return temp.isEmpty() ? qEnvironmentVariable("TMP").trimmed() : temp;
}

MemoryFigures memoryFigures()
{
    QFile pages("/proc/self/statm");
    // Field 1 counts resident pages: "5000 1200 300" gives 1200, or 4915200 bytes with pages of
    // 4096. An unreadable file gives 0.
    const qint64 resident = pages.open(QIODevice::ReadOnly) ? pages.readAll().split(' ').value(1).toLongLong() : 0;
    const qint64 pageSize = ::sysconf(_SC_PAGESIZE);
    return {resident * pageSize, ::sysconf(_SC_AVPHYS_PAGES) * pageSize};
}

} // namespace tambu
