/*
 * Converts between Windows-1252 and QString by treating a byte as Latin-1 and consulting one table
 * for the range where the two differ. Both directions use that table, so they stay each other's
 * inverse.
 */
#include "platform/code_page.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace tambu {
namespace {

// The code page differs from ISO 8859-1 only in these 32 bytes. The five without a character keep their own code.
constexpr char16_t firstSpecial = 0x80;
// The position is the byte less 0x80: the first entry makes byte 0x80 the euro sign.
constexpr std::array<char16_t, 32> specials = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isSpecial(char16_t code)
{
    return code >= firstSpecial && code < firstSpecial + specials.size();
}

char toByte(QChar character)
{
    const char16_t code = character.unicode();
    // A code in the special range must be looked up too: U+0081 is in the table and keeps its
    // byte, but U+0080 is not and becomes "?".
    if (code <= 0xFF && !isSpecial(code))
        return static_cast<char>(code);
    const auto* const found = std::ranges::find(specials, code);
    return found == specials.end() ? '?' : static_cast<char>(firstSpecial + (found - specials.begin()));
}

} // namespace

QString fromCodePage(QByteArrayView bytes)
{
    QString text = QString::fromLatin1(bytes);
    for (QChar& character : text) {
        if (isSpecial(character.unicode()))
            character = specials[character.unicode() - firstSpecial];
    }
    return text;
}

QByteArray toCodePage(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    std::transform(text.begin(), text.end(), bytes.begin(), toByte);
    return bytes;
}

QString fromUtf8OrCodePage(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Decoding happens on the conversion to QString, so this must come before hasError() is asked.
    const QString text = utf8(bytes);
    return utf8.hasError() ? fromCodePage(bytes) : text;
}

} // namespace tambu
