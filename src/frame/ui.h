#pragma once

#include "frame/report.h"
#include "frame/system.h"

namespace tambu {

class TAMBUApp;

struct MessageBox {
    enum class Buttons { Ok, OkCancel, YesNo };

    QString text; ///< "\r" and "\n" both break the line
    QString title = gcSystem;
    Buttons buttons = Buttons::Ok;
    bool questionIcon = false;
    bool secondIsDefault = false;
};

struct Question {
    QStringList lines;     ///< up to three
    QString first = {};    ///< "Ok" when empty
    QString second = {};   ///< "Avbryt" when empty
    int defaultButton = 0; ///< 1, 2, or 0 for neither
};

/// Where a print goes.
enum class Output { Screen = 1, Printer = 2, File = 3, None = 99 };

struct OutputChoices {
    bool printer = true;
    bool screen = true;
    bool file = true;
};

enum class ErrorChoice { Retry = 1, Ignore = 2, Abort = 3 };

/// The logic's only way to the user. Windows serve the program, a script the tests, a console the demonstration.
class Ui {
public:
    Ui() = default;
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;
    virtual ~Ui() = default;

    // Whatever waits for the user. None of it may be called inside a transaction.

    /// True for "OK" and "Ja".
    virtual bool messageBox(const MessageBox& box) = 0;
    void message(const QString& text, const QString& title = gcSystem);
    /// "OK" and "Avbryt" with a question icon.
    bool confirm(const QString& text, const QString& title = gcSystem);
    /// The texts run together as one paragraph.
    void okmeld(const QString& text1, const QString& text2 = {}, const QString& text3 = {});
    /// True for the first button.
    virtual bool okspm(const Question& question) = 0;
    /// A text that goes away by itself after the time, or at a key or a click.
    virtual void notice(const QString& text, int seconds) = 0;

    /// Asks for the day's override code; true when it was accepted.
    virtual bool blm0050(const QStringList& lines) = 0;
    /// The same, in the older window that the send dialog uses.
    virtual bool okkode(const QStringList& lines) = 0;
    virtual Output blm0200(OutputChoices choices) = 0;
    /// Asks for a directory and a file name; empty when cancelled.
    virtual QString blm0030(const QString& defaultResult) = 0;
    /// The office's number, name and telephone.
    virtual void blm0500() = 0;
    /// The region's number; empty when cancelled.
    virtual QString blm0700() = 0;
    virtual ErrorChoice blm0300(const QString& error, const QString& details, const QString& location) = 0;
    /// Without a separator at its end; empty when cancelled.
    virtual QString chooseDirectory(const QString& prompt, const QString& start) = 0;

    virtual void printerSetup() = 0;
    /// False when the print was not made; the user has then been told.
    virtual bool print(const Report& report) = 0;
    /// As a PDF; false when it could not be written, which the caller reports.
    virtual bool printToFile(const Report& report, const QString& path) = 0;
    virtual void preview(const Report& report) = 0;

    // Long work. All of it is cheap enough to call for each row: the windows are repainted, and the keys read,
    // at most every 50 ms, and no other input gets through.

    /// Opens or rewrites the wait window. See WaitText.
    virtual void meld(const QStringList& lines) = 0;
    virtual void meldslut() = 0;
    /// See ProgressWindow.
    virtual void thermsta(const QString& heading, const QString& detail) = 0;
    /// Also clears the detail line.
    virtual void thermupd(int percent) = 0;
    virtual void thermDetail(const QString& detail) = 0;
    virtual void thermend() = 0;
    /// The lines of the window "STATUS"; none closes it. See StatusWindow.
    virtual void showStatus(const QStringList& lines) = 0;
    /// Keeps the windows painted during work that has nothing new to show.
    virtual void keepAlive() = 0;
    /// Whether Esc was pressed since this was last asked.
    virtual bool escapePressed() = 0;
    /// Forgets an earlier Esc. While this is on, one that is pressed in a message or a screen counts too. See AbortKey.
    virtual void hearEscapeEverywhere(bool on) = 0;
    /// Whether Shift+F3 was pressed, in any window, since this was last asked.
    virtual bool stopPressed() = 0;
    /// Forgets the keys typed ahead, and an attempt to close the main window, which otherwise takes effect when the
    /// work is over.
    virtual void discardKeys() = 0;

    // The main window.

    virtual void showCurrentSettlement(const QString& lblCurrOppgj, const QString& lblCurrNavn) = 0;
    virtual void showBannerWarning(const QString& lblForeldede) = 0;

protected:
    TAMBUApp& app() const { return *m_app; }
    /// Throws when a transaction is open: it would block every other workstation for as long as the user thinks.
    void requireNothingOpen() const;

private:
    friend class TAMBUApp;
    friend class WaitText;
    friend class StatusWindow;

    TAMBUApp* m_app = nullptr;
    QStringList m_waitLines;
    QStringList m_statusLines;
};

/// The wait text of every print.
inline const QString printingText = "Vent litt, rapporten skrives ut";

/// Shows the wait window for as long as it lives; an outer one then gets its text back.
class WaitText {
public:
    WaitText(Ui& ui, const QString& text);
    ~WaitText();
    WaitText(const WaitText&) = delete;
    WaitText& operator=(const WaitText&) = delete;

private:
    Ui& m_ui;
    QStringList m_outer;
};

/// Shows lines in the status window for as long as it lives, under those of an outer one.
class StatusWindow {
public:
    StatusWindow(Ui& ui, const QStringList& lines);
    ~StatusWindow();
    StatusWindow(const StatusWindow&) = delete;
    StatusWindow& operator=(const StatusWindow&) = delete;

    /// Rewrites one of this window's own lines, counted from 0.
    void setLine(int index, const QString& text);

private:
    Ui& m_ui;
    QStringList m_outer;
    qsizetype m_firstLine;
};

/// For as long as it lives, an Esc that closes a message or a screen is also meant for the work that opened it.
class AbortKey {
public:
    explicit AbortKey(Ui& ui)
        : m_ui(ui)
    {
        ui.hearEscapeEverywhere(true);
    }
    ~AbortKey() { m_ui.hearEscapeEverywhere(false); }
    AbortKey(const AbortKey&) = delete;
    AbortKey& operator=(const AbortKey&) = delete;

private:
    Ui& m_ui;
};

/// Shows the progress window for as long as it lives.
class ProgressWindow {
public:
    ProgressWindow(Ui& ui, const QString& heading)
        : m_ui(ui)
    {
        ui.thermsta(heading, {});
    }
    ~ProgressWindow() { m_ui.thermend(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

private:
    Ui& m_ui;
};

} // namespace tambu
