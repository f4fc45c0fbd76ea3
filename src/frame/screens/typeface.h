#pragma once

#include <QFont>
#include <QHash>
#include <QStringList>

namespace tambu {

/// A font of a print, which measures the same on paper, in a PDF and on the screen.
/// Sizes and widths are in tenths of a point.
class Typeface {
public:
    enum class Style { Regular, Bold, Fixed, FixedBold };

    Typeface(Style style, int size);

    const QFont& font() const { return m_font; }
    int size() const { return m_font.pixelSize(); }

    double widthOf(QStringView text) const;
    /// The text as lines that fit the width, broken at a blank where there is one. Always at least one line.
    QStringList wrap(const QString& text, double width) const;

private:
    double widthOf(QChar character) const;

    QFont m_font;
    /// Shaping each text of a long list only to measure it would take most of the time.
    mutable QHash<QChar, double> m_widths;
};

} // namespace tambu
