/*
 * Cuts one line of a settlement file into fields of fixed width and collects the faults found on
 * the way. The constructor converts the whole line once; after that lesfelt() passes the separator
 * and take() moves `m_taken` past the field. It never moves back, so fields must be asked for in
 * the order of the record. Faults go to an ErrorText that the caller owns and that must outlive
 * the reader.
 */
#include "control/file/field_reader.h"

#include "platform/code_page.h"

namespace tambu {
namespace {

bool hasBadCharacter(QByteArrayView bytes)
{
    // The parameter is unsigned because a signed char would make codes from 128 up negative, and
    // thus less than 32.
    return std::any_of(bytes.begin(), bytes.end(),
                       [](unsigned char code) { return code < 32 || (code >= 127 && code <= 160); });
}

} // namespace

void ErrorText::add(std::int64_t lineNumber, const QString& message)
{
    constexpr int numberWidth = 6;
    if (isFull())
        return;
    if (++m_count == 1)
        m_text = "Linje  Feilmelding";
    const QString number = lineNumber == noLine ? QString(numberWidth, u' ') : rightAligned(lineNumber, numberWidth);
    // The count has already gone up here, so message 5001 is replaced by the closing notice, and
    // later ones return at the top.
    m_text += "\r\n" + number + u' ' + (isFull() ? "Filen har flere feil enn dem som er listet her." : message);
}

FieldReader::FieldReader(QByteArrayView line, std::int64_t lineNumber, ErrorText& errors, bool checkCharacters)
    : m_bytes(line)
    , m_lineNumber(lineNumber)
    , m_errors(errors)
{
    // Without such characters the code page is Latin-1, which is much quicker to convert.
    const bool isPlain = !hasBadCharacter(line);
    m_line = isPlain ? QString::fromLatin1(line) : fromCodePage(line);
    m_hasBadCharacter = checkCharacters && !isPlain;
}

QString FieldReader::recordType()
{
    const QStringView characters = take(recordTypeWidth);
    return fieldText(characters).leftJustified(characters.size());
}

QStringView FieldReader::lesfelt(int width, bool checkSeparator)
{
    // A wrong character is reported but not skipped; it becomes the first one of the field.
    if (m_taken < m_line.size() && m_line.at(m_taken) == fieldSeparator)
        ++m_taken;
    else if (checkSeparator && !m_errors.isFull())
        report("Ugyldig skilletegn på tegn nr " + QString::number(position()));
    return take(width);
}

QStringView FieldReader::take(int width)
{
    // The same offset is used in `m_line` and `m_bytes`, which relies on one character for each
    // byte.
    const qsizetype start = m_taken;
    const QStringView characters = rest().left(width);
    m_taken += characters.size();

    const QStringView text = withoutLeadingBlanks(characters);
    if (m_errors.isFull())
        return text;
    if (characters.size() < width)
        report(QString("Forventer nytt felt, lengde %1. Linjen er for kort, posisjon %2").arg(width).arg(position()));
    if (m_hasBadCharacter && hasBadCharacter(m_bytes.sliced(start, characters.size())))
        report("Ugyldig tegn i feltet: " + text.toString());
    return text;
}

} // namespace tambu
