#include "platform/directory_service.h"

#include <ldap.h>
#include <sys/time.h>

#include <array>
#include <memory>

namespace tambu {

namespace {

constexpr timeval patience = {3, 0};

struct Release {
    void operator()(LDAP* connection) const { ldap_unbind_ext_s(connection, nullptr, nullptr); }
    void operator()(LDAPMessage* message) const { ldap_msgfree(message); }
    void operator()(berval** values) const { ldap_value_free_len(values); }
    void operator()(char* text) const { ldap_memfree(text); }
};

template <typename T>
using Owned = std::unique_ptr<T, Release>;

QStringList configuredServers()
{
    char* uris = nullptr;
    ldap_get_option(nullptr, LDAP_OPT_URI, &uris);
    const Owned<char> owner(uris);
    return QString::fromUtf8(uris).split(' ', Qt::SkipEmptyParts);
}

/// Only a handle: libldap connects at the first request.
Owned<LDAP> newConnection(const QString& uri)
{
    LDAP* handle = nullptr;
    if (ldap_initialize(&handle, uri.toUtf8().constData()) != LDAP_SUCCESS)
        return nullptr;
    Owned<LDAP> connection(handle);

    const auto set = [handle](int option, const void* value) {
        return ldap_set_option(handle, option, value) == LDAP_OPT_SUCCESS;
    };
    const int version = LDAP_VERSION3;
    // A referral would let a server that nobody configured decide who may write.
    const bool ready = set(LDAP_OPT_PROTOCOL_VERSION, &version) && set(LDAP_OPT_REFERRALS, LDAP_OPT_OFF)
        && set(LDAP_OPT_RESTART, LDAP_OPT_ON) && set(LDAP_OPT_NETWORK_TIMEOUT, &patience)
        && set(LDAP_OPT_TIMEOUT, &patience);
    // Unless it connects asynchronously, libldap 2.5 ignores the time-out in the TLS handshake and spins for ever.
    if (!ready || (uri.startsWith("ldaps:") && !set(LDAP_OPT_CONNECT_ASYNC, LDAP_OPT_ON)))
        return nullptr;
    return connection;
}

/// GSSAPI asks only whom to act as, and no answer means the ticket's owner.
int answerNothing(LDAP*, unsigned, void*, void*)
{
    return LDAP_SUCCESS;
}

/// Bound with the user's ticket if that works, else anonymous; null when the server does not answer.
Owned<LDAP> connectTo(const QString& uri)
{
    Owned<LDAP> connection = newConnection(uri);
    if (!connection)
        return nullptr;

    // Trying is the only way to learn of a ticket without linking Kerberos itself.
    const int result = ldap_sasl_interactive_bind_s(connection.get(), nullptr, "GSSAPI", nullptr, nullptr,
                                                    LDAP_SASL_QUIET, answerNothing, nullptr);
    if (result == LDAP_SUCCESS)
        return connection;
    if (result == LDAP_SERVER_DOWN || result == LDAP_CONNECT_ERROR || result == LDAP_TIMEOUT)
        return nullptr;
    // The failed bind may have stopped half-way. A new connection is anonymous as it is.
    return newConnection(uri);
}

/// The servers are tried here, one by one, because libldap does not go on to the next when it connects asynchronously.
Owned<LDAP> connectToDirectory()
{
    for (const QString& uri : configuredServers()) {
        if (Owned<LDAP> connection = connectTo(uri))
            return connection;
    }
    return nullptr;
}

QByteArray filterFor(const QString& loginName)
{
    QByteArray name = loginName.toUtf8();
    berval plain = {static_cast<ber_len_t>(name.size()), name.data()};
    berval escaped = {};
    ldap_bv2escaped_filter_value(&plain, &escaped);
    const Owned<char> owner(escaped.bv_val);
    const QByteArray value(escaped.bv_val, static_cast<qsizetype>(escaped.bv_len));
    return "(|(sAMAccountName=" + value + ")(uid=" + value + "))";
}

/// The answer to a search that found exactly one entry, else null. A null `base` is the configured one.
Owned<LDAPMessage> searchForOne(LDAP* connection, const char* base, int scope, const char* filter,
                                const char* const* attributes)
{
    constexpr int enoughToSeeANamesake = 2;
    timeval limit = patience;
    LDAPMessage* message = nullptr;
    const int result = ldap_search_ext_s(connection, base, scope, filter, const_cast<char**>(attributes), 0, nullptr,
                                         nullptr, &limit, enoughToSeeANamesake, &message);
    Owned<LDAPMessage> answer(message);
    if (result != LDAP_SUCCESS || ldap_count_entries(connection, message) != 1)
        return nullptr;
    return answer;
}

/// Empty unless exactly one user has the login name.
QString findDistinguishedName(LDAP* connection, const QString& loginName)
{
    const std::array<const char*, 2> attributes = {LDAP_NO_ATTRS, nullptr};
    const Owned<LDAPMessage> answer =
        searchForOne(connection, nullptr, LDAP_SCOPE_SUBTREE, filterFor(loginName).constData(), attributes.data());
    if (!answer)
        return {};
    const Owned<char> name(ldap_get_dn(connection, ldap_first_entry(connection, answer.get())));
    return QString::fromUtf8(name.get());
}

Owned<LDAPMessage> readEntry(LDAP* connection, const QString& distinguishedName)
{
    const std::array<const char*, 3> attributes = {"streetAddress", "memberOf", nullptr};
    return searchForOne(connection, distinguishedName.toUtf8().constData(), LDAP_SCOPE_BASE, "(objectClass=*)",
                        attributes.data());
}

QStringList valuesOf(LDAP* connection, LDAPMessage* answer, const char* attribute)
{
    const Owned<berval*> values(ldap_get_values_len(connection, ldap_first_entry(connection, answer), attribute));
    QStringList texts;
    for (berval** value = values.get(); value && *value; ++value)
        texts << QString::fromUtf8((*value)->bv_val, static_cast<qsizetype>((*value)->bv_len));
    return texts;
}

} // namespace

DirectoryUser lookUpDirectoryUser(const QString& loginName)
{
    DirectoryUser user;

    const Owned<LDAP> connection = connectToDirectory();
    if (connection)
        user.distinguishedName = findDistinguishedName(connection.get(), loginName);
    if (user.distinguishedName.isEmpty()) {
        user.failedStep = 1;
        return user;
    }

    const Owned<LDAPMessage> entry = readEntry(connection.get(), user.distinguishedName);
    if (!entry) {
        user.failedStep = 2;
        return user;
    }
    user.memberOf = valuesOf(connection.get(), entry.get(), "memberOf");

    // To OpenLDAP `streetAddress` is a second name for `street`, and it answers with the first.
    const QStringList addresses =
        valuesOf(connection.get(), entry.get(), "streetAddress") + valuesOf(connection.get(), entry.get(), "street");
    if (addresses.isEmpty())
        user.failedStep = 3;
    else
        user.streetAddress = addresses.first();
    return user;
}

} // namespace tambu
