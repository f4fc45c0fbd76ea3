#pragma once

#include "frame/ui.h"

#include <deque>
#include <functional>

namespace tambu::test {

/// A user who answers from a script, and remembers what was shown.
class ScriptedUi : public Ui {
public:
    /// For each question, confirmation and override code in turn. One that finds no answer fails the test.
    std::deque<bool> answers;
    /// For the error dialog. A failure that finds no choice fails the test and aborts.
    std::deque<ErrorChoice> errorChoices;
    Output output = Output::Screen;
    QString path; ///< from the file dialog and the directory picker
    QString region;
    bool printerWorks = true;
    bool printsToFiles = false; ///< each print is made as a PDF in utskrift/ too, as on a machine without a printer
    bool escape = false;        ///< set to press the key
    bool stop = false;
    /// Called at each sign of life from long work, with the text it shows, if any: the moment to press a key.
    std::function<void(const QString& text)> onProgress;

    /// Every message, question (its lines joined by "\n") and notice, in order.
    QStringList shown;
    QStringList errors;
    std::vector<Report> printed;
    std::vector<Report> previewed;
    int printerSetups = 0;
    int officeDialogs = 0;
    QStringList strip;
    QStringList stripHistory; ///< the first line of the strip each time it was written
    QString bannerWarning;

    /// `shown`, which is then emptied.
    QStringList takeShown() { return std::exchange(shown, {}); }

    bool messageBox(const MessageBox& box) override;
    bool okspm(const Question& question) override { return ask(question.lines.join('\n')); }
    void notice(const QString& text, int) override { show(text); }
    bool blm0050(const QStringList& lines) override { return ask(lines.join('\n')); }
    bool okkode(const QStringList& lines) override { return ask(lines.join('\n')); }
    Output blm0200(OutputChoices) override { return output; }
    QString blm0030(const QString&) override { return path; }
    void blm0500() override { ++officeDialogs; }
    QString blm0700() override { return region; }
    ErrorChoice blm0300(const QString& error, const QString& details, const QString& location) override;
    QString chooseDirectory(const QString&, const QString&) override { return path; }

    void printerSetup() override { ++printerSetups; }
    bool print(const Report& report) override;
    bool printToFile(const Report& report, const QString&) override { return print(report); }
    void preview(const Report& report) override { previewed.push_back(report); }

    void meld(const QStringList& lines) override { progress(lines.join('\n')); }
    void meldslut() override {}
    void thermsta(const QString& heading, const QString&) override { progress(heading); }
    void thermupd(int percent) override { progress(QString::number(percent) + " %"); }
    void thermDetail(const QString& detail) override { progress(detail); }
    void thermend() override {}
    void showStatus(const QStringList& lines) override;
    void keepAlive() override { progress({}); }
    bool escapePressed() override { return std::exchange(escape, false); }
    void hearEscapeEverywhere(bool) override { escape = false; }
    bool stopPressed() override { return std::exchange(stop, false); }
    void discardKeys() override { escape = stop = false; }

    void showCurrentSettlement(const QString& first, const QString& second) override
    {
        strip = {first, second};
        stripHistory.append(first);
    }
    void showBannerWarning(const QString& text) override { bannerWarning = text; }

private:
    void show(const QString& text);
    bool ask(const QString& text);
    void progress(const QString& text) const;
};

/// All the texts of a print, a line for each field, row and line, with " | " between cells.
QString textOf(const Report& report);

} // namespace tambu::test
