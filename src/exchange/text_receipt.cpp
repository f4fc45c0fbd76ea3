/*
 * Reads receipts made of fixed-width text lines, in two forms that parseTextReceipt tells apart by
 * the first bytes. ReceiptLine consumes a line field by field and remembers if one did not fit, so
 * the parsers read straight through and ask isReadable once at the end. Both parsers end in
 * withVerdict, which turns the status into a rejection or not.
 */
#include "control/file/record_layout.h"
#include "exchange/receipt.h"
#include "platform/code_page.h"

namespace tambu {
namespace {

/// A line of fixed-width fields. One that is cut short, used or not, makes the line unreadable.
class ReceiptLine {
public:
    explicit ReceiptLine(QString line)
        : m_rest(std::move(line))
    {
    }

    bool isReadable() const { return m_readable; }

    QString lesfelt(int width)
    {
        // The first field starts the line; each later one has a separator before it, which is
        // counted in the length and removed with the field.
        const int start = std::exchange(m_atStart, false) ? 0 : 1;
        m_readable = m_readable && m_rest.size() >= start + width && (start == 0 || m_rest[0] == fieldSeparator);
        if (!m_readable)
            return {};
        const QString field = uppern(m_rest.mid(start, width));
        m_rest.remove(0, start + width);
        return withoutLeadingBlanks(field).toString();
    }

    void skip(std::initializer_list<int> widths)
    {
        for (const int width : widths)
            lesfelt(width);
    }

    // The braces make the three reads run from left to right, which matters because each one moves
    // the line forward.
    Receipt readKeys(int stage) { return {lesfelt(9), lesfelt(5), lesfelt(8), stage}; }

    /// A garbled status could have been a rejection, so it is never taken as 0.
    int readStatus(int width)
    {
        const QString field = lesfelt(width);
        return field.isEmpty() || !m_readable ? 0 : field.toInt(&m_readable);
    }

private:
    QString m_rest;
    bool m_atStart = true;
    bool m_readable = true;
};

// Only a negative status rejects: -1 keeps the text lines, while 0 or 5 leaves them out.
Receipt withVerdict(Receipt receipt, int status, const QStringList& textLines)
{
    receipt.rejected = status < 0;
    if (receipt.rejected && !textLines.isEmpty())
        receipt.text = textLines.join(u'\n') + u'\n';
    return receipt;
}

std::optional<Receipt> statusfil(const QStringList& lines)
{
    ReceiptLine line(lines.value(0));
    // An unknown code gives index -1 and so stage 0, which is refused below.
    const int stage = static_cast<int>(QStringList{"OK1", "OK2", "OK3", "OK4"}.indexOf(line.lesfelt(3))) + 1;
    // After the code and a separator, positions 0 to 3, a system field of 5 fills 4 to 8 and puts
    // a separator at 9. Without that field, position 9 lies inside the key of 9 characters.
    const bool newLayout = lines.value(0).mid(9, 1) == fieldSeparator;
    if (newLayout)
        line.skip({5}); // system
    const Receipt receipt = line.readKeys(stage);
    line.skip({17}); // time stamp
    const int status = line.readStatus(newLayout ? 3 : 2);
    if (newLayout)
        line.skip({5, 11, 8, 4, 30, 8}); // invoices, amount, send date; the office's number, name and telephone
    if (stage == 0 || !line.isReadable())
        return std::nullopt;
    return withVerdict(receipt, status, lines.mid(1));
}

std::optional<Receipt> tkkvittering(const QStringList& lines)
{
    ReceiptLine settlement(lines.value(0));
    settlement.skip({2, 5}); // "ID", system
    const Receipt receipt = settlement.readKeys(localOfficeStage);
    settlement.skip({6, 11, 8}); // invoices, amount, send date

    ReceiptLine office(lines.value(1));
    if (lines.value(1).startsWith("TK"))
        office.skip({2, 4, 30, 8}); // "TK", number, name, telephone

    // Without "ST" the line is left unread and the status stays 0, which is no rejection. The text
    // still starts at the fourth line.
    ReceiptLine verdict(lines.value(2));
    int status = 0;
    if (lines.value(2).startsWith("ST")) {
        verdict.skip({2});
        status = verdict.readStatus(3);
        verdict.skip({8}); // date
    }
    if (!settlement.isReadable() || !office.isReadable() || !verdict.isReadable())
        return std::nullopt;
    return withVerdict(receipt, status, lines.mid(3));
}

} // namespace

std::optional<Receipt> parseTextReceipt(QByteArrayView bytes)
{
    const QStringList lines = splitLines(fromCodePage(bytes));
    return bytes.startsWith("ID_") ? tkkvittering(lines) : statusfil(lines);
}

} // namespace tambu
