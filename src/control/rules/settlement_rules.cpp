/*
 * Tests the fields of a settlement as a whole and collects texts in SettlementFindings, reading
 * nothing but its arguments and the table of regions. The helpers return a fault that carries both
 * a rejection and a remark, or nothing; the two public functions choose which of the texts is
 * recorded. No fault ends the testing, so one settlement can gather several. Whether the office is
 * known must be found out by the caller beforehand.
 */
#include "control/rules/settlement_rules.h"

#include "frame/region.h"
#include "platform/text.h"

#include <algorithm>

namespace tambu {
namespace {

constexpr int officeWidth = 4;
constexpr int accountWidth = 11;

/// A fault that stops a workshop, and that an office only hears about.
struct Fault {
    QString rejection;
    QString remark;
};

using MaybeFault = std::optional<Fault>;

// Only the length and the first character decide: "987654321" passes, while "87654321" fails for
// having eight characters.
bool orgnrok(const QString& orgnummer)
{
    const QString number = trimBlanks(orgnummer);
    return number.size() == 9 && (number.startsWith(u'8') || number.startsWith(u'9'));
}

// Periods are compared as text, which follows the calendar because the year stands before a
// two-digit month. With today in January 2005 the upper limit is "200501", so "200502" fails.
// "200413" sorts below that limit and passes here, which is why monthFault is needed as well.
MaybeFault periodFault(const Oppgjoer& settlement, const QString& earliest, QDate today)
{
    const QString period = leftAligned(settlement.oppgjoernr, 6);
    if (period >= earliest && period <= periodOf(today))
        return {};
    return Fault{"Oppgjøret avvises pga ugyldig oppgjørsperiode: " + period, "Ugyldig oppgjørsperiode: " + period};
}

// An empty result means no lower limit, since no text sorts before the empty one. With d6mndr in
// November 2004 a workshop may go back to 200411 and an office to 200410.
QString earliestPeriod(const ControlBasis& basis)
{
    // The offices allow one month more, for the settlement's way to them.
    return basis.foreldede ? QString() : periodOf(basis.d6mndr.addMonths(basis.isWorkshop() ? 0 : -1));
}

MaybeFault monthFault(const Oppgjoer& settlement)
{
    // The month is the fifth and sixth characters of the number, so "200400" gives 0 and is
    // refused.
    const std::int64_t month = leadingNumber(settlement.oppgjoernr.mid(4, 2));
    if (month >= 1 && month <= 12)
        return {};
    return Fault{"Oppgjøret avvises pga ugyldig måned i oppgjørsperiode: " + QString::number(month),
                 "Ugyldig måned i oppgjørsperiode: " + QString::number(month)};
}

// A number of zero is tested first, so that a missing office is reported as missing and not as
// unknown.
MaybeFault officeFault(const QString& tk, bool officeIsKnown, const ControlBasis& basis)
{
    if (leadingNumber(tk) == 0) {
        return Fault{basis.wording("Oppgjøret avvises pga manglende oppgjørstrygdekontor ",
                                   "Oppgjøret avvises pga manglende HUX-kontornr ")
                         + tk,
                     basis.wording("Manglende oppgjørstrygdekontornr ", "Manglende HUX-kontornr ") + tk};
    }
    if (!officeIsKnown) {
        return Fault{basis.wording("Oppgjøret avvises pga ugyldig oppgjørstrygdekontor: ",
                                   "Oppgjøret avvises pga ugyldig HUX-kontornr: ")
                         + tk,
                     basis.wording("Ugyldig oppgjørstrygdekontornr ", "Ugyldig HUX-kontornr ") + tk};
    }
    return {};
}

/// The day on which a region took over the settlements of a county's offices.
QDate retirementOf(const QString& county)
{
    // The county is two characters of text, so the comparison with "06" takes in "06" to "20" for
    // a caller that has tested the range. A null date means that no retirement applies.
    if (county == u"01" || county == u"02" || county == u"04" || county == u"05")
        return {2004, 12, 1};
    return county == u"03" || county >= u"06" ? QDate(2004, 11, 1) : QDate();
}

/// Only the six regional offices take settlements, though the table holds many more.
void checkOfficeTakesSettlements(const QString& tk, const ControlBasis& basis, SettlementFindings& findings)
{
    // The first two characters of the office number are its county. What is found here is a remark
    // even at a workshop, so it never makes the settlement invalid.
    const QString county = tk.left(2);
    if (county < u"01" || county > u"20") {
        if (std::ranges::none_of(regions, [&](const Region& region) { return tk == region.number; }))
            findings.avvikkomm(basis.wording("Ugyldig oppgjørstrygdekontor: ", "Ugyldig HUX-kontor: ") + tk);
        return;
    }
    // The remark starts on the day of retirement itself: "0301" gets it from 1 November 2004,
    // "0101" from 1 December.
    const QDate retired = retirementOf(county);
    if (retired.isNull() || basis.today < retired)
        return;
    const QString text = basis.isWorkshop()
        ? basis.wording("Beklager, TK-nummer %1 er ikke gyldig lenger. Du må benytte nytt TK-nr fra %2",
                        "Beklager, HUX-nummer %1 er ikke gyldig lenger. Du må benytte nytt HUX-nr fra %2")
        : basis.wording("TK-nummer %1 er ikke gyldig lenger etter %2", "HUX-nummer %1 er ikke gyldig lenger etter %2");
    // Both values go into one call of arg, so a percent sign in the office number cannot be taken
    // for a place to fill.
    findings.avvikkomm(text.arg(tk, dateText(retired)));
}

// Fewer than 11 characters after trimming counts as missing. What the characters are is not
// tested.
MaybeFault accountFault(const Oppgjoer& settlement)
{
    if (trimBlanks(settlement.bankkonto).size() >= accountWidth)
        return {};
    const QString account = leftAligned(settlement.bankkonto, accountWidth);
    return Fault{"Oppgjøret avvises pga manglende bankkontonr (11 siffer) " + account,
                 "Bankkontonr mangler " + account};
}

} // namespace

SettlementFindings checkSettlement(const Oppgjoer& settlement, bool officeIsKnown, const ControlBasis& basis)
{
    SettlementFindings findings;
    // The one place where the edition decides: the same fault rejects at a workshop and is a
    // remark elsewhere.
    const auto record = [&](const MaybeFault& fault) {
        if (fault && basis.isWorkshop())
            findings.avviskomm(fault->rejection);
        else if (fault)
            findings.avvikkomm(fault->remark);
    };

    if (basis.isWorkshop() && !orgnrok(settlement.orgnummer))
        findings.avviskomm("Oppgjøret avvises pga ugyldig organisasjonsnummer.");
    record(periodFault(settlement, earliestPeriod(basis), basis.today));
    record(monthFault(settlement));
    const QString tk = leftAligned(settlement.trygdekontor, officeWidth);
    // The county test runs only on an office number that is neither zero nor unknown, so an office
    // gets one kind of finding and not two.
    if (const MaybeFault fault = officeFault(tk, officeIsKnown, basis))
        record(fault);
    else
        checkOfficeTakesSettlements(tk, basis, findings);
    record(accountFault(settlement));
    return findings;
}

// The empty lower limit lets old periods through, so only a period after the current month is
// rejected. The office number must merely differ from zero; it is not looked up, and the
// organisation number is not tested.
SettlementFindings checkCreditSettlement(const Oppgjoer& settlement, const ControlBasis& basis)
{
    SettlementFindings findings;
    const auto record = [&](const MaybeFault& fault) {
        if (fault)
            findings.avviskomm(fault->rejection);
    };

    record(periodFault(settlement, {}, basis.today));
    record(monthFault(settlement));
    if (leadingNumber(settlement.trygdekontor) == 0) {
        findings.avviskomm(basis.wording("Oppgjøret avvises pga ugyldig oppgjørstrygdekontor: ",
                                         "Oppgjøret avvises pga ugyldig HUX-kontor: ")
                           + leftAligned(settlement.trygdekontor, officeWidth));
    }
    record(accountFault(settlement));
    return findings;
}

} // namespace tambu
