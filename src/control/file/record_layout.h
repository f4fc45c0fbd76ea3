#pragma once

#include "database/settlement_rows.h"
#include "frame/system.h"

// The records of a settlement file, declared once for the reader and the writer.
//
// A record is its two-letter type and then its fields, each after an underscore. A layout hands the fields in order
// to a visitor with these members:
//
//     field(width, value)              a text (left-aligned), whole number, amount or date
//     field.leftAligned(width, value)  a whole number that stands at the left
//     field.filler(width)              blanks
//     field.looseFiller(width)         blanks, where the underscore too may be a blank

namespace tambu {

inline constexpr QChar fieldSeparator = u'_';
inline constexpr int recordTypeWidth = 2;

/// The "ID" record, which tells the EDI program who is sending.
struct EdiHeader {
    QString sendNumber; ///< MMDD and the day's counter in four digits
    QString certificateId;
    QString password;
};

/// The "SA" record.
struct SettlementHeader {
    Oppgjoer oppgjoer;
    QString navn; ///< the workshop's
    QString avdelingsnavn;
    QString system = gcSystem;
    QString signatur = {}; ///< the check number
};

/// An "L1", "L2" or "BK" record.
struct CodeSum {
    QString code;
    Amount sum;
};

/// A field's text as it is kept: in capitals, and without blanks at its ends.
QString fieldText(QStringView characters);

/// A number of at most twelve digits that is the same for a header and for what is read back from its record.
/// Stored files carry it, so the rule must stay as it is.
std::int64_t checkNumber(SettlementHeader header);

namespace layout {

inline constexpr int amountWidth = 11;
inline constexpr int dateWidth = 8;
inline constexpr int fillerWidth = 35;

void ediHeader(const EdiHeader& header, auto& field)
{
    field(8, gcSystem);
    field(8, header.sendNumber);
    field(80, header.certificateId);
    field.leftAligned(2, header.password.size());
    field(128, header.password);
}

void settlementHeader(auto& header, auto& field)
{
    auto& row = header.oppgjoer;
    field(5, header.system);
    field(9, row.orgnummer);
    field(30, header.navn);
    field(5, row.avdelingsnr);
    field(30, header.avdelingsnavn);
    field(11, row.bankkonto);
    field(4, row.trygdekontor);
    field(dateWidth, row.senddato);
    field(8, row.oppgjoernr);
    field(10, row.regnfra);
    field(10, row.regntil);
    field(amountWidth, row.egenandelbetaltdel1);
    field(amountWidth, row.sumrefusjon);
    field(amountWidth, row.sumnorge);
    field(amountWidth, row.sumdel1);
    field(amountWidth, row.sumdel2);
    field(12, header.signatur);
    field(15, row.fakturanr);
    field(5, row.versjonkontroll);
    field(5, row.versjonsend);
    field(16, row.kommpart);
    field.looseFiller(18);
}

void countrySum(auto& record, auto& field)
{
    field(3, record.code);
    field(amountWidth, record.sum);
}

void bookingSum(auto& record, auto& field)
{
    field(2, record.code);
    field(amountWidth, record.sum);
}

/// The fields with which both forms of "RE" begin.
void invoiceStart(auto& row, auto& field)
{
    field(8, row.rekvisisjonsnr);
    field(10, row.regnid);
    field(11, row.foedselsnr);
    field(35, row.etternavn);
    field(35, row.fornavn);
    field(1, row.kjoenn);
    field(4, row.kommune);
    field(1, row.arbnorge);
    field(3, row.konvpas);
    field(4, row.eosdok);
    field(6, row.diagnose);
    field(1, row.aarsakbehov);
    field(1, row.yrkesskade);
    field(dateWidth, row.opprtkdato);
    field(2, row.fullmaktvarighet);
    field(dateWidth, row.bestillingsdato);
    field(dateWidth, row.tkvedtakdato);
    field(4, row.tkvedtaktknr);
    field(dateWidth, row.leveringsdato);
    field.leftAligned(11, row.legeid);
    field(1, row.typesoknad);
    field(2, row.rekvirertav);
}

void claim(auto& row, auto& field)
{
    field(1, row.typearbeid);
    field(1, row.konvelektronisk);
    field(amountWidth, row.sumrefusjon);
}

void article(auto& line, auto& field)
{
    field(6, line.artikkelnr);
    field(6, line.iso9999);
}

void costs(auto& line, auto& field)
{
    field(amountWidth, line.materialkost);
    field(amountWidth, line.fastpris);
    field(amountWidth, line.underleverandor);
    field(amountWidth, line.arbeidstimer1);
    field(amountWidth, line.timepris1);
    field(amountWidth, line.arbeidstimer2);
    field(amountWidth, line.timepris2);
    field(amountWidth, line.faststonadsbelop);
    field(1, line.egenbetalingtype);
    field(amountWidth, line.egenbetaling);
}

/// Whether what follows invoiceStart() is the short form, which begins with a field of one character.
inline bool isShortInvoiceEnd(QStringView rest)
{
    return rest.size() < 140 && rest.size() > 2 && rest[2] == fieldSeparator;
}

void shortInvoiceEnd(auto& row, auto& field)
{
    claim(row, field);
    field.filler(fillerWidth);
}

/// The long form carries the invoice's first line. It is read, but never written.
void longInvoiceEnd(auto& row, auto& line, auto& field)
{
    article(line, field);
    claim(row, field);
    costs(line, field);
    field.filler(fillerWidth);
}

void invoiceLine(auto& line, auto& field)
{
    article(line, field);
    field(2, line.antall);
    field(amountWidth, line.sumvarelin);
    costs(line, field);
    field.filler(fillerWidth);
}

} // namespace layout
} // namespace tambu
