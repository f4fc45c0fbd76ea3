/*
 * Lays out the summary of a run as a fixed-width listing: one line for each RunRow, followed by
 * its messages cut to the page width. The edition decides both the heading and the columns that
 * fileLine() fills, so the two must be changed together.
 */
#include "control/reports/run_summary.h"

#include "platform/text.h"

namespace tambu {
namespace {

constexpr int lineWidth = 142;

constexpr auto workshopHeading = "  Verksted     Avd.   Oppgjør     Oppgj.dato   Filnavn     Ant.regn Avvist "
                                 "Ortopedisk verksted             Avdeling   ";
constexpr auto officeHeading = "  Verksted     Avd.   Oppgjør   Refusjonssum TAMBU-versjon Ant.regn Avvist "
                               "Ortopedisk verksted             Avdeling   ";

// Twelve characters or more become eleven asterisks, so the columns to the right stay in place.
QString refundColumn(Amount refund)
{
    constexpr int width = 11;
    const QString text = refund.text();
    return text.size() > width ? QString(width, u'*') : text.rightJustified(width);
}

QString fileLine(Edition edition, const RunRow& row)
{
    WaitingFile file = row.file;
    // The number read from the file replaces the one in the copy before the columns are made from
    // it.
    file.oppgjoernr = row.read.number;
    const QString description = edition == Edition::Workshop
        ? file.listLine()
        : file.keyColumns() + "  " + refundColumn(row.read.refund) + "   " + leftAligned(row.read.version, 12);
    // A file without counts gets 14 blanks, the width of the two columns of 7.
    const QString counts = row.counts
        ? rightAligned(row.counts->antallregn, 7) + rightAligned(row.counts->antallavvist, 7)
        : QString(14, u' ');
    return (row.marked ? "- " : "  ") + description + counts + "  " + leftAligned(row.leverandoerNavn, 32)
        + row.avdelingsNavn;
}

QStringList messageLines(const QString& messages)
{
    QStringList lines;
    for (const QString& message : splitLines(messages)) {
        // A message line of 300 characters becomes pieces of 142, 142 and 16; an empty one adds
        // nothing.
        for (qsizetype at = 0; at < message.size(); at += lineWidth)
            lines << message.mid(at, lineWidth);
    }
    return lines;
}

} // namespace

Report tamr4200(Edition edition, const std::vector<RunRow>& uttab)
{
    Report::Listing listing{{edition == Edition::Workshop ? workshopHeading : officeHeading}, {}, lineWidth};
    for (const RunRow& row : uttab)
        listing.lines << fileLine(edition, row) << messageLines(row.messages);
    return {.layout = "tamr4200", .title = "Innleste oppgjør", .landscape = true, .blocks = {listing}};
}

} // namespace tambu
