#pragma once

#include "support/file_system.h"

#include <array>
#include <optional>

#include <linux/capability.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tambu::test {

/// While it lives, the rights of files under the directory bind this thread, also when the tests run as root. It works
/// there as a member of the files' group who owns none of them, since an NFS server that takes the root of its clients
/// for its own checks the user that it is sent, whatever the thread may do. Set the rights of owner and group alike.
/// On SMB it stays the owner that the mount shows, without root's rights.
class OrdinaryUser {
public:
    explicit OrdinaryUser(const QString& directory)
    {
        ::syscall(SYS_capget, &m_header, m_capabilities.data());
        auto fewer = m_capabilities;
        fewer[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &m_header, fewer.data());
        if (!isOnSmb(directory))
            m_fileUser = ::setfsuid(ordinaryId);
    }

    ~OrdinaryUser()
    {
        if (m_fileUser)
            ::setfsuid(*m_fileUser);
        ::syscall(SYS_capset, &m_header, m_capabilities.data());
    }

    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    static constexpr uid_t ordinaryId = 60'000;

    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> m_capabilities{};
    std::optional<int> m_fileUser; ///< the thread's user for files before
};

} // namespace tambu::test
