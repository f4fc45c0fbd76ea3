#pragma once

#include <QDate>
#include <QString>

// A patient is named by the national identity number, or by a short form of the birth date: DDMMYY, or DDMMYYCC with
// the century last.

namespace tambu {

inline constexpr int unknownAge = -1;

/// The age in whole years on that day; `unknownAge` when a date is empty or the age is not from 0 to 150.
int alder(QDate birth, QDate day);

/// The birth date in a number or a short form, D- and H-numbers included; empty when it holds none.
QDate fnr2dato(QStringView number);

/// Whether the check digits and the date are right. Without `fullCheck` a short form passes too, and one of six
/// characters is read in the century `sekel` when that is given.
bool sjekkfnr(QStringView number, bool fullCheck = true, int sekel = 0);

} // namespace tambu
