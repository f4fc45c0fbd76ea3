/*
 * Sets up a font and breaks text into lines by the sum of its character widths, each of which is
 * measured once and then kept.
 */
#include "frame/screens/typeface.h"

#include <QFontMetricsF>

namespace tambu {

Typeface::Typeface(Style style, int size)
{
    if (style == Style::Fixed || style == Style::FixedBold) {
        m_font.setFamilies({"Liberation Mono", "Courier New", "DejaVu Sans Mono"});
        m_font.setStyleHint(QFont::Monospace);
    } else {
        m_font.setFamilies({"Liberation Sans", "Arial", "DejaVu Sans"});
        m_font.setStyleHint(QFont::SansSerif);
    }
    m_font.setBold(style == Style::Bold || style == Style::FixedBold);
    // A pixel stands for a tenth of a point, so 90 is 9 points. Qt takes no pixel size below 1.
    m_font.setPixelSize(std::max(size, 1));
    // With these, a text is exactly as wide as its characters together, at any scale.
    m_font.setHintingPreference(QFont::PreferNoHinting);
    m_font.setKerning(false);
    m_font.setStyleStrategy(QFont::PreferNoShaping);
}

double Typeface::widthOf(QChar character) const
{
    auto known = m_widths.constFind(character);
    if (known == m_widths.constEnd())
        known = m_widths.insert(character, QFontMetricsF(m_font).horizontalAdvance(QString(character)));
    return *known;
}

double Typeface::widthOf(QStringView text) const
{
    double width = 0;
    for (const QChar character : text)
        width += widthOf(character);
    return width;
}

QStringList Typeface::wrap(const QString& text, double width) const
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype lastBlank = -1;
    double used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        used += widthOf(text[i]);
        if (text[i] == u' ')
            lastBlank = i;
        // A line takes at least one character, or a very small width would never get further. A
        // surrogate pair is not split.
        const bool overflows = used > width && i > start && !text[i].isLowSurrogate();
        if (!overflows && text[i] != u'\n')
            continue;

        // With room for five equal characters, "ab cdef" overflows at "e", is cut at the blank,
        // and goes on with "cde" already counted as used. A blank that begins the line is no place
        // to cut.
        const qsizetype end = text[i] != u'\n' && lastBlank > start ? lastBlank : i;
        lines.append(text.mid(start, end - start));
        start = text[end] == u' ' || text[end] == u'\n' ? end + 1 : end;
        used = widthOf(QStringView(text).mid(start, i + 1 - start));
    }
    // An empty text gives one empty line, but a newline at the end adds none.
    if (start < text.size() || lines.isEmpty())
        lines.append(text.mid(start));
    return lines;
}

} // namespace tambu
