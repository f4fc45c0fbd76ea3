/*
 * Splits CSV bytes into records of decoded cells, and converts single cells to typed values for
 * rowsFromCsv(). The parser consumes its view from the front through take() and skip(), while
 * m_line follows along for the error messages. Faults in the text, the header or the record
 * lengths are thrown as CsvError. The readCell() overloads return their message instead, since the
 * caller knows the field name and line to add. placesOfFields() has checked the header and the
 * length of every record before any cell is converted.
 */
#include "database/reference_csv.h"

#include "platform/text.h"

#include <QStringDecoder>

namespace tambu {
namespace {

class CsvParser {
public:
    // The view owns nothing, so the bytes must outlive the parser. The cells it takes are copies.
    explicit CsvParser(QByteArrayView bytes)
        : m_rest(bytes)
    {
    }

    std::vector<CsvRecord> records()
    {
        std::vector<CsvRecord> found;
        // The byte order mark must go first, or a quotation mark that opens the first cell would
        // not stand at its beginning.
        skip("\xEF\xBB\xBF");
        while (!m_rest.isEmpty()) {
            if (!skipLineEnd())
                found.push_back(record());
        }
        return found;
    }

private:
    CsvRecord record()
    {
        // The line is noted before the cells are read, because a quoted cell with line breaks
        // moves m_line on.
        CsvRecord found{m_line, {}};
        // A comma always leads to another cell, so "a,b," gives three, the last one empty.
        do {
            found.cells << decoded(skip("\"") ? quotedCell() : plainCell());
        } while (skip(","));
        // Catches text after a closing quotation mark, a quotation mark inside a plain cell, and a
        // carriage return without a line feed.
        if (!m_rest.isEmpty() && !skipLineEnd())
            throw CsvError(m_line, "anførselstegn eller linjeskift står på feil sted");
        return found;
    }

    QByteArray plainCell()
    {
        const auto endsCell = [](char byte) { return byte == ',' || byte == '"' || byte == '\r' || byte == '\n'; };
        return take(std::ranges::find_if(m_rest, endsCell) - m_rest.begin());
    }

    QByteArray quotedCell()
    {
        QByteArray cell;
        // The opening mark is already consumed. For a""b" the first round takes a and finds a
        // doubled mark, which adds one; the second takes b and finds a single mark, which ends the
        // cell as a"b.
        for (;;) {
            cell += take(std::ranges::find(m_rest, '"') - m_rest.begin());
            if (!skip("\""))
                throw CsvError(m_line, "anførselstegn er ikke avsluttet");
            if (!skip("\""))
                break;
            cell += '"';
        }
        // Counted at the end, so that an unclosed cell is reported on the line where it begins.
        m_line += static_cast<int>(cell.count('\n'));
        return cell;
    }

    QString decoded(const QByteArray& cell) const
    {
        // Cells are cut at ASCII bytes, which never occur inside a longer UTF-8 sequence, so each
        // can be decoded alone. Stateless makes an incomplete sequence at the end an error.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(cell);
        if (decoder.hasError())
            throw CsvError(m_line, "teksten er ikke UTF-8");
        return text;
    }

    QByteArray take(qsizetype size)
    {
        QByteArray taken = m_rest.first(size).toByteArray();
        m_rest = m_rest.sliced(size);
        return taken;
    }

    bool skip(QByteArrayView expected)
    {
        const bool found = m_rest.startsWith(expected);
        if (found)
            m_rest = m_rest.sliced(expected.size());
        return found;
    }

    bool skipLineEnd()
    {
        const bool found = skip("\r\n") || skip("\n");
        if (found)
            ++m_line;
        return found;
    }

