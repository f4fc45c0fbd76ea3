/*
 * Splits a file into lines from a buffer that readBlock() refills. next() first makes sure that a
 * longest line and its end are buffered, then returns a view into the buffer and moves `m_taken`
 * past it.
 */
#include "control/file/line_reader.h"

#include "platform/failure.h"

#include <algorithm>
#include <utility>

namespace tambu {
namespace {

QByteArrayView before(char byte, QByteArrayView bytes)
{
    const qsizetype at = bytes.indexOf(byte);
    return at < 0 ? bytes : bytes.first(at);
}

} // namespace

LineReader::LineReader(QIODevice& file, std::function<void()> onBlock)
    : m_file(&file)
    , m_onBlock(std::move(onBlock))
{
}

void LineReader::readAhead(qsizetype size)
{
    while (!m_fileEnded && m_buffer.size() - m_taken < size)
        readBlock();
}

std::optional<LineReader::Line> LineReader::next()
{
    const QByteArrayView lineEnd = "\r\n";
    // The two extra bytes let a CR LF after 400 bytes be seen whole; cut in between, the LF would
    // give an empty line.
    readAhead(maxLength + lineEnd.size());
    QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_taken);
    if (rest.isEmpty())
        return std::nullopt;

    const QByteArrayView bytes = before('\r', before('\n', rest.first(std::min(rest.size(), maxLength))));
    rest = rest.sliced(bytes.size());
    const bool ended = rest.startsWith('\r') || rest.startsWith('\n');
    m_taken += bytes.size();
    if (ended)
        m_taken += rest.startsWith(lineEnd) ? lineEnd.size() : 1;
    // A line of 900 bytes comes as 400, 400 and 100, the last two marked as continuing.
    return Line{bytes, std::exchange(m_insideLine, !ended)};
}

void LineReader::readBlock()
{
    constexpr qsizetype blockSize = 64 * 1024;
    // Moves the unread bytes to the front, which is why earlier views end here.
    m_buffer.remove(0, std::exchange(m_taken, 0));
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + blockSize);
    // Copies share the device, so each seeks to its own position before it reads.
    const qint64 count = m_file->seek(m_filePosition) ? m_file->read(m_buffer.data() + kept, blockSize) : -1;
    if (count < 0)
        throw Failure(errorNumber::accessDenied, "Klarer ikke lese fra fil", m_file->errorString());
    m_buffer.resize(kept + count);
    m_filePosition += count;
    m_fileEnded = count == 0;
    m_onBlock();
}

} // namespace tambu
