/*
 * Reads the records of a settlement file one line at a time and gives them back as invoice and
 * line rows in batches. Each record is checked against the type before it and then handed to the
 * method for its type. The header comes first and is kept apart; sums, invoice count and id range
 * are gathered in it as the later records are read. The invoice being read is held back until the
 * next one begins or the file ends, because its lines still add to it.
 */
#include "control/file/settlement_parser.h"

#include "control/rules/code_conversion.h"
#include "control/rules/identity_number.h"
#include "control/rules/invoice_id.h"

#include <utility>

namespace tambu {
namespace {

// An empty line counts as blank too.
bool isBlank(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), [](char byte) { return byte == ' ' || byte == '\t'; });
}

/// Age, century and sex, from the identity number as the file gives it.
void derivePatientData(Regning& invoice)
{
    // A reference, so the chop below shortens the number in the invoice itself. The age must be
    // found before that, while the century is still there.
    QString& number = invoice.foedselsnr;
    invoice.alder = number.size() >= 8 ? alder(fnr2dato(number), invoice.leveringsdato) : unknownAge;
    if (number.size() == 8) {
        invoice.sekel = static_cast<int>(leadingNumber(QStringView(number).last(2)));
        number.chop(2);
    } else if (invoice.kjoenn.isEmpty() && number.size() > 8 && isDigit(number.at(8))) {
        // The ninth digit tells the sex: in "01025012345" it is 3, which is odd and gives "M". A
        // sex given in the file is kept.
        invoice.kjoenn = number.at(8).digitValue() % 2 == 0 ? "K" : "M";
    }
}

} // namespace

SettlementParser::SettlementParser(LineReader lines, Edition edition, std::function<void(int)> onInvoice)
    : m_lines(std::move(lines))
    , m_isWorkshop(edition == Edition::Workshop)
    , m_onInvoice(std::move(onInvoice))
{
}

InvoiceRows SettlementParser::readRows()
{
    m_rows.invoices.reserve(maxRowsAtOnce);
    m_rows.lines.reserve(maxRowsAtOnce);
    // Lines enter the batch at once but their invoice only when it is finished, so lines can be
    // returned in an earlier batch than the invoice they belong to. The limit is tested between
    // records and can be passed by one: at 299 rows, a long RE record adds the invoice before it
    // and a line of its own.
    while (m_rows.invoices.size() + m_rows.lines.size() < maxRowsAtOnce) {
        const auto line = m_lines.next();
        if (!line) {
            // No further record will come to finish the last invoice.
            finishInvoice();
            m_atEnd = true;
            break;
        }
        // Blank lines are counted as well, so that the line numbers in the error text agree with
        // the file.
        ++m_lineNumber;
        if (!isBlank(line->bytes)) {
            FieldReader fields(line->bytes, m_lineNumber, m_errors, m_isWorkshop);
            readRecord(fields);
        }
    }
    return std::exchange(m_rows, {});
}

void SettlementParser::readRecord(FieldReader& fields)
{
    struct RecordKind {
        QStringView type;
        void (SettlementParser::*read)(FieldReader&);
        std::vector<QStringView> mayFollow;
        QString outOfOrder; ///< "%1" stands for the previous type
    };
    // clang-format off
    static const RecordKind kinds[] = {
        {u"SA", &SettlementParser::les_SA, {u"xx"},
         "Post SA (Samleregning) kan bare stå først i filen."},
        {u"L1", &SettlementParser::les_L1, {u"SA", u"L1"},
         "Post L1 (Samleregning delsummer 1) skal stå etter posttype SA eller L1."},
        {u"L2", &SettlementParser::les_L2, {u"L1", u"L2"},
         "Post L2 (Samleregning delsummer 2) skal stå etter posttype L1 eller L2."},
        {u"BK", &SettlementParser::les_BK, {u"SA", u"L2", u"BK"},
         "Post BK (Samleregning sum per bokføringskode) skal stå etter posttype SA, L2 eller BK."},
        {u"RE", &SettlementParser::les_RE, {u"VA", u"RE", u"SA", u"L2", u"BK"},
         "Post RE (Regning): Ugyldig sekvens (forrige posttype=%1)."},
        {u"VA", &SettlementParser::les_VA, {u"RE", u"VA"},
         "Post VA (Varelinje): Ugyldig sekvens (forrige posttype=%1)."},
    };
    // clang-format on

    const QString type = fields.recordType();
    // Skipped without becoming the previous type, so an "SA" after it still counts as the first
    // record.
    if (type == u"ID")
        return;
    // The order check is what lets the reading methods use `m_header` and `m_invoice` untested:
    // only "SA" may follow the initial "xx", and "VA" needs an "RE" or "VA" before it. A refused
    // record leaves the previous type as it was, so in SA, VA, RE only the VA is reported.
    const auto* const kind = std::ranges::find(kinds, QStringView(type), &RecordKind::type);
    if (kind == std::end(kinds)) {
        fields.report("Post " + type + ": Ugyldig posttype.");
    } else if (std::ranges::find(kind->mayFollow, m_previousType) == kind->mayFollow.end()) {
        fields.report(QString(kind->outOfOrder).replace("%1", m_previousType.toString()));
    } else {
        // Takes the view from the static table, not from `type`, whose text is gone when this
        // method returns.
        m_previousType = kind->type;
        (this->*kind->read)(fields);
    }
}

