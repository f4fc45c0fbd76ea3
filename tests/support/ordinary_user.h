#pragma once

#include <array>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tambu::test {

/// While it lives, the rights of files bind this thread, also when the tests run as root.
class OrdinaryUser {
public:
    OrdinaryUser()
    {
        ::syscall(SYS_capget, &m_header, m_capabilities.data());
        auto fewer = m_capabilities;
        fewer[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &m_header, fewer.data());
    }

    ~OrdinaryUser() { ::syscall(SYS_capset, &m_header, m_capabilities.data()); }

    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> m_capabilities{};
};

} // namespace tambu::test
