#pragma once

#include "frame/report.h"

#include <memory>
#include <optional>

class QPrinter;

namespace tambu {

class TAMBUApp;

struct PrintResult {
    bool made = false;
    QString pdfPath;     ///< where the print went on a machine without a printer
    QString destination; ///< when it was not made: "Skriver: ", "Fil: " or "Katalog: ", and which
    QString refusal;     ///< when it was not made: the print server's or the system's own words, if it had any
};

/// Puts reports on paper, in files and on the screen. The caller tells the user when that fails.
class Printing {
public:
    /// Lets the user choose the printer for the prints that follow. Shows nothing when the system has none, and
    /// returns why when its print server cannot be reached.
    std::optional<QString> setUp();
    /// To the printer, made when its queue has taken it; as printToNewPdf() when the system has none. A print server
    /// that cannot be reached, or a queue that has gone, fails the print.
    PrintResult print(const Report& report, const TAMBUApp& goApp);
    /// A PDF, whole or not at all.
    bool printToFile(const Report& report, const TAMBUApp& goApp, const QString& path);
    void preview(const Report& report, TAMBUApp& goApp);

private:
    bool goesToPrinter() const;
    QPrinter& printer();

    std::shared_ptr<QPrinter> m_printer; ///< made when first needed, since that asks the print server
    bool m_hasPrinted = false;           ///< to a queue: a server that then goes away is no reason for files
};

/// A PDF under a new name in utskrift/ of the base directory.
PrintResult printToNewPdf(const Report& report, const TAMBUApp& goApp);

} // namespace tambu
