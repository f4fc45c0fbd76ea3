#pragma once

#include "app/menus.h"
#include "frame/screens/window_ui.h"

class QMenu;

namespace tambu {

/// One run of an edition in its main window.
class Program {
public:
    Program(Edition edition, Environment environment);

    /// Starts the application object and installs the menu. False when the program is to end instead; the user has
    /// then been told why.
    bool start(const QString& iniPath);

    /// The system is shutting down. Whatever is open is given up, and the program ends as by its menu.
    void endWithSystem();
    /// The error handler has ended the program; an end with the system does not count.
    bool wasAborted() const { return goApp.glAvbrytSystem && !m_systemIsEnding; }

    TAMBUApp& app() { return goApp; }
    QMainWindow& window() { return m_ui.mainWindow(); }

private:
    bool startApplication(const QString& iniPath);
    void installMenu();
    void fill(QMenu* menu, const std::vector<MenuItem>& items);
    void perform(const std::function<void()>& action);
    void shutdwn();
    void VisVersjon() const;

    WindowUi m_ui;
    TAMBUApp goApp;
    bool m_isIdle = false; ///< the menu waits, and nothing chosen from it is under way
    bool m_systemIsEnding = false;
};

/// The main program of all three editions. Its one optional argument is the path of the ini file.
int hoved(Edition edition, int argc, char** argv);

} // namespace tambu
