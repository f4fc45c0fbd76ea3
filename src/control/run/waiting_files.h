#pragma once

#include "platform/amount.h"

#include <QDate>

#include <optional>
#include <vector>

namespace tambu {

class TAMBUApp;

/// A settlement file in the input directory, and what its "SA" record says. The texts are as they stand there.
struct WaitingFile {
    QString name;
    QString orgnummer;
    QString avdelingsnr;
    QString navn;
    QString avdelingsnavn;
    QString oppgjoernr;
    QDate senddato;
    Amount sumrefusjon;

    /// Organisation number, department and settlement number, in the columns of the run's summary.
    QString keyColumns() const;
    /// The keys, the send date and the file's name; a run takes its files in the order of this text.
    QString listLine() const;
};

/// Nothing for a file that is not one of this system's settlement files, or that could not be moved once it is read.
std::optional<WaitingFile> aktuellfil(TAMBUApp& goApp, const QString& name);

/// The settlement files in the input directory, in the order of their list lines.
std::vector<WaitingFile> listfiler(TAMBUApp& goApp);

} // namespace tambu
