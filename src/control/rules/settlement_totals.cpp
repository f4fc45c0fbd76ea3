/*
 * Adds up approved invoices one at a time in a blank settlement row, and afterwards copies the
 * totals to the real settlement. Each refund goes to the grand total, to Norway or a country, and
 * to part 1 or part 2, so the two parts together equal the grand total. The store methods assign
 * and do not add, so they must come after the last invoice.
 */
#include "control/rules/settlement_totals.h"

#include "control/rules/invoice_rules.h"
#include "platform/text.h"

#include <numeric>

namespace tambu {
namespace {

using BookingSums = PerBookingCode<Amount>;

Amount sumOf(const BookingSums& sums)
{
    return std::accumulate(sums.begin(), sums.end(), Amount());
}

// The totals are both input and output, and the position in the array is the booking code.
void addEach(BookingSums& totals, const BookingSums& sums)
{
    std::ranges::transform(totals, sums, totals.begin(), std::plus());
}

BookingSums withSignOf(const Regning& invoice, BookingSums sums)
{
    for (Amount& sum : sums)
        sum = signedFor(invoice, sum);
    return sums;
}

/// The books must add up to the refund, so the largest sum takes up what the lines are off by.
BookingSums balanced(BookingSums sums, Amount refund)
{
    // With sums of 100.40 and 50.30 and a refund of 151.00 the excess is -0.30, and the first sum
    // becomes 100.70. Size is measured without sign, so that negative sums are handled alike.
    const Amount excess = sumOf(sums) - refund;
    *std::ranges::max_element(sums, {}, &Amount::abs) -= excess;
    return sums;
}

} // namespace

void SettlementTotals::add(const Regning& invoice, const LineSums& sums)
{
    addDates(invoice);
    const Amount refund = invoice.sumrefusjon;
    m_row.sumrefusjon += refund;

    bool isInPartTwo = false;
    // A country code that is not in the table counts to the grand total and to part 1, but to no
    // country.
    if (invoice.konvpas.isEmpty()) {
        m_row.sumnorge += refund;
    } else if (const auto country = indexOfCode(countries, invoice.konvpas)) {
        m_row.sum[*country] += refund;
        isInPartTwo = countries[*country].isInPartTwo(m_irladel1);
    }

    // The signs must be set before the balancing, which compares the sums with the refund as the
    // invoice has it. The aid sums below are not fitted to any total.
    const BookingSums booked = balanced(withSignOf(invoice, sums.fakttmp), refund);
    const BookingSums bookedAids = withSignOf(invoice, sums.fakttmpa);
    addEach(m_row.faktura, booked);
    addEach(m_row.fakturaa, bookedAids);

    // Zero for an ordinary invoice, so the credit sums can be added to without a further test. A
    // credit note's refund is also in the ordinary sums.
    const Amount credit = invoice.kreditnota ? refund : Amount();
    const Amount aidCredit = invoice.kreditnota ? sums.lnsumvarelinjera : Amount();
    if (isInPartTwo) {
        m_row.sumdel2 += refund;
        m_row.sumdel2a += sumOf(bookedAids);
        m_row.sumkredd2 += credit;
        m_row.sumkredd2a += aidCredit;
        // These hold part 2 alone, while faktura and fakturaa hold both parts.
        addEach(m_row.faktdel2, booked);
        addEach(m_row.faktdel2a, bookedAids);
    } else {
        m_row.sumdel1 += refund;
        m_row.sumdel1a += sumOf(bookedAids);
        m_row.sumkredd1 += credit;
        m_row.sumkredd1a += aidCredit;
        m_row.egenandelbetaltdel1 += sums.lnsumvarelinjeregenandel;
        m_row.egenandelbetaltdel1a += sums.lnsumvarelinjeregenandela;
    }
}

// An office also counts an invoice without a date. It is earlier than all others, and the range starts anew after it.
void SettlementTotals::addDates(const Regning& invoice)
{
    const QDate delivered = invoice.leveringsdato;
    // With deliveries on 10 May, without a date and on 3 March, in that order, the range ends as 3
    // March to 3 March.
    const bool isFirst = m_row.regndatofra.isNull();
    m_row.regndatofra = isFirst ? delivered : std::min(m_row.regndatofra, delivered);
    m_row.regndatotil = isFirst ? delivered : std::max(m_row.regndatotil, delivered);

    const QDate claimable = claimableFrom(invoice);
    m_row.fristutfra = m_row.fristutfra.isNull() ? claimable : std::min(m_row.fristutfra, claimable);
}

QDate SettlementTotals::sistedato() const
{
    // Going to the first of the month keeps the addition clear of differing month lengths: 15
    // March gives 1 March, then 1 October, and so 30 September.
    return m_row.fristutfra.isNull() ? QDate() : firstOfMonth(m_row.fristutfra).addMonths(7).addDays(-1);
}

// Each field that add fills is copied either here or in storeClaim. A new total must be put in one
// of them, or it is lost.
void SettlementTotals::storeDetails(Oppgjoer& settlement) const
{
    settlement.regndatofra = m_row.regndatofra;
    settlement.regndatotil = m_row.regndatotil;
    settlement.fristutfra = m_row.fristutfra;
    settlement.sumkredd1 = m_row.sumkredd1;
    settlement.sumkredd2 = m_row.sumkredd2;
    settlement.sumkredd1a = m_row.sumkredd1a;
    settlement.sumkredd2a = m_row.sumkredd2a;
    settlement.egenandelbetaltdel1a = m_row.egenandelbetaltdel1a;
    settlement.sumdel1a = m_row.sumdel1a;
    settlement.sumdel2a = m_row.sumdel2a;
    settlement.fakturaa = m_row.fakturaa;
    settlement.faktdel2 = m_row.faktdel2;
    settlement.faktdel2a = m_row.faktdel2a;
}

void SettlementTotals::storeClaim(Oppgjoer& settlement) const
{
    settlement.sumrefusjon = m_row.sumrefusjon;
    settlement.sumnorge = m_row.sumnorge;
    settlement.sum = m_row.sum;
    settlement.sumdel1 = m_row.sumdel1;
    settlement.sumdel2 = m_row.sumdel2;
    settlement.egenandelbetaltdel1 = m_row.egenandelbetaltdel1;
    settlement.faktura = m_row.faktura;
}

} // namespace tambu
