/*
 * Builds the control report as plain text and stores it. The add() functions collect finished
 * lines in two texts, rejections and remarks, in the order of the calls; text() then sets the head
 * and the headings around them, with the rejections first. The line structure matters to the
 * prints, which take the first line as title, the second as subtitle and the rest as listing.
 */
#include "control/rules/control_report.h"

#include "frame/app.h"
#include "platform/text.h"

namespace tambu {
namespace {

constexpr qsizetype longestLine = 253;
constexpr int headingLines = 5;
constexpr int storedLineCount = 18; ///< nothing reads it, but every stored report has this number

// Cuts before adding the line feed, so that a long line still ends properly and doesn't run into
// the next.
void addLine(QString& text, QStringView line)
{
    text += line.left(longestLine);
    text += u'\n';
}

/// Asterisks stand for an amount that would push the other columns aside.
QString picture(Amount amount, qsizetype width)
{
    const QString text = amount.groupedText();
    return text.size() > width ? QString(width, u'*') : rightAligned(text, width);
}

// The finding's text stands last because its length varies; the columns before it must match the
// titles in heading().
QString avvikslinje(const Regning& invoice, const Finding& finding)
{
    return leftAligned(invoice.foedselsnr, 12) + leftAligned(invoice.patientName(), 26)
        + paddedDateText(invoice.leveringsdato) + u' ' + picture(finding.amount, 10) + rightAligned(invoice.lopenr, 6)
        + u' ' + leftAligned(invoice.regnid, 10) + u' ' + finding.text;
}

// The key is first padded to its stored width and then moved right. With a width of 5, both
// "12345" and "123" start after seven blanks, so short keys begin in the same column as full ones.
QString keyLine(const QString& label, const QString& key, qsizetype storedWidth)
{
    return leftAligned(label, 20) + rightAligned(leftAligned(key, storedWidth), 12);
}

QString head(const TAMBUApp& goApp, const InvoiceCounts& counts, const SettlementTotals& totals)
{
    const QDateTime now = goApp.now();
    const QStringList lines = {
        "KONTROLL AV OPPGJØR FRA ORTOPEDISK VERKSTED ",
        QString(26, u' ') + "Saksbehandler: " + leftAligned(goApp.BrukerId, 8) + " Produsert: " + dateText(now.date())
            + "   Tid: " + now.time().toString(u"HH:mm"),
        "",
        keyLine("Ortopedisk verksted ", goApp.CurrOrgNummer, 9) + "  " + goApp.CurrLeverandoerNavn,
        keyLine("Avdeling", goApp.CurrAvdelingsNr, 5) + "  " + goApp.CurrAvdelingsNavn,
        keyLine("Oppgjørsperiode", goApp.CurrOppgjoerNr, 9),
        "",
        "Antall regninger  " + rightAligned(counts.antregn, 6),
        "Antall regn. godkjent " + rightAligned(counts.antregnok(), 6),
        "Antall regn. avvist   " + rightAligned(counts.antavvist, 6),
        "",
        leftAligned(u"Sum refusjon", 24) + picture(totals.row().sumrefusjon, 14),
        "",
        "Eldste godkjente regning i oppgjøret er fra " + paddedDateText(totals.row().regndatofra)
            + ". Siste frist for innsending av oppgjør til " + goApp.gcHuxTekst + ": "
            + paddedDateText(totals.sistedato()),
        "",
    };
    // join() puts no line feed after the last element. The one added here ends the blank line, as
    // the readers count only lines that a line feed ends.
    return lines.join(u'\n') + u'\n';
}

QString heading(QStringView title, int invoiceCount)
{
    // Makes five lines: the dashes, the title with the count, a blank, the column titles and
    // another blank. `headingLines` must follow if this changes.
    return QString(86, u'-') + u'\n' + leftAligned(title, 50) + "Antall Regninger: " + QString::number(invoiceCount)
        + "\n\nFødselsnr   Navn                       Lever.dato     Beløp Løpenr Regn.nr   Tekst\n\n";
}

} // namespace

void ControlReport::add(const SettlementFindings& findings)
{
    // These concern the settlement as a whole, so they are added without the invoice columns.
    for (const QString& text : findings.rejections)
        addLine(m_rejections, text);
    for (const QString& text : findings.remarks)
        addLine(m_remarks, text);
}

void ControlReport::add(const Regning& invoice, const Findings& findings)
{
    for (const Finding& finding : findings.rejections())
        addLine(m_rejections, avvikslinje(invoice, finding));
    for (const Finding& finding : findings.remarks())
        addLine(m_remarks, avvikslinje(invoice, finding));
}

QString ControlReport::text(const TAMBUApp& goApp, const InvoiceCounts& counts, const SettlementTotals& totals) const
{
    QString text = head(goApp, counts, totals);
    // Without rejections, five empty lines take the place of the heading, so what follows starts
    // on the same line as it would below a heading. The remarks come last, and their heading is
    // simply left out when there are none.
    text += m_rejections.isEmpty() ? QString(headingLines, u'\n')
                                   : heading(u"RAPPORT - AVVISTE REGNINGER", counts.antavvist);
    text += m_rejections;
    if (!m_remarks.isEmpty())
        text += heading(u"RAPPORT - REGNINGER MED MERKNAD", counts.antavvik);
    text += m_remarks;
    return text;
}

void storeReport(Store& db, int oppgjoerid, const QString& text)
{
    const Oppgjrapp row = {.oppgjoerid = oppgjoerid, .rapport = text, .antlinjer = storedLineCount};
    // The update comes first and a row is inserted only when none was hit, so a new control
    // replaces the earlier text. The transaction keeps the two steps together.
    db.transaction([&] {
        if (db.update(row, "WHERE oppgjoerid = ?", oppgjoerid) == 0)
            db.insert(row);
    });
}

} // namespace tambu
