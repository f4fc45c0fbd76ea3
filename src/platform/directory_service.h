#pragma once

#include <QString>
#include <QStringList>

namespace tambu {

/// What the directory service knows of a user. A look-up that fails part of the way keeps what it had learnt, because
/// the groups give the write right even to a user who has no address.
struct DirectoryUser {
    int failedStep = 0;        ///< 0 when all went well; 1 the name, 2 the entry, 3 the address
    QString distinguishedName; ///< known after step 1
    QString streetAddress;
    QStringList memberOf; ///< known after step 2, also when step 3 fails
};

/// Finds the one user whose `sAMAccountName` or `uid` is `loginName`.
///
/// Server and search base come from `ldap.conf`, `LDAPURI` and `LDAPBASE`, which libldap reads once per process. The
/// user's Kerberos ticket is used when there is one; nobody is ever asked for a password. The program waits for this
/// at start-up, so a server that does not answer is given up after a few seconds.
DirectoryUser lookUpDirectoryUser(const QString& loginName);

} // namespace tambu
