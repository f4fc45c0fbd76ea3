#include "control/file/record_layout.h"

#include "platform/code_page.h"
#include "platform/short_text.h"
#include "platform/text.h"

namespace tambu {
namespace {

/// Takes the fields as the digits of one long number, modulo the largest prime of twelve digits.
struct CheckNumberSum {
    std::int64_t value = 0;

    void operator()(int width, const QString& text) { add(fieldText(fromCodePage(toCodePage(text.left(width))))); }
    void operator()(int, Amount amount) { add(amount.fileText()); }
    void operator()(int, QDate date) { add(compactDateText(date)); }
    void looseFiller(int) {}

    void add(const QString& text)
    {
        for (const QChar character : text + fieldSeparator)
            value = (value * 65'537 + character.unicode()) % 999'999'999'989;
    }
};

} // namespace

QString fieldText(QStringView characters)
{
    characters = withoutLeadingBlanks(withoutTrailingBlanks(characters));
    if (characters.isEmpty())
        return {};
    if (characters.size() == 1 && characters.front() <= u'Z')
        return textOfOneCharacter(characters.front().unicode());
    QString text = uppern(characters.toString());
    // The capital of this one letter lies among the codes that a field must not hold.
    std::replace(text.begin(), text.end(), QChar(u'Ÿ'), QChar(u'ÿ'));
    return text;
}

std::int64_t checkNumber(SettlementHeader header)
{
    // The partner is filled in by the transport, after the number was computed.
    header.system = header.signatur = header.oppgjoer.kommpart = QString();
    CheckNumberSum sum;
    layout::settlementHeader(header, sum);
    return sum.value;
}

} // namespace tambu