    QByteArrayView m_rest;
    int m_line = 1;
};

template <class Number>
QString readNumber(const QString& cell, Number& number)
{
    // `fits` covers 64 bits, and the comparison covers narrower types: 2147483648 is too large for
    // an int but not for a std::int64_t. A refused cell leaves `number` as it was.
    bool fits = false;
    const qlonglong value = cell.toLongLong(&fits);
    if (!isDigits(cell) || !fits || value > std::numeric_limits<Number>::max())
        return "er ikke et gyldig heltall: " + cell;
    number = static_cast<Number>(value);
    return {};
}

} // namespace

std::vector<CsvRecord> parseCsv(QByteArrayView bytes)
{
    return CsvParser(bytes).records();
}

namespace detail {

QString readCell(const QString& cell, int width, QString& text)
{
    // Trailing blanks do not count towards the width, and a width of 0 sets no limit.
    text = withoutTrailingBlanks(cell).toString();
    return width > 0 && text.size() > width ? QString("er lengre enn %1 tegn: ").arg(width) + cell : QString();
}

QString readCell(const QString& cell, int, int& number)
{
    return readNumber(cell, number);
}

QString readCell(const QString& cell, int, std::int64_t& number)
{
    return readNumber(cell, number);
}

QString readCell(const QString& cell, int, bool& logical)
{
    logical = cell == u"1";
    return logical || cell == u"0" ? QString() : "må være 0 eller 1: " + cell;
}

QString readCell(const QString& cell, int, Amount& amount)
{
    constexpr qsizetype maxWholeDigits = 15;
    // "-12.5" gives the parts 12 and 5. "1.2.3" has a part too many and "12.345" a decimal too
    // many.
    const QStringList parts = cell.mid(cell.startsWith(u'-') ? 1 : 0).split(u'.');
    if (parts.size() > 2 || !std::ranges::all_of(parts, isDigits) || parts[0].size() > maxWholeDigits
        || parts.value(1).size() > 2)
        return "er ikke et beløp med desimalpunktum og høyst to desimaler: " + cell;
    amount = Amount::parse(cell);
    return {};
}

QString readCell(const QString& cell, int, QDate& date)
{
    // 2024-03-05 is passed on as 20240305. When the shape is wrong `date` is not set, so the fault
    // shows only if it was invalid on entry, as in a new row.
    if (cell.size() == 10 && cell[4] == u'-' && cell[7] == u'-')
        date = parseCompactDate(QString(cell).remove(u'-'));
    return date.isValid() ? QString() : "er ikke en dato på formen ÅÅÅÅ-MM-DD: " + cell;
}

std::vector<qsizetype> placesOfFields(const TableSql& table, const std::vector<CsvRecord>& records)
{
    if (records.empty())
        throw CsvError(1, "feltnavnene mangler");
    const CsvRecord& names = records.front();

    // For the fields postnr, poststed and kommunenr, the header "Kommunenr,postnr" gives {1, -1,
    // 0}. rowsFromCsv() walks through this in field order, and -1 makes it read an empty cell.
    std::vector<qsizetype> places(table.columns.size(), -1);
    for (qsizetype place = 0; place < names.cells.size(); ++place) {
        const QString& name = names.cells[place];
        const auto column = std::ranges::find(table.columns, name.toLower().toStdString(), &ColumnDefinition::name);
        if (column == table.columns.end())
            throw CsvError(names.line, "ukjent felt: " + name);
        // exchange() returns the earlier place, which is -1 unless the field was named before.
        if (std::exchange(places[column - table.columns.begin()], place) >= 0)
            throw CsvError(names.line, "feltet er nevnt to ganger: " + name);
    }
    if (places.front() < 0)
        throw CsvError(names.line, "nøkkelfeltet mangler: " + QString::fromStdString(table.columns.front().name));
    if (records.size() == 1)
        throw CsvError(names.line + 1, "filen har ingen rader");
    // Without this check a short row would pass, with its missing cells read as empty fields.
    for (const CsvRecord& record : records) {
        if (record.cells.size() != names.cells.size())
            throw CsvError(
                record.line,
                QString("raden har %1 felt, men skal ha %2").arg(record.cells.size()).arg(names.cells.size()));
    }
    return places;
}

} // namespace detail
} // namespace tambu
