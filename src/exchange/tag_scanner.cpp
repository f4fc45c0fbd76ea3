/*
 * Finds tags in a text from front to back, with one position that finntag and LesVerdi2 both move.
 * finntag leaves it just after the tag, which is where LesVerdi2 starts reading, so LesVerdi2 must
 * be called before the next finntag.
 */
#include "exchange/tag_scanner.h"

#include "platform/text.h"

#include <QRegularExpression>

namespace tambu {

QString Tag::xmllesat(const QString& attribute) const
{
    // Every value is matched, with a name before it or not, so that no name is sought inside one.
    static const QRegularExpression assignment(R"((?: ([^ =]++) *+)?= *+("[^"]*+"|'[^']*+'))");
    // In X A="B='1'" B="2" the first match takes the whole value of A, so asking for B gives 2.
    for (const QRegularExpressionMatch& match : assignment.globalMatch(text)) {
        if (match.capturedView(1) == attribute)
            return match.captured(2).sliced(1).chopped(1);
    }
    return {};
}

TagScanner::TagScanner(const QString& text)
    : m_text(splitLines(text).join(u'\n'))
{
}

std::optional<Tag> TagScanner::finntag()
{
    const qsizetype start = m_text.indexOf(u'<', m_position);
    if (start < 0)
        return std::nullopt;
    m_position = start + 1;
    const QString text = readTagText();
    if (m_cutOff)
        return std::nullopt;
    // The search for a blank starts at 1 to allow for one right after "<". Without a blank,
    // left(-1) gives the whole text.
    return Tag{trimBlanks(text.left(text.indexOf(u' ', 1))), text};
}

QString TagScanner::readTagText()
{
    const QStringView start = QStringView(m_text).mid(m_position);
    const bool hasAttributes = !start.startsWith(u'!');
    const bool isComment = start.startsWith(u"!--");
    QString text;
    QChar quote; // the one that is open, if any
    bool valueFollows = false;
    for (; m_position < m_text.size(); ++m_position) {
        QChar character = m_text[m_position];
        if (character == u'\n' || (character == u'\t' && quote.isNull()))
            character = u' ';

        if (!quote.isNull()) {
            if (character == quote)
                quote = QChar();
        } else if (character == u'>') {
            ++m_position;
            return text;
        } else if (character == u'<' && !isComment) {
            // The position stays on this "<", so the next finntag starts with it.
            return text; // neither a stray "<" nor "<![CDATA[" may swallow the tag after it
        } else if (character != u' ') {
            if (valueFollows && (character == u'"' || character == u'\''))
                quote = character;
            // Blanks do not reach this line, so a quote still opens a value after "= ". An
            // apostrophe elsewhere opens nothing.
            valueFollows = character == u'=' && hasAttributes;
        }
        text += character;
    }
    m_cutOff = true;
    return {};
}

QString TagScanner::LesVerdi2(const Tag& opening)
{
    if (opening.text != opening.name || m_position < m_unclosedUntil.value(opening.name))
        return {};
    const QString closing = "</" + opening.name + u'>';
    qsizetype end = m_position;
    for (; end < m_text.size() && m_text[end] != u'\n'; ++end) {
        if (QStringView(m_text).mid(end).startsWith(closing)) {
            // In <Id>123</Id> the position goes from 4 to 12 and the value is characters 4 to 6.
            const qsizetype start = std::exchange(m_position, end + closing.size());
            return trimBlanks(m_text.mid(start, end - start));
        }
    }
    // Spares later openings of the same element on this line the same search. The position is left
    // alone, so tags inside the element are still found.
    m_unclosedUntil[opening.name] = end;
    return {};
}

} // namespace tambu
