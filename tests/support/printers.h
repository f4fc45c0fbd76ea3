/*
 * Gives GoogleTest a PrintTo() for Qt's types and for Amount, each in the namespace of its type,
 * because it finds them by argument-dependent lookup.
 */
#pragma once

#include "platform/amount.h"

#include <QDate>
#include <QStringList>

#include <gmock/gmock.h>

#include <ostream>

// Lets a failed comparison show its values.

QT_BEGIN_NAMESPACE

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// GoogleTest's own printing of std::string adds the quotes and escapes unprintable bytes.
inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << testing::PrintToString(bytes.toStdString());
}

inline void PrintTo(QDate date, std::ostream* out)
{
    *out << date.toString(Qt::ISODate).toStdString();
}

QT_END_NAMESPACE

namespace tambu {

inline void PrintTo(Amount amount, std::ostream* out)
{
    *out << amount.text().toStdString();
}

namespace test {

MATCHER_P(HasText, part, "holds " + testing::PrintToString(QString(part)))
{
    return arg.contains(part);
}

} // namespace test
} // namespace tambu
