#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace tambu {

/// The part of a settlement that a country's patients count to.
enum class Part {
    One,
    Either, ///< part 1 when the settlement's `irladel1` is set, else part 2
    Two,
};

struct Country {
    std::string_view code;
    Part part;
    const char* name;

    QString codeText() const { return QLatin1String(code.data(), static_cast<qsizetype>(code.size())); }
    constexpr bool isInPartTwo(bool irladel1) const { return part == Part::Two || (part == Part::Either && !irladel1); }
    /// The offices approve these seventeen one by one.
    constexpr bool hasOwnApproval() const { return part != Part::One; }
};

/// The convention countries, in the order of the approval screen.
inline constexpr std::array<Country, 30> countries = {{
    {"S", Part::One, "Sverige"},     {"DK", Part::One, "Danmark"},     {"FIN", Part::One, "Finland"},
    {"B", Part::One, "Belgia"},      {"D", Part::One, "Tyskland"},     {"GB", Part::One, "Storbrit / Nordirl."},
    {"IS", Part::One, "Island"},     {"P", Part::One, "Portugal"},     {"L", Part::One, "Luxemburg"},
    {"NL", Part::One, "Nederland"},  {"U", Part::One, "Ungarn"},       {"QVU", Part::One, "HUX Utland"},
    {"AUS", Part::One, "Australia"}, {"F", Part::Two, "Frankrike"},    {"GR", Part::Two, "Hellas"},
    {"IRL", Part::Either, "Irland"}, {"I", Part::Two, "Italia"},       {"FL", Part::Two, "Liechtenstein"},
    {"E", Part::Two, "Spania"},      {"A", Part::Either, "Østerrike"}, {"CH", Part::Two, "Sveits"},
    {"CY", Part::Two, "Kypros"},     {"CZ", Part::Two, "Tsjekkia"},    {"EST", Part::Two, "Estland"},
    {"LT", Part::Two, "Litauen"},    {"LV", Part::Two, "Latvia"},      {"M", Part::Two, "Malta"},
    {"PL", Part::Two, "Polen"},      {"SK", Part::Two, "Slovakia"},    {"SLO", Part::Two, "Slovenia"},
}};

/// A value for each country, at the country's place in `countries`.
template <class T>
using PerCountry = std::array<T, countries.size()>;

struct BookingCode {
    std::string_view code;
    std::int64_t account;
    bool hasActivityAidShare;

    QString codeText() const { return QLatin1String(code.data(), static_cast<qsizetype>(code.size())); }
};

inline constexpr std::array<BookingCode, 6> bookingCodes = {{
    {"OP", 2510001, true},
    {"OF", 2510003, true},
    {"SK", 2510002, true},
    {"AS", 2510009, false},
    {"OS", 2519000, true},
    {"AF", 2510004, false},
}};

/// A value for each booking code, at the code's place in `bookingCodes`.
template <class T>
using PerBookingCode = std::array<T, bookingCodes.size()>;

/// The place of a code in `countries` or `bookingCodes`; nothing when it is none of them.
template <class Table>
std::optional<std::size_t> indexOfCode(const Table& table, QStringView code)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (code == QLatin1String(table[i].code.data(), static_cast<qsizetype>(table[i].code.size())))
            return i;
    }
    return std::nullopt;
}

} // namespace tambu
