#pragma once

#include <QByteArray>
#include <QString>

// To the system a name is any bytes, while Qt takes it for UTF-8 and cannot reach a file whose name is not. In our
// paths each byte that would be lost or misread is a character of the private use area.

namespace tambu {

/// A name from a directory. Joined to that directory, it leads to its own file and no other.
QString fromSystemName(QByteArrayView name);
/// The bytes that the system knows a resolved path by.
QByteArray toSystemPath(QStringView path);
/// For people to read, and not for finding the file: a name that is not UTF-8 is taken to be in the code page.
QString shownPath(QString path);

/// Whether it is one of the names under which programs and file servers hide a file that is half written, or deleted
/// and still open.
bool isTemporaryName(const QString& name);

} // namespace tambu
