#pragma once

#include <QByteArray>
#include <QIODevice>

#include <functional>
#include <optional>

namespace tambu {

/// The lines of a settlement file, read a block at a time. A copy goes on by itself from the same place.
class LineReader {
public:
    /// What follows in a longer line is given as the next line.
    static constexpr qsizetype maxLength = 400;

    struct Line {
        QByteArrayView bytes; ///< without the line end; valid until the next line is read
        bool continuesPrevious = false;
    };

    /// `onBlock` is called for each block that is read, so that a huge file does not freeze the windows.
    LineReader(QIODevice& file, std::function<void()> onBlock);

    /// Fetches this many bytes now, if there are that many left, so that their lines need not wait for the disk.
    void readAhead(qsizetype size);

    /// Nothing at the end of the file. Throws Failure when the file cannot be read.
    std::optional<Line> next();

private:
    void readBlock();

    QIODevice* m_file;
    std::function<void()> m_onBlock;
    QByteArray m_buffer;
    qsizetype m_taken = 0;
    qint64 m_filePosition = 0;
    bool m_fileEnded = false;
    bool m_insideLine = false;
};

} // namespace tambu
