#pragma once

#include "support/workstation.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

// Damage done to the files of a database, as a fault of the disk or a kill leaves it.

namespace tambu::test {

/// Of the program's database files.
inline constexpr int pageSize = 4096;

/// In place, as a fault of the disk would: a rename onto the file would take it from a workstation that holds it open
/// on the same SMB mount.
inline void writeInPlace(const Installation& installation, const QString& relative, const QByteArray& bytes)
{
    QFile inPlace(installation.path(relative));
    ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite | QIODevice::ExistingOnly));
    ASSERT_EQ(inPlace.write(bytes), bytes.size());
    ASSERT_TRUE(inPlace.resize(bytes.size()) && inPlace.flush());
}

/// Overwrites the page that holds the text with rubbish that SQLite refuses, and returns its number of rows.
inline int spoilPageOf(QByteArray& file, const char* text)
{
    const qsizetype page = file.lastIndexOf(text) / pageSize * pageSize;
    const int rows = qFromBigEndian<quint16>(file.constData() + page + 3);
    file.replace(page, pageSize, QByteArray(pageSize, 'x'));
    return rows;
}

/// The tables that a repair has logged as not read to their end.
inline QStringList tablesLoggedAsIncomplete(const Installation& installation)
{
    QStringList tables;
    for (const QString& line : QString::fromLatin1(installation.read("feillogg.txt")).split("\r\n")) {
        if (line.contains("Ikke alle rader"))
            tables << line.section(u' ', -1);
    }
    return tables;
}

} // namespace tambu::test
