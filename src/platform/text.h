#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <compare>
#include <cstdint>

namespace tambu {

constexpr bool isDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

/// True for one or more of the digits 0 to 9 and nothing else.
bool isDigits(QStringView text);

// These three take off blanks only. QString::trimmed() would also take tabs and control codes, which are data here.
QStringView withoutLeadingBlanks(QStringView text);
QStringView withoutTrailingBlanks(QStringView text);
QString trimBlanks(QStringView text);

/// The text at the left of a field of this width, cut when it is longer.
QString leftAligned(QStringView text, qsizetype width);
/// The text at the right of a field of this width; of a longer text the first characters are kept.
QString rightAligned(QStringView text, qsizetype width);
/// The number at the right of a field of this width, never cut.
QString rightAligned(std::int64_t number, qsizetype width);
/// The number with leading zeros up to this width, never cut.
QString zeroFilled(std::int64_t number, qsizetype width);

/// The whole number that the text begins with, after any blanks; 0 when there is none.
std::int64_t leadingNumber(QStringView text);

/// Upper case, æ, ø and å included. The length never changes, and a text that fits the code page still does.
QString uppern(QString text);

/// The order of every list: by character, case aside, with Æ, Ø and Å last.
std::weak_ordering compareNorwegian(QStringView a, QStringView b);

/// The lines of a text, whether they end with carriage return, line feed or both.
QStringList splitLines(QStringView text);

/// dd.mm.yyyy, or an empty text for an empty date.
QString dateText(QDate date);
/// dd.mm.yyyy; an empty date is blanks around the two points, so that columns hold.
QString paddedDateText(QDate date);
/// YYYYMMDD, or an empty text for an empty date.
QString compactDateText(QDate date);
/// The date of a text YYYYMMDD; empty for anything else.
QDate parseCompactDate(QStringView text);
/// The period YYYYMM in which the date lies.
QString periodOf(QDate date);
QDate firstOfMonth(QDate date);

} // namespace tambu
