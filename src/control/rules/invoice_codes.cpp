/*
 * Turns the codes stored on an invoice into the texts people read. Most functions look the code up
 * in a small table through textOfCode and differ in what they say for a missing or unknown code; a
 * bad value gives a text and no error.
 */
#include "control/rules/invoice_codes.h"

#include "platform/text.h"

namespace tambu {
namespace {

const QString notGiven = "Ikke angitt";
const QString unknownValue = "Ukjent verdi";

constexpr Code genders[] = {{"M", "Mann"}, {"K", "Kvinne"}};

constexpr Code aidTypes[] = {
    {"K", "Konvensjonelt"},
    {"E", "Elektronisk"},
    {"L", "Konvensjonelt (estetisk)"},
    {"F", "Elektronisk (estetisk)"},
};

// These codes have no known names, so their texts claim none.
constexpr Code coPaymentTypes[] = {
    {"I", "Egenbetalingstype I"}, {"F", "Egenbetalingstype F"}, {"P", "Egenbetalingstype P"},
    {"V", "Egenbetalingstype V"}, {"B", "Egenbetalingstype B"}, {"D", "Egenbetalingstype D"},
    {"S", "Egenbetalingstype S"}, {"A", "Egenbetalingstype A"},
};

QString codeAndText(std::span<const Code> codes, const QString& code)
{
    // An empty code and an unknown one get different texts, so a blank field is not taken for a
    // wrong one.
    return leftAligned(code, 1) + u'-' + textOfCode(codes, code, code.isEmpty() ? notGiven : unknownValue);
}

} // namespace

QString textOfCode(std::span<const Code> codes, const QString& code, const QString& otherwise)
{
    // Matches the whole code, upper and lower case apart; the first hit in the table counts.
    const auto found = std::ranges::find_if(codes, [&](const Code& known) { return code == known.code; });
    return found == codes.end() ? otherwise : found->text;
}

QString requisitionerText(int rekvirertav)
{
    const QString code = QString::number(rekvirertav);
    // 4 gives "4-Rekvirentkode 4", 0 gives "0-Ikke angitt" and 12 gives "12-Ukjent verdi".
    if (rekvirertav >= 1 && rekvirertav <= 9)
        return code + "-Rekvirentkode " + code;
    return code + u'-' + (rekvirertav == 0 ? notGiven : unknownValue);
}

QString conventionText(const QString& konvpas)
{
    if (konvpas.isEmpty())
        return {};
    const auto country = indexOfCode(countries, konvpas);
    return leftAligned(konvpas, 3) + u'-' + (country ? countries[*country].name : unknownValue);
}

QString causeOfNeedText(const QString& aarsakbehov)
{
    return codeAndText(causesOfNeed, aarsakbehov);
}

QString applicationTypeText(const QString& typesoknad)
{
    return codeAndText(applicationTypes, typesoknad);
}

QString coPaymentTypeText(const QString& egenbetalingtype)
{
    return codeAndText(coPaymentTypes, egenbetalingtype);
}

QString genderText(const QString& kjoenn)
{
    // An unknown letter reads as not given too, unlike in codeAndText.
    return textOfCode(genders, kjoenn, notGiven);
}

QString occupationalInjuryText(int yrkesskade)
{
    if (yrkesskade == 1)
        return "Ja";
    // Other numbers stay visible: 2 gives "Nei (2)".
    return yrkesskade == 0 ? "Nei" : QString("Nei (%1)").arg(yrkesskade);
}

QString workTypeText(int typearbeid)
{
    // The table holds its codes as text, so the number is converted: 2 gives "Justering", 7 gives
    // "Ukjent".
    return textOfCode(workTypes, QString::number(typearbeid), typearbeid == 0 ? notGiven : "Ukjent");
}

QString aidTypeText(const QString& konvelektronisk)
{
    return textOfCode(aidTypes, konvelektronisk, notGiven);
}

QString creditStateText(const Regning& invoice)
{
    // An invoice with both flags shows as credited.
    return invoice.kreditert ? "Kreditert" : invoice.kreditnota ? "Kreditnota" : "";
}

} // namespace tambu
