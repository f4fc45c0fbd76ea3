/*
 * Turns search results into CSV by way of one table of columns, which yields both the heading and
 * the rows, so names and values cannot get out of step. The overloads of csvField choose the
 * format from the type of each member.
 */
#include "invoices/hit_export.h"

#include "platform/code_page.h"
#include "platform/text.h"

namespace tambu {
namespace {

QString csvField(const QString& text)
{
    // Quotes inside the text are doubled: Ola "X" is written as "Ola ""X""". Commas in a text are
    // harmless thanks to the outer quotes.
    return u'"' + withoutTrailingBlanks(text).toString().replace(u'"', "\"\"") + u'"';
}

QString csvField(std::int64_t number)
{
    return QString::number(number);
}

QString csvField(Amount amount)
{
    return amount.fileText();
}

QString csvField(QDate date)
{
    return compactDateText(date);
}

// Taking the member as a template argument makes each instance a plain function, whose address
// fits the table.
template <auto member>
QString fieldOf(const Hit& hit)
{
    return csvField(hit.*member);
}

struct CsvColumn {
    const char* name;
    QString (*field)(const Hit&);
    bool ofLine = false;
};

// The order here is the order in the file.
constexpr CsvColumn csvColumns[] = {
    {"legeid", fieldOf<&Hit::legeid>},
    {"foedselsnr", fieldOf<&Hit::foedselsnr>},
    {"navn", fieldOf<&Hit::navn>},
    {"opprtkdato", fieldOf<&Hit::opprtkdato>},
    {"leveringsdato", fieldOf<&Hit::leveringsdato>},
    {"rekvisisjonsnr", fieldOf<&Hit::rekvisisjonsnr>},
    {"lopenr", fieldOf<&Hit::lopenr>},
    {"refusjon", fieldOf<&Hit::refusjon>},
    {"oppgjoernr", fieldOf<&Hit::oppgjoernr>},
    {"sumegenbet", fieldOf<&Hit::sumegenbet>},
    {"orgavd", fieldOf<&Hit::orgavd>},
    {"oppgjoerid", fieldOf<&Hit::oppgjoerid>},
    {"yrkesskade", fieldOf<&Hit::yrkesskade>},
    {"tkvedtakdato", fieldOf<&Hit::tkvedtakdato>},
    {"artikkelnr", fieldOf<&Hit::artikkelnr>, true},
    {"egenbetalingtype", fieldOf<&Hit::egenbetalingtype>, true},
    {"egenbetaling", fieldOf<&Hit::egenbetaling>, true},
    {"iso9999", fieldOf<&Hit::iso9999>, true},
};

} // namespace

QByteArray csvOf(const SearchResult& result)
{
    QByteArray file;
    const auto addLine = [&](const auto& textOf) {
        QStringList fields;
        for (const CsvColumn& column : csvColumns) {
            // Without line criteria the search fills these columns with constants, so they are
            // left out of heading and rows alike.
            if (result.hasLines || !column.ofLine)
                fields << textOf(column);
        }
        file += toCodePage(fields.join(u',')) + "\r\n";
    };

    addLine([](const CsvColumn& column) { return column.name; });
    for (const Hit& hit : result.hits)
        addLine([&](const CsvColumn& column) { return column.field(hit); });
    return file;
}

} // namespace tambu
