#pragma once

#include <QByteArray>
#include <QString>

namespace tambu {

/// Windows-1252, the code page of the files exchanged with other systems. All 256 bytes survive a round trip.
QString fromCodePage(QByteArrayView bytes);
/// A character that the code page lacks becomes "?".
QByteArray toCodePage(QStringView text);

/// For files that may come in either encoding: UTF-8 when the bytes are valid UTF-8, else the code page.
/// A byte-order mark stays in the text.
QString fromUtf8OrCodePage(QByteArrayView bytes);

} // namespace tambu
