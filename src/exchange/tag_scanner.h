#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace tambu {

struct Tag {
    QString name; ///< a closing tag's begins with "/"
    QString text; ///< all between "<" and ">", on one line

    /// The value of an attribute in either kind of quotes, as it is written; empty when there is none.
    QString xmllesat(const QString& attribute) const;
};

/// Goes through the tags of a receipt. Unlike an XML parser it asks for no well-formed document, and interprets
/// neither namespaces nor entities.
class TagScanner {
public:
    explicit TagScanner(const QString& text);

    /// Nothing when there is no further tag.
    std::optional<Tag> finntag();
    /// The text of the element that the tag just found opens. Empty unless the tag has no attributes and the element
    /// ends on the same line.
    QString LesVerdi2(const Tag& opening);

    /// Whether the text ended in the middle of a tag.
    bool wasCutOff() const { return m_cutOff; }

private:
    QString readTagText();

    QString m_text;
    qsizetype m_position = 0;
    bool m_cutOff = false;
    /// By element, the end of the last line that was searched in vain for its closing tag.
    QHash<QString, qsizetype> m_unclosedUntil;
};

} // namespace tambu