void SettlementParser::les_SA(FieldReader& fields)
{
    SettlementHeader header;
    layout::settlementHeader(header, fields);
    Oppgjoer& settlement = header.oppgjoer;
    // Must come before the department number is filled in below, since the check number belongs to
    // the header as the file gives it. A missing one is never accepted.
    settlement.signaturok = !header.signatur.isEmpty() && leadingNumber(header.signatur) == checkNumber(header);
    if (settlement.avdelingsnr.isEmpty())
        settlement.avdelingsnr = "00000";
    // Remembered here, because countInSettlement() fills in the ids later and an empty field would
    // then no longer show that the file gave none.
    m_firstIdGiven = !settlement.regnfra.isEmpty();
    m_lastIdGiven = !settlement.regntil.isEmpty();
    m_header = std::move(header);
}

void SettlementParser::les_L1L2(FieldReader& fields, Part part)
{
    CodeSum record;
    layout::countrySum(record, fields);
    const auto index = indexOfCode(countries, record.code);
    const bool inEitherPart = index && countries[*index].part == Part::Either;
    // This only reports. A known code under the wrong part still has its sum stored below, while
    // an unknown code gets a second message and its sum is dropped. When a code is repeated, the
    // last sum stands.
    if (!index || (countries[*index].part != part && !inEitherPart)) {
        fields.report((part == Part::One ? "Landkode del 1 ikke korrekt (" : "Landkode del 2 ikke korrekt (")
                      + record.code + ").");
    }

    if (record.code.isEmpty())
        fields.report("Ingen landskode angitt for landssum.");
    else if (!index)
        fields.report("Ukjent landskode (" + record.code + ") for delsum.");
    else
        m_header->oppgjoer.sum[*index] = record.sum;

    if (inEitherPart && part == Part::One && !m_isWorkshop)
        m_header->oppgjoer.irladel1 = true;
}

void SettlementParser::les_BK(FieldReader& fields)
{
    CodeSum record;
    layout::bookingSum(record, fields);
    const auto index = indexOfCode(bookingCodes, record.code);
    // "AS" has a sum in the settlement, but no place in the file.
    if (!index || record.code == u"AS")
        fields.report("Kontokode er ikke korrekt (" + record.code + ").");

    if (record.code.isEmpty())
        fields.report("Ingen bokføringskode angitt for delsum.");
    else if (!index)
        fields.report("Ukjent bokføringskode (" + record.code + ") for delsum.");
    else
        m_header->oppgjoer.faktura[*index] = record.sum;
}

void SettlementParser::les_RE(FieldReader& fields)
{
    // Must come first, since emplace() destroys the invoice held so far.
    finishInvoice();
    Regning& invoice = m_invoice.emplace();
    invoice.lopenr = ++m_header->oppgjoer.antallregn;
    m_lineCount = 0;

    layout::invoiceStart(invoice, fields);
    // The long form carries a single line within the invoice record itself. It becomes an ordinary
    // line with a quantity of 1 and the whole refund as its sum.
    if (layout::isShortInvoiceEnd(fields.rest())) {
        layout::shortInvoiceEnd(invoice, fields);
    } else {
        Varelinj line;
        layout::longInvoiceEnd(invoice, line, fields);
        line.antall = 1;
        line.sumvarelin = invoice.sumrefusjon;
        addLine(std::move(line));
    }

    invoice.konvpas = konvland(invoice.konvpas);
    invoice.kreditnota = invoice.sumrefusjon.isNegative();
    invoice.godkjent = !m_isWorkshop;
    derivePatientData(invoice);
    // Needs the `kreditnota` set above.
    countInSettlement(invoice);
    m_onInvoice(invoice.lopenr);
}

void SettlementParser::les_VA(FieldReader& fields)
{
    Varelinj line;
    layout::invoiceLine(line, fields);
    addLine(std::move(line));
}

void SettlementParser::addLine(Varelinj line)
{
    line.lopenr = m_invoice->lopenr;
    line.linjenr = ++m_lineCount;
    m_invoice->sumegenbet += line.egenbetaling;
    m_rows.lines.push_back(std::move(line));
}

void SettlementParser::finishInvoice()
{
    if (m_invoice)
        m_rows.invoices.push_back(std::move(*m_invoice));
    // Moving the invoice out leaves the optional filled, so without this a second call would add
    // an emptied invoice.
    m_invoice.reset();
}

void SettlementParser::countInSettlement(const Regning& invoice)
{
    Oppgjoer& settlement = m_header->oppgjoer;
    const bool isFirst = invoice.lopenr == 1;
    // True only while every invoice so far is a credit note. The first one sets it, and a single
    // ordinary invoice clears it for good.
    settlement.kreditnota = invoice.kreditnota && (isFirst || settlement.kreditnota);
    // The first invoice sets both ends of the range, and later ones only widen it. An end that the
    // header gave is left alone.
    if (!m_firstIdGiven && (isFirst || std::is_lt(compareInvoiceIds(invoice.regnid, settlement.regnfra))))
        settlement.regnfra = invoice.regnid;
    if (!m_lastIdGiven && (isFirst || std::is_gt(compareInvoiceIds(invoice.regnid, settlement.regntil))))
        settlement.regntil = invoice.regnid;
}

} // namespace tambu
