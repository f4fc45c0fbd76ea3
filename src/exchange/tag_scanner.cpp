#include "exchange/tag_scanner.h"

#include "platform/text.h"

namespace tambu {

QString Tag::xmllesat(const QString& attribute) const
{
    const auto placeBefore = [&](QChar next) {
        const qsizetype place = text.indexOf(u' ' + attribute + next);
        return place < 0 ? text.size() : place;
    };
    const qsizetype opening = text.indexOf(u'"', std::min(placeBefore(u' '), placeBefore(u'=')));
    const qsizetype closing = opening < 0 ? -1 : text.indexOf(u'"', opening + 1);
    return closing < 0 ? QString() : text.mid(opening + 1, closing - opening - 1);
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
    return Tag{trimBlanks(text.left(text.indexOf(u' ', 1))), text};
}

QString TagScanner::readTagText()
{
    const bool isComment = QStringView(m_text).mid(m_position).startsWith(u'!');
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
            return text; // a stray "<" must not swallow the tag after it
        } else if (character != u' ') {
            if (valueFollows && (character == u'"' || character == u'\''))
                quote = character;
            valueFollows = character == u'=' && !isComment;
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
            const qsizetype start = std::exchange(m_position, end + closing.size());
            return trimBlanks(m_text.mid(start, end - start));
        }
    }
    m_unclosedUntil[opening.name] = end;
    return {};
}

} // namespace tambu
