#pragma once

#include <QString>

#include <array>

namespace tambu {

/// Half of an invoice's texts are codes of one letter. These share a table instead of taking memory each.
inline QString textOfOneCharacter(char16_t character)
{
    static constexpr auto ascii = [] {
        std::array<std::array<char16_t, 2>, 0x80> texts = {};
        for (std::size_t code = 0; code < texts.size(); ++code)
            texts[code] = {static_cast<char16_t>(code), u'\0'};
        return texts;
    }();
    if (character >= ascii.size())
        return QChar(character);
    return QString::fromRawData(reinterpret_cast<const QChar*>(ascii[character].data()), 1);
}

} // namespace tambu
