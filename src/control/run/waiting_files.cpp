/*
 * Finds the settlement files in the input directory and sorts them. listfiler hands each name to
 * aktuellfil, which looks for the first "SA" line, cuts it by column through the shared layout,
 * and then checks the start of the line against what was cut. A file that cannot be read or does
 * not match is left out without an error.
 */
#include "control/run/waiting_files.h"

#include "control/file/line_reader.h"
#include "control/file/record_layout.h"
#include "frame/app.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/text.h"

#include <QFile>

namespace tambu {
namespace {

/// Takes each field from its columns, whatever stands between them.
struct ColumnReader {
    QStringView line;
    qsizetype taken = recordTypeWidth;

    void operator()(int width, QString& text) { text = withoutTrailingBlanks(next(width)).toString(); }
    void operator()(int width, Amount& amount) { amount = Amount::parse(next(width)); }
    void operator()(int width, QDate& date) { date = parseCompactDate(next(width)); }
    void looseFiller(int) {}

    // Skips one separator column before each field. With `taken` at 2, a width of 9 gives
    // positions 3 to 11, counted from 0, and leaves `taken` at 12. Beyond the end of a short line
    // the text is empty.
    QStringView next(int width) { return line.mid(std::exchange(taken, taken + 1 + width) + 1, width); }
};

/// The first line that begins with "SA"; empty when there is none, or when the file fails.
QString findHeaderLine(Ui& ui, QFile& file)
{
    try {
        LineReader lines(file, [&] { ui.keepAlive(); });
        while (const auto line = lines.next()) {
            if (!line->continuesPrevious && line->bytes.startsWith("SA"))
                return fromCodePage(line->bytes);
        }
        return {};
    } catch (const Failure&) {
        // The empty text fails the prefix test in aktuellfil, so a file that fails here does not
        // end the listing.
        return {};
    }
}

/// The offices' transport gives a file this ending until all of it has arrived.
bool isStillArriving(const QString& name)
{
    return name.size() > 4 && name.endsWith(".TMP", Qt::CaseInsensitive);
}

} // namespace

QString WaitingFile::keyColumns() const
{
    return leftAligned(orgnummer, 9) + "   " + leftAligned(avdelingsnr, 5) + "   " + leftAligned(oppgjoernr, 9);
}

QString WaitingFile::listLine() const
{
    // Compared as text: with the other keys equal, settlement 10 comes before 9.
    return keyColumns() + "   " + paddedDateText(senddato) + "   " + rightAligned(shownPath(name), 12);
}

std::optional<WaitingFile> aktuellfil(TAMBUApp& goApp, const QString& name)
{
    const QString path = joinPath(goApp.DirInn, name);
    QFile file;
    if (!isWritableFile(path) || !openFile(file, path, QIODevice::ReadOnly))
        return std::nullopt;
    const QString line = findHeaderLine(goApp.ui(), file);

    SettlementHeader header;
    ColumnReader columns{line};
    layout::settlementHeader(header, columns);
    const Oppgjoer& row = header.oppgjoer;
    // The fields were cut by position alone. Finding the number again, padded to nine between
    // separators, shows that the columns line up.
    if (!line.startsWith("SA_" + gcSystem + fieldSeparator + leftAligned(row.orgnummer, 9) + fieldSeparator))
        return std::nullopt;
    return WaitingFile{name,           row.orgnummer, row.avdelingsnr, header.navn, header.avdelingsnavn,
                       row.oppgjoernr, row.senddato,  row.sumrefusjon};
}

std::vector<WaitingFile> listfiler(TAMBUApp& goApp)
{
    // Keeps both of two files whose list lines are equal.
    std::multimap<QString, WaitingFile> byListLine;
    for (const FileEntry& entry : listFiles(goApp.DirInn)) {
        if (!goApp.isWorkshop() && isStillArriving(entry.name))
            continue;
        if (const auto file = aktuellfil(goApp, entry.name))
            byListLine.emplace(file->listLine(), *file);
    }
    std::vector<WaitingFile> files;
    files.reserve(byListLine.size());
    for (auto& entry : byListLine)
        files.push_back(std::move(entry.second));
    return files;
}

} // namespace tambu
