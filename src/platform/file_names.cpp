/*
 * Carries file names between the system's bytes and QString without loss, and recognises temporary
 * names. A byte that cannot stand as itself is written as U+EF00 plus the byte, and toSystemPath()
 * turns it back. Both directions rest on needsStandIn(), so a change there affects both.
 */
#include "platform/file_names.h"

#include "platform/code_page.h"

#include <QRegularExpression>

#include <algorithm>

namespace tambu {
namespace {

constexpr char16_t firstStandIn = 0xEF00;

// A backslash would separate.
bool needsStandIn(unsigned char byte)
{
    return byte >= 0x80 || byte == '\\';
}

bool isStandIn(QChar character)
{
    // Only U+EF5C and U+EF80 to U+EFFF count; U+EF41, say, is an ordinary character.
    return (character.unicode() & 0xFF00) == firstStandIn && needsStandIn(character.cell());
}

} // namespace

QString fromSystemName(QByteArrayView name)
{
    QString text = QString::fromUtf8(name);
    if (text.toUtf8() == name && std::ranges::none_of(std::as_const(text), isStandIn))
        return text.replace(u'\\', QChar(firstStandIn + '\\'));
    text.clear();
    for (const unsigned char byte : name)
        text += QChar(needsStandIn(byte) ? firstStandIn + byte : byte);
    return text;
}

QByteArray toSystemPath(QStringView path)
{
    QByteArray bytes;
    for (const auto* from = path.begin();;) {
        const auto* const standIn = std::find_if(from, path.end(), isStandIn);
        bytes += QStringView(from, standIn).toUtf8();
        if (standIn == path.end())
            return bytes;
        bytes += static_cast<char>(standIn->cell());
        from = standIn + 1;
    }
}

QString shownPath(QString path)
{
    for (QChar& character : path) {
        // The code page has one character for each byte, so the length stays the same.
        if (isStandIn(character))
            character = fromCodePage(QByteArray(1, static_cast<char>(character.cell()))).front();
    }
    return path;
}

bool isTemporaryName(const QString& name)
{
    // The look-ahead spares six digits, as in ".log.202401", which may well be a date.
    static const QRegularExpression temporary(
        QRegularExpression::anchoredPattern(
            R"(\.(?:.+\.(?!\d{6})[a-z\d]{6})"                     // rsync's six random characters, but not a period
            R"(|.+\.(?:tmp|part|partial|sw[a-p]))"                // copiers and editors
            R"(|in\..+\.|pureftpd-.+|goutputstream-.+)"           // FTP servers and file managers
            R"(|nfs[\da-f]{8,}|smbdelete.+|fuse_hidden.+|_.+))"), // file servers and their clients
        QRegularExpression::CaseInsensitiveOption);
    return name.startsWith(u'.') && temporary.match(name).hasMatch();
}

} // namespace tambu
