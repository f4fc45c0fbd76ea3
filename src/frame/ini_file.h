#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace tambu {

struct blmapp;

/// Lines of a key, "=" and a value. There are no sections and no comments, and the first line of a key wins.
class IniFile {
public:
    explicit IniFile(QByteArrayView bytes);

    /// The value of a key in any case; empty when there is none.
    QString LesIniLinje(const QString& key) const;

    /// Sets the members whose keys have a value.
    void applyTo(blmapp& goApp) const;

private:
    void addLine(QString line);

    QHash<QString, QString> m_values;
};

/// False when the file cannot be read.
bool applyIniFile(blmapp& goApp, const QString& path);

/// Applies the first that can be read of the file given, TAMBU.ini in the current directory and TAMBU.ini beside the
/// program. Without any of them the defaults stay.
void LesIni(blmapp& goApp, const QString& iniPath, const QString& programDirectory);

} // namespace tambu
