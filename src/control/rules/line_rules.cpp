/*
 * Checks the lines of one invoice and adds up what they claim. `checkLines` makes a new
 * `LineCheck` for each line, which runs its rules in report order and adds its amounts to one
 * `CheckedLines` shared by the whole invoice. The article lookup stores the product that later
 * rules and the sums depend on, so it has to run before them. A finding does not stop the
 * remaining rules, and a rejected line still counts in the sums. Only after the last line is the
 * invoice's own refund compared with the total.
 */
#include "control/rules/line_rules.h"

#include "control/rules/co_payment_rates.h"
#include "platform/text.h"

namespace tambu {
namespace {

// The finding in `checkLines` spells out this number itself, so the two must change together.
constexpr std::size_t maxLines = 7;
// The remark in `checkActivityAid` has the same age written in its text.
constexpr int youngestForActivityAid = 26;
// This day itself is still accepted: a delivery on 30 June 2008 passes, one on 1 July gets the
// remark.
const QDate lastDayOfSubcontractors(2008, 6, 30);

// The values of `typearbeid`.
constexpr int newAid = 1;
constexpr int adjustment = 2;
constexpr int repair = 3;
constexpr int accessory = 4;

constexpr std::array accessoryArticles = {122600, 129000, 133000, 139000, 179000, 189000, 199000, 319000,
                                          329000, 339000, 369000, 379000, 389000, 399000, 999900};
constexpr std::array articlesNeedingSOrD = {790200, 790201, 790300, 790400, 790401, 790500, 790600, 790601, 790700};
constexpr std::array footOrthosesWithoutCoPayment = {391000, 391200, 399000};

bool contains(const auto& articles, int artikkelnr)
{
    return std::ranges::find(articles, artikkelnr) != articles.end();
}

/// Footwear and most foot orthoses are never free of co-payment.
bool needsCoPayment(int artikkelnr)
{
    // Integer division keeps the leading digits: 392000 gives 39 and needs a co-payment, while
    // 391000 gives 39 too but is in the list of exceptions.
    if (artikkelnr / 10'000 == 39)
        return !contains(footOrthosesWithoutCoPayment, artikkelnr);
    return artikkelnr / 1000 == 590 || artikkelnr / 1000 == 790;
}

// What the line's total should be, without its sign, so that a credit line with negative amounts
// compares by size. Costs of 1000 kr and a co-payment of 100 kr give 900 kr, but if those costs
// include a fixed grant they give 1000 kr.
Amount sumOfParts(const Varelinj& line)
{
    const Amount costs = line.faststonadsbelop + line.materialkost + line.underleverandor + labourCost(line);
    // A fixed grant is paid in full, whatever the patient adds.
    return (line.faststonadsbelop.isZero() ? costs - line.egenbetaling : costs).abs();
}

/// The rules for one line, in the order in which the report lists their findings.
class LineCheck {
public:
    LineCheck(const Regning& invoice, const Varelinj& line, int number, const ControlBasis& basis, Findings& findings)
        : m_invoice(invoice)
        , m_line(line)
        , m_number(number)
        , m_basis(basis)
        , m_findings(findings)
    {
    }

    // The sequence is both the report's order and a dependency: `lookUpArticle` sets `m_product`,
    // which `checkIsoClass`, `isActivityAid` and `addTo` read.
    void kontrollvarelinje(const ReferenceData& reference, CheckedLines& result)
    {
        checkQuantity();
        checkSubcontractor();
        lookUpArticle(reference);
        checkIsoClass(result.reclassified);
        checkWorkType();
        checkPrices();
        checkCoPayment();
        if (isActivityAid())
            checkActivityAid();
        checkCodeSuitsArticle();
        checkTotal();
        addTo(result.sums);
    }

private:
    QString prefix() const { return "Vareln " + QString::number(m_number).leftJustified(3); }
    void reject(const QString& text, Amount amount = {}) { m_findings.avvisnln(prefix() + text, amount); }
    void remark(const QString& text, Amount amount = {}) { m_findings.avviksln(prefix() + text, amount); }

    bool isActivityAid() const { return m_product && m_product->isActivityAid; }
    bool isDelivery() const { return m_invoice.typearbeid == newAid || m_invoice.typearbeid == accessory; }
    bool isService() const { return m_invoice.typearbeid == repair || m_invoice.typearbeid == adjustment; }
    bool hasFixedGrant() const { return m_line.faststonadsbelop > 0_kr; }
    /// Whether the co-payment code is one of these letters.
    bool hasCode(QStringView letters) const
    {
        // The size is tested first because `front` needs a non-empty string. A missing code or one
        // of several letters therefore matches no list.
        return m_line.egenbetalingtype.size() == 1 && letters.contains(m_line.egenbetalingtype.front());
    }
    QString article() const { return QString::number(m_line.artikkelnr); }
    QString paddedArticle() const { return rightAligned(m_line.artikkelnr, 6); }

    void checkQuantity()
    {
        // A credit note gets no exception here: its quantity must be positive as well.
        if (m_line.antall < 0)
            reject("Antall kan ikke være negativt");
        else if (m_line.antall == 0)
            reject("Antall er ikke angitt");
    }

    void checkSubcontractor()
    {
        if (!m_basis.isWorkshop() && m_invoice.leveringsdato > lastDayOfSubcontractors && m_line.underleverandor > 0_kr)
            remark("Beløp fra underleverandør: ikke lenger i bruk.", m_line.underleverandor);
    }

    void lookUpArticle(const ReferenceData& reference)
    {
        // Returning early leaves `m_product` null, so the line is treated as not being an activity
        // aid and gets no booking code.
        if (m_line.artikkelnr == 0) {
            reject("Artikkelnummer mangler");
            return;
        }
        const ProductMatch match = reference.findProduct(m_line.artikkelnr, m_invoice.leveringsdato);
        if (match.count == 0)
            reject("Finner ikke gyldig art.nr på denne dato: " + article());
        else if (match.count > 1)
            remark("Finner flere artikler m/samme artikkelnr for denne dato.");
        // Null both when no row matched and when several did, so no later rule builds on an
        // arbitrary choice among duplicates.
        m_product = match.product;
    }

    void checkIsoClass(std::vector<Varelinj>& reclassified)
    {
        const bool isMissing = m_line.iso9999 == 0;
        if (isMissing && !m_basis.isWorkshop()) {
            reject("ISO-9999 kode mangler");
        } else if (m_product && m_product->iso9999 != m_line.iso9999) {
            // The register's class replaces a missing one at a workshop, and a differing one on an
            // activity aid. The line itself stays as it is; a corrected copy goes to the caller. A
            // differing class on another article is rejected.
            if (isMissing || isActivityAid())
                reclassified.emplace_back(m_line).iso9999 = m_product->iso9999;
            else
                reject("ISO-9999 kode ugyldig " + QString::number(m_line.iso9999));
        }
    }

    // An odd first digit names the aid itself, and the even one above it the work on that aid.
    void checkWorkType()
    {
        // For 122600 the division gives 1, which is odd; for 222600 it gives 2, which is even. A
        // missing article number, 0, counts as even and so also brings a rejection on a delivery.
        const bool startsEven = m_line.artikkelnr / 100'000 % 2 == 0;
        if (isDelivery() && startsEven)
            reject("Art.nr starter m/liketall: type arbeid ugyld: " + QString::number(m_invoice.typearbeid));
        if (isService() && !startsEven)
            reject("Art.nr starter m/oddetall: type arbeid ugyld: " + QString::number(m_invoice.typearbeid));
        if (m_invoice.typearbeid == accessory && !contains(accessoryArticles, m_line.artikkelnr))
            reject("Type arbeid = 4 (rekvisita): ugyld art.nr: " + article());
    }

    void checkPrices()
    {
        if (m_line.sumvarelin.isZero())
            reject("Totalt beløp for varelinjen mangler");
        checkHours(1, m_line.arbeidstimer1, m_line.timepris1);
        checkHours(2, m_line.arbeidstimer2, m_line.timepris2);
    }

    // Hours and rate belong together. Both may be zero, which means that the line has no work at
    // this rate.
    void checkHours(int which, Amount hours, Amount rate)
    {
        if (rate.isZero() && hours > 0_kr)
            reject(QString("Timepris %1 mangler").arg(which));
        if (!rate.isZero() && hours.isZero())
            reject(QString("Timepris %1 ugyldig når ant. arb.timer mangler").arg(which));
    }

    void checkCoPayment()
    {
        if (m_line.egenbetalingtype.isEmpty())
            reject("Kode for egenbetaling mangler");
        else if (!hasCode(u"IFPVBDSA"))
            reject("Kode for egenbetaling ugyldig: " + m_line.egenbetalingtype);

        // A rate from the table takes precedence over the rules by letter below. At 100 kr each, a
        // quantity of 2 requires exactly 200 kr; -200 kr passes too, since the sign is dropped. A
        // code rejected above still comes through here.
        if (const auto rate = coPaymentRate(m_line.egenbetalingtype, m_invoice.leveringsdato)) {
            if (const Amount due = *rate * m_line.antall; m_line.egenbetaling.abs() != due)
                reject("Beløp for egenbet. er " + m_line.egenbetaling.text() + ", skal være " + due.text());
        } else if (hasCode(u"S")) {
            if (m_line.egenbetaling.isZero())
                remark("Egenbetaling er 0");
        } else if (hasCode(u"A")) {
            checkTenPercent();
        } else {
            checkNothingPaid();
        }
    }

    void checkTenPercent()
    {
        // The ceiling grows with the quantity, though the remark names the ceiling for one. With a
        // refund of 900 kr, a co-payment of 100 kr fits exactly, 101 kr is off by 9 and passes,
        // and 102 kr is off by 18 and gets the remark. From the ceiling upwards the tenth is no
        // longer required.
        const Amount ceiling = activityAidCeiling * m_line.antall;
        if (m_line.egenbetaling > ceiling)
            remark("Egenbetaling ved type A kan maks være " + activityAidCeiling.text());
        // A tenth of the price is a ninth of the refund. Multiplying keeps the one krone of slack exact.
        if ((m_line.egenbetaling * 9 - m_line.sumvarelin).abs() > 9_kr && m_line.egenbetaling < ceiling)
            remark("Egenbetaling skal være 10% av totalbeløp");
        if (hasFixedGrant())
            reject("Fast stønadsbeløp: egenbetalingstype A ugyldig");
        if (!isActivityAid())
            remark("Egenbetalingstype A ugyldig for art.nr: " + article());
    }

    // Reached for each code that has no rate and is neither S nor A, missing and invalid codes
    // included.
    void checkNothingPaid()
    {
        if (hasCode(u"I") && hasFixedGrant())
            reject("Fast stønadsbeløp: egenbetalingstype I ugyldig");
        if (hasCode(u"I") && needsCoPayment(m_line.artikkelnr))
            reject("Egenbetalingstype I ugyldig v/artikkelnr " + paddedArticle());
        if (m_line.egenbetaling > 0_kr)
            reject("Beløp for egenbetaling ugyldig");
    }

    // Called only when the article is known to be an activity aid. A delivery then passes with
    // code A, and a repair or adjustment with code I.
    void checkActivityAid()
    {
        if (!hasCode(u"IA")) {
            remark("Aktivitetshj.m. krever egenbet.kode A eller I, art.nr " + paddedArticle());
            if (hasFixedGrant())
                reject("Fast stønadsbeløp ikke gyldig for dette art.nr");
        }
        if (isService() && hasCode(u"A"))
            remark("Aktivitetshj.m. reparasjon/justering krever egenbet.type I ");
        if (isDelivery() && hasCode(u"I"))
            remark("Aktivitetshjelpem. krever egenbet.type A ");
        // A negative age is passed over. Ages 0 to 25 get the remark, 26 does not.
        if (m_invoice.alder >= 0 && m_invoice.alder < youngestForActivityAid)
            remark("Aktivitetshjelpemiddel: alder under 26 år");
    }

    void checkCodeSuitsArticle()
    {
        const auto text = [&] {
            return "Egenbetalingstype " + leftAligned(m_line.egenbetalingtype, 1) + " ugyldig v/artikkelnr "
                + paddedArticle();
        };
        // An article that was not found, or was found more than once, also counts as no activity
        // aid here.
        if (!isActivityAid() && hasCode(u"A"))
            remark(text());
        if (contains(articlesNeedingSOrD, m_line.artikkelnr) && !hasCode(u"SD"))
            remark(text());
    }

    void checkTotal()
    {
        // A difference of exactly 1 kr is accepted. Both sides are without sign, so only the size
        // of the total is tested.
        if (const Amount total = sumOfParts(m_line); (total - m_line.sumvarelin.abs()).abs() > 1_kr)
            reject("Totalt beløp for varelinjen avviker fra delsummer " + total.text(), m_line.sumvarelin);
    }

    // The first four sums follow the invoice's sign, the booking sums the line's own. A line of
    // 500 kr on a credit note adds -500 kr to `lnsumvarelinjer` but 500 kr to `fakttmp`.
    void addTo(LineSums& sums) const
    {
        const Amount refund = signedFor(m_invoice, m_line.sumvarelin);
        const Amount paid = signedFor(m_invoice, m_line.egenbetaling);
        sums.lnsumvarelinjer += refund;
        sums.lnsumvarelinjeregenandel += paid;
        if (isActivityAid()) {
            sums.lnsumvarelinjera += refund;
            sums.lnsumvarelinjeregenandela += paid;
        }
        // Without a single product and a booking code the line has no place in the booking sums,
        // so these can add up to less than the sums above.
        if (!m_product || !m_product->booking)
            return;
        const std::size_t booking = *m_product->booking;
        sums.fakttmp[booking] += m_line.sumvarelin;
        if (isActivityAid() && bookingCodes[booking].hasActivityAidShare)
            sums.fakttmpa[booking] += m_line.sumvarelin;
    }

    const Regning& m_invoice;
    const Varelinj& m_line;
    int m_number;
    const ControlBasis& m_basis;
    Findings& m_findings;
    // Points into the `ReferenceData` given to `kontrollvarelinje`, which must outlive this use.
    // Null until `lookUpArticle` has found exactly one valid row.
    const Product* m_product = nullptr;
};

} // namespace

// A fixed price of 100 kr, 2 hours at 300 kr and 1 hour at 400 kr give 1100 kr.
Amount labourCost(const Varelinj& line)
{
    return line.fastpris + line.arbeidstimer1 * line.timepris1 + line.arbeidstimer2 * line.timepris2;
}

// The sign is dropped before it is set, so a credit line already stored as -500 kr stays -500 kr
// instead of turning positive.
Amount signedFor(const Regning& invoice, Amount amount)
{
    return invoice.kreditnota ? -amount.abs() : amount.abs();
}

CheckedLines checkLines(const Invoice& invoice, const ControlBasis& basis, const ReferenceData& reference,
                        Findings& findings)
{
    CheckedLines result;
    int number = 0;
    for (const Varelinj& line : invoice.lines)
        LineCheck(invoice.regning, line, ++number, basis, findings).kontrollvarelinje(reference, result);

    // The lines beyond the limit have been checked and summed like the others; this adds one
    // finding for the whole invoice.
    if (invoice.lines.size() > maxLines)
        findings.avvisnln("Mer enn 7 varelinjer");
    // Here a difference of exactly 1 kr is rejected, unlike in `checkTotal`. The sum is signed, so
    // a credit note's refund must be negative to agree. An invoice without lines is compared with
    // zero.
    if ((invoice.regning.sumrefusjon - result.sums.lnsumvarelinjer).abs() >= 1_kr)
        findings.avvisnln("Sum refusjon for regning avviker fra varelinjer");
    return result;
}

} // namespace tambu
