#pragma once

#include <QString>

#include <sys/statfs.h>

namespace tambu::test {

/// Whether the path lies on an SMB mount, whose server decides every right as the account of the mount, and which
/// without Unix extensions shows every file with the owner and rights of its mount options, whatever chmod sets.
inline bool isOnSmb(const QString& path)
{
    constexpr long smb2Magic = 0xFE534D42;
    constexpr long cifsMagic = 0xFF534D42;
    struct statfs status = {};
    return ::statfs(path.toLocal8Bit().constData(), &status) == 0
        && (status.f_type == smb2Magic || status.f_type == cifsMagic);
}

} // namespace tambu::test
