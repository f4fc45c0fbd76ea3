/*
 * Lays the settlements out as text lines of fixed column widths. The heading is made by the same
 * Line::text as the rows, so the two stay aligned when a width is changed. The edition decides
 * what the state column holds and how wide the last columns are.
 */
#include "admin/reports/settlement_listing.h"

#include "platform/text.h"

namespace tambu {
namespace {

struct Line {
    QString levr;
    QString oppgjoernr;
    QString antallregn;
    QString antallgodkjent;
    QString summert;
    QString state;
    bool ugyldig;
    QString fakturanr;

    // The widths add up to 107 characters for the workshop and 110 otherwise. rightJustified pads
    // but does not cut, so a longer number pushes the rest of its line to the right.
    QString text(bool isWorkshop) const
    {
        return leftAligned(levr, 46) + u' ' + leftAligned(oppgjoernr, 9) + u' ' + antallregn.rightJustified(7)
            + antallgodkjent.rightJustified(7) + summert.rightJustified(12) + u' '
            + leftAligned(state, isWorkshop ? 5 : 6) + leftAligned(ugyldig ? u" U" : u"", isWorkshop ? 3 : 5)
            + leftAligned(fakturanr, 15);
    }
};

} // namespace

Report tamr4000(Edition edition, const std::vector<ListedSettlement>& rows, bool listugyl)
{
    const bool isWorkshop = edition == Edition::Workshop;
    // listugyl takes the place of ugyldig here, so the heading has a U when invalid settlements
    // may be listed.
    const QString head =
        Line{"Verksted", "Oppgj.nr", "Antall", "OK", "Sum", isWorkshop ? "Sendt" : "Godkj.", listugyl, "Fakturanr"}
            .text(isWorkshop);
    Report::Listing tmprapp = {.head = {head}, .width = static_cast<int>(head.size())};
    for (const ListedSettlement& row : rows) {
        const Line line = {
            .levr = row.levr(),
            .oppgjoernr = row.oppgjoernr,
            .antallregn = QString::number(row.antallregn),
            .antallgodkjent = QString::number(row.antallgodkjent),
            .summert = row.summert.text(),
            .state = isWorkshop ? row.sendtstatus : row.godkjent(),
            .ugyldig = row.ugyldig,
            .fakturanr = row.fakturanr,
        };
        tmprapp.lines << line.text(isWorkshop);
    }
    return {
        .layout = "tamr4000",
        .title = "Liste over oppgjør",
        .subtitle = listugyl ? "Ugyldiggjorte oppgjør er tatt med, merket U" : "Ugyldiggjorte oppgjør er ikke tatt med",
        .blocks = {std::move(tmprapp)},
    };
}

} // namespace tambu
