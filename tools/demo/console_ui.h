#pragma once

#include "frame/ui.h"

#include <ostream>

namespace tambu {

/// A user who is not there: what would be shown is written out, a question gets its default answer or
/// else the first, and a failure ends the program. Prints become PDFs, even on a machine with a printer.
class ConsoleUi : public Ui {
public:
    explicit ConsoleUi(std::ostream& out)
        : m_out(out)
    {
    }

    /// A line for each PDF made, with its path and what it is.
    const QStringList& prints() const { return m_prints; }
    bool aPrintFailed() const { return m_printFailed; }
    void write(const QString& text);

    bool messageBox(const MessageBox& box) override;
    bool okspm(const Question& question) override;
    void notice(const QString& text, int) override { write(text); }
    bool blm0050(const QStringList& lines) override { return decline(lines); }
    bool okkode(const QStringList& lines) override { return decline(lines); }
    Output blm0200(OutputChoices) override { return Output::None; }
    QString blm0030(const QString&) override { return {}; }
    void blm0500() override {}
    QString blm0700() override { return {}; }
    ErrorChoice blm0300(const QString& error, const QString& details, const QString& location) override;
    QString chooseDirectory(const QString&, const QString&) override { return {}; }

    void printerSetup() override {}
    bool print(const Report& report) override;
    bool printToFile(const Report& report, const QString& path) override;
    /// Writes the report's listings, which a terminal can show as they are.
    void preview(const Report& report) override;

    void meld(const QStringList&) override {}
    void meldslut() override {}
    void thermsta(const QString&, const QString&) override {}
    void thermupd(int) override {}
    void thermDetail(const QString&) override {}
    void thermend() override {}
    void showStatus(const QStringList&) override {}
    void keepAlive() override {}
    bool escapePressed() override { return false; }
    void hearEscapeEverywhere(bool) override {}
    bool stopPressed() override { return false; }
    void discardKeys() override {}

    void showCurrentSettlement(const QString&, const QString&) override {}
    void showBannerWarning(const QString& text) override { write(text); }

private:
    bool decline(const QStringList& lines);

    std::ostream& m_out;
    QStringList m_prints;
    bool m_printFailed = false;
};

} // namespace tambu
