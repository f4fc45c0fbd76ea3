/*
 * Stands in for the screens, so that the program can run unattended: questions are answered on the
 * spot and their text goes out through write. Printing makes PDFs, and their paths and any failure
 * are kept until the caller asks for them.
 */
#include "console_ui.h"

#include "frame/app.h"
#include "frame/screens/printing.h"

namespace tambu {

void ConsoleUi::write(const QString& text)
{
    // A blank line says as much as several, and the reports have room for lines that they seldom use.
    bool afterBlank = false;
    for (const QString& line : splitLines(text)) {
        const QString shown = withoutTrailingBlanks(line).toString();
        // exchange returns whether the line before was blank and stores the same for this one, so
        // "a", "", "", "b" comes out with a single blank line.
        if (!std::exchange(afterBlank, shown.isEmpty()) || !shown.isEmpty())
            m_out << shown.toStdString() << '\n';
    }
}

bool ConsoleUi::messageBox(const MessageBox& box)
{
    write(box.text);
    return !box.secondIsDefault;
}

bool ConsoleUi::okspm(const Question& question)
{
    // Any default other than 2 counts as the first button.
    const bool first = question.defaultButton != 2;
    write(question.lines.join('\n') + ' ' + (first ? question.first : question.second));
    return first;
}

bool ConsoleUi::decline(const QStringList& lines)
{
    write(lines.join('\n'));
    return false;
}

ErrorChoice ConsoleUi::blm0300(const QString& error, const QString& details, const QString& location)
{
    write(error + '\n' + details + '\n' + location);
    return ErrorChoice::Abort;
}

bool ConsoleUi::print(const Report& report)
{
    preview(report);
    const PrintResult result = printToNewPdf(report, app());
    if (result.made)
        m_prints.append(result.pdfPath + "  (" + report.title + ')');
    else
        write("Klarer ikke å skrive ut: " + report.title);
    // Once set it stays set, so a later success cannot hide an earlier failure.
    m_printFailed = m_printFailed || !result.made;
    return result.made;
}

bool ConsoleUi::printToFile(const Report& report, const QString& path)
{
    return Printing().printToFile(report, app(), path);
}

void ConsoleUi::preview(const Report& report)
{
    // Blocks of other kinds are passed over and appear only in the PDF.
    for (const Report::Block& block : report.blocks) {
        if (const auto* listing = std::get_if<Report::Listing>(&block)) {
            const QStringList heading = {QString(86, u'='), report.title, report.subtitle};
            write((heading + listing->head + listing->lines).join('\n') + "\n\n");
        }
    }
}

} // namespace tambu
