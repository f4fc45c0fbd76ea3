#pragma once

#include <QString>

#include <algorithm>
#include <compare>
#include <cstdint>

namespace tambu {

/// An exact sum of money or number of hours, held in hundredths.
///
/// Results beyond sixteen digits of kroner stay at that limit, so that no field of a hostile file can make
/// a sum or a product overflow. Rounding is half away from zero.
class Amount {
public:
    constexpr Amount() = default;

    static constexpr Amount fromHundredths(std::int64_t hundredths) { return Amount(hundredths); }
    static constexpr Amount fromWhole(std::int64_t whole) { return fromHundredths(100) * whole; }

    /// The number that the text begins with, after any blanks; 0 when there is none.
    static Amount parse(QStringView text, QChar decimalPoint = u'.');

    constexpr std::int64_t hundredths() const { return m_hundredths; }
    constexpr std::int64_t roundedToWhole() const { return static_cast<std::int64_t>(divide(m_hundredths, 100)); }
    constexpr bool isZero() const { return m_hundredths == 0; }
    constexpr bool isNegative() const { return m_hundredths < 0; }
    constexpr Amount abs() const { return isNegative() ? -*this : *this; }

    /// The amount times numerator / denominator, rounded once.
    constexpr Amount scaled(std::int64_t numerator, std::int64_t denominator) const
    {
        return Amount(divide(Wide(m_hundredths) * numerator, denominator));
    }

    /// "-1234,50", as messages and the program's own files write it.
    QString text() const;
    /// "-1.234,50", as screens and prints write it.
    QString groupedText() const;
    /// "-1234.50", as files for other systems write it.
    QString fileText() const;

    constexpr Amount operator-() const { return fromHundredths(-m_hundredths); }
    constexpr Amount& operator+=(Amount other) { return *this = *this + other; }
    constexpr Amount& operator-=(Amount other) { return *this = *this - other; }

    friend constexpr Amount operator+(Amount a, Amount b) { return Amount(Wide(a.m_hundredths) + b.m_hundredths); }
    friend constexpr Amount operator-(Amount a, Amount b) { return a + -b; }
    friend constexpr Amount operator*(Amount a, std::int64_t count) { return Amount(Wide(a.m_hundredths) * count); }
    /// Hours times a rate, rounded to the øre.
    friend constexpr Amount operator*(Amount a, Amount b) { return a.scaled(b.m_hundredths, 100); }
    friend constexpr auto operator<=>(Amount, Amount) = default;

private:
    __extension__ using Wide = __int128;
    static constexpr Wide limit = 999'999'999'999'999'999;

    constexpr explicit Amount(Wide hundredths)
        : m_hundredths(static_cast<std::int64_t>(std::clamp(hundredths, -limit, limit)))
    {
    }

    static constexpr Wide divide(Wide dividend, Wide positiveDivisor)
    {
        const Wide half = positiveDivisor / 2;
        return (dividend + (dividend < 0 ? -half : half)) / positiveDivisor;
    }

    std::int64_t m_hundredths = 0;
};

/// `250_kr`
constexpr Amount operator""_kr(unsigned long long whole)
{
    return Amount::fromWhole(static_cast<std::int64_t>(whole));
}

/// `50_oere`
constexpr Amount operator""_oere(unsigned long long hundredths)
{
    return Amount::fromHundredths(static_cast<std::int64_t>(hundredths));
}

} // namespace tambu
