#pragma once

#include "control/file/record_layout.h"
#include "platform/text.h"

namespace tambu {

/// The messages about one file, each with the number of its line.
class ErrorText {
public:
    /// A file of rubbish has dozens of faults on each of its millions of lines; nobody reads more than these.
    static constexpr int maxMessages = 5000;
    static constexpr int noLine = 0;

    void add(std::int64_t lineNumber, const QString& message);
    bool isFull() const { return m_count > maxMessages; }
    /// Empty when there is no message.
    const QString& text() const { return m_text; }

private:
    QString m_text;
    int m_count = 0;
};

/// Takes the fields of one line from left to right, as the visitor of a layout. A fault is reported, and the field is
/// read as far as it goes.
class FieldReader {
public:
    FieldReader(QByteArrayView line, std::int64_t lineNumber, ErrorText& errors, bool checkCharacters);

    QString recordType();
    QStringView rest() const { return QStringView(m_line).sliced(m_taken); }
    void report(const QString& message) { m_errors.add(m_lineNumber, message); }

    void operator()(int width, QString& text) { text = fieldText(lesfelt(width)); }
    void operator()(int width, int& number) { number = static_cast<int>(leadingNumber(lesfelt(width))); }
    void operator()(int width, Amount& amount) { amount = Amount::parse(lesfelt(width)); }
    void operator()(int width, QDate& date) { date = parseCompactDate(lesfelt(width)); }
    void leftAligned(int width, std::int64_t& number) { number = leadingNumber(lesfelt(width)); }
    void filler(int width) { lesfelt(width); }
    void looseFiller(int width) { lesfelt(width, false); }

private:
    /// The characters of the next field, without leading blanks.
    QStringView lesfelt(int width, bool checkSeparator = true);
    QStringView take(int width);
    qsizetype position() const { return m_taken + 1; }

    QByteArrayView m_bytes;
    QString m_line;
    qsizetype m_taken = 0;
    std::int64_t m_lineNumber;
    ErrorText& m_errors;
    bool m_hasBadCharacter = false;
};

} // namespace tambu
