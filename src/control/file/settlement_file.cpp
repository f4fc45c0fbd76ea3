/*
 * Turns a settlement into the bytes of a settlement file, one text record to a line. A single
 * writer collects the records: each function begins a record, lets a layout function hand over the
 * fields in order, and ends it. The parser reads the fields back through the same layout
 * functions, except for the leading ID record, which it skips. It also demands the order kept
 * here: header, country sums, booking sums, then each invoice followed by its own lines.
 */
#include "control/file/settlement_file.h"

#include "platform/code_page.h"
#include "platform/text.h"

namespace tambu {
namespace {

class RecordWriter {
public:
    void begin(const char* type) { m_line = type; }
    void end() { m_bytes += toCodePage(m_line) + "\r\n"; }
    // One number that does not fit, in whichever record, withholds the whole file, since the flag
    // is never set back.
    std::optional<QByteArray> bytes() const { return m_numbersFit ? std::optional(m_bytes) : std::nullopt; }

    void operator()(int width, const QString& text)
    {
        // A line break in a name would begin a record of its own.
        m_line += fieldSeparator + tambu::leftAligned(text, width).replace(u'\r', u' ').replace(u'\n', u' ');
    }
    void operator()(int width, std::int64_t number) { addNumber(width, rightAligned(number, width)); }
    void operator()(int width, Amount amount) { addNumber(width, amount.fileText().rightJustified(width)); }
    void operator()(int width, QDate date) { addNumber(width, compactDateText(date).leftJustified(width)); }
    void leftAligned(int width, std::int64_t number) { addNumber(width, QString::number(number).leftJustified(width)); }
    void filler(int width) { (*this)(width, QString()); }
    // Blank in the separator's place as well: a width of 3 gives four blanks.
    void looseFiller(int width) { m_line += QString(1 + width, u' '); }

private:
    void addNumber(int width, const QString& padded)
    {
        // Qt's justifying pads but does not cut, so a number that is too long shows in the size:
        // 12345 in a field of 4 stays five characters and clears the flag.
        m_numbersFit = m_numbersFit && padded.size() == width;
        m_line += fieldSeparator + padded;
    }

    QString m_line;
    QByteArray m_bytes;
    bool m_numbersFit = true;
};

void skrivhode(RecordWriter& out, const EdiHeader& header)
{
    out.begin("ID");
    layout::ediHeader(header, out);
    out.end();
}

void writeSettlementHeader(RecordWriter& out, const SettlementFile& file)
{
    SettlementHeader header{file.oppgjoer, file.navn, file.avdelingsnavn};
    header.oppgjoer.versjonkontroll = uppern(header.oppgjoer.versjonkontroll);
    header.oppgjoer.versjonsend = uppern(header.oppgjoer.versjonsend);
    header.oppgjoer.kommpart.clear();
    // Taken after the changes above, so that it is computed from the header as it is written.
    // les_SA() compares it with the number it computes from the fields it has read.
    header.signatur = QString::number(checkNumber(header));
    out.begin("SA");
    layout::settlementHeader(header, out);
    out.end();
}

void skrivdelsum(RecordWriter& out, const char* type, const QStringList& codes, const Oppgjoer& settlement)
{
    // A sum of nought gets its record too. A code that is missing from `countries` makes value()
    // throw, so writeSums() may only list codes of that table.
    for (const QString& code : codes) {
        const CodeSum record{code, settlement.sum[indexOfCode(countries, code).value()]};
        out.begin(type);
        layout::countrySum(record, out);
        out.end();
    }
}

void skrivdelsumBK(RecordWriter& out, const QString& code, const Oppgjoer& settlement)
{
    const CodeSum record{code, settlement.faktura[indexOfCode(bookingCodes, code).value()]};
    out.begin("BK");
    layout::bookingSum(record, out);
    out.end();
}

void writeSums(RecordWriter& out, const SettlementFile& file)
{
    QStringList partOne = {"S", "DK", "FIN", "B", "D", "GB", "IS", "P", "L", "NL", "U", "QVU"};
    QStringList partTwo = {"F", "GR", "I", "FL", "E", "CH"};
    // Format 0 has 12 codes in part 1 and 8 in part 2. Otherwise there are 15 in each, with "IRL"
    // and "A" in part 1.
    if (file.ediformatnr == 0) {
        partTwo += QStringList{"IRL", "A"};
    } else {
        partOne += QStringList{"AUS", "IRL", "A"};
        partTwo += QStringList{"CY", "CZ", "EST", "LT", "LV", "M", "PL", "SK", "SLO"};
    }
    skrivdelsum(out, "L1", partOne, file.oppgjoer);
    skrivdelsum(out, "L2", partTwo, file.oppgjoer);
    for (const char* code : {"OP", "OF", "SK", "OS"})
        skrivdelsumBK(out, code, file.oppgjoer);
}

void SkrivVarel(RecordWriter& out, const Varelinj& line)
{
    out.begin("VA");
    layout::invoiceLine(line, out);
    out.end();
}

void skrivregn(RecordWriter& out, const Invoice& invoice)
{
    // A copy, so that the caller's invoice keeps its six digits. In the file the century follows
    // them: "010250" with 19 becomes "01025019", which derivePatientData() splits again.
    Regning row = invoice.regning;
    if (row.foedselsnr.size() == 6)
        row.foedselsnr += rightAligned(row.sekel, 2);
    out.begin("RE");
    layout::invoiceStart(row, out);
    layout::shortInvoiceEnd(row, out);
    out.end();
    for (const Varelinj& line : invoice.lines)
        SkrivVarel(out, line);
}

} // namespace

std::optional<QByteArray> settlementFileBytes(const SettlementFile& file)
{
    RecordWriter out;
    if (file.ediHeader)
        skrivhode(out, *file.ediHeader);
    writeSettlementHeader(out, file);
    writeSums(out, file);
    for (const Invoice& invoice : file.invoices)
        skrivregn(out, invoice);
    return out.bytes();
}

} // namespace tambu
