#pragma once

#include "database/settlement_rows.h"

#include <span>

// What the coded fields of an invoice mean. The viewer shows these texts and the search offers them, in this order.

namespace tambu {

struct Code {
    const char* code;
    const char* text;
};

inline constexpr Code workTypes[] = {
    {"1", "Nytt hjelpemiddel"},
    {"2", "Justering"},
    {"3", "Reparasjon"},
    {"4", "Rekvisita"},
};

inline constexpr Code applicationTypes[] = {
    {"L", "Førstegangssøknad fra lege"},
    {"F", "Fornyelse fra lege"},
    {"B", "Fornyelse fra pasient"},
    {"A", "Antall utover ant.begr. fra lege"},
    {"P", "Antall utover ant.begr. fra pasient"},
};

inline constexpr Code causesOfNeed[] = {
    {"A", "Amputasjon"},   {"P", "Parese"},        {"Y", "Paralyse"}, {"D", "Deformitet"},
    {"F", "Feilstilling"}, {"S", "Sårprofylakse"}, {"X", "Annet"},
};

/// The text of a code, or `otherwise` for one that the table lacks.
QString textOfCode(std::span<const Code> codes, const QString& code, const QString& otherwise);

// The code as stored, "-" and its text.
QString requisitionerText(int rekvirertav);
QString conventionText(const QString& konvpas); ///< empty for an empty field
QString causeOfNeedText(const QString& aarsakbehov);
QString applicationTypeText(const QString& typesoknad);
QString coPaymentTypeText(const QString& egenbetalingtype);

// The text alone.
QString genderText(const QString& kjoenn);
QString occupationalInjuryText(int yrkesskade);
QString workTypeText(int typearbeid);
QString aidTypeText(const QString& konvelektronisk);

/// "Kreditert", "Kreditnota" or nothing.
QString creditStateText(const Regning& invoice);

} // namespace tambu
