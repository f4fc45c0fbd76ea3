#pragma once

#include "frame/screens/activity_window.h"
#include "frame/screens/main_window.h"
#include "frame/screens/printing.h"
#include "frame/ui.h"

#include <QDeadlineTimer>

#include <memory>

namespace tambu {

/// The user as the program's windows meet them.
class WindowUi : public Ui, private QObject {
public:
    WindowUi();

    MainWindow& mainWindow() { return m_mainWindow; }
    /// Whether the user tried to close the main window during long work since this was last asked.
    bool closeWasRequested();
    /// Sets `glAvbrytSystem` and takes away whatever waits for the user, which then throws ProgramAborted, as does
    /// every later question. Long work goes on to where Shift+F3 would stop it.
    void abandonScreens();

    bool messageBox(const MessageBox& box) override;
    bool okspm(const Question& question) override;
    void notice(const QString& text, int seconds) override;
    bool blm0050(const QStringList& lines) override;
    bool okkode(const QStringList& lines) override;
    Output blm0200(OutputChoices choices) override;
    QString blm0030(const QString& defaultResult) override;
    void blm0500() override;
    QString blm0700() override;
    ErrorChoice blm0300(const QString& error, const QString& details, const QString& location) override;
    QString chooseDirectory(const QString& prompt, const QString& start) override;

    void printerSetup() override;
    bool print(const Report& report) override;
    bool printToFile(const Report& report, const QString& path) override;
    void preview(const Report& report) override;

    void meld(const QStringList& lines) override;
    void meldslut() override;
    void thermsta(const QString& heading, const QString& detail) override;
    void thermupd(int percent) override;
    void thermDetail(const QString& detail) override;
    void thermend() override;
    void showStatus(const QStringList& lines) override;
    void keepAlive() override;
    bool escapePressed() override;
    void hearEscapeEverywhere(bool on) override;
    bool stopPressed() override;
    void discardKeys() override;

    void showCurrentSettlement(const QString& lblCurrOppgj, const QString& lblCurrNavn) override;
    void showBannerWarning(const QString& lblForeldede) override;

private:
    bool eventFilter(QObject* receiver, QEvent* event) override;
    void beforeAsking();
    void unwindIfEnding() const;
    void setLines(ActivityWindow& window, const QStringList& lines);
    bool isBusy() const;
    void repaintAndReadKeys();

    MainWindow m_mainWindow;
    ActivityWindow m_status;
    ActivityWindow m_wait;
    ActivityWindow m_progress;
    Printing m_printing;
    QDeadlineTimer m_nextRepaint;
    std::unique_ptr<QObject> m_escapeListener;
    bool m_escape = false;
    bool m_stop = false;
    bool m_closeRequested = false;
    std::unique_ptr<QObject> m_stopListener; ///< hears the key while a question is open, too
};

} // namespace tambu
