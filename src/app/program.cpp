/*
 * Runs one edition from the command line to the exit code. hoved() sets up Qt and a Program, whose
 * start() initialises the application object, runs the start steps and installs the menu before
 * the event loop begins. From then on a menu choice goes through perform(), which sends failures
 * to the error handler and closes the window when the program has to end. Closing the window leads
 * to shutdwn(), and m_isIdle tells endWithSystem() whether it may close at once or must leave that
 * to perform().
 */
#include "app/program.h"

#include "app/wiring.h"
#include "frame/error_handler.h"
#include "frame/screens/common_dialogs.h"
#include "platform/shutdown_signals.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTranslator>

namespace tambu {

// goApp is given a reference to m_ui, so m_ui must stay declared before it in the class.
Program::Program(Edition edition, Environment environment)
    : goApp(edition, m_ui, std::move(environment))
{
}

bool Program::start(const QString& iniPath)
{
    window().show();
    try {
        if (!startApplication(iniPath)) {
            m_ui.message(gcSystem + " er avbrutt pga. feil under oppstart");
            return false;
        }
    } catch (const ProgramAborted&) {
        shutdwn();
        return false;
    }

    // Set only after a successful start, so closing the window of a failed one does not come here.
    m_ui.mainWindow().onClose = [this] { shutdwn(); };
    perform([&] { runStepsBeforeMenu(goApp); });
    installMenu();
    perform([&] { runStepsAfterMenu(goApp); });
    // Until now a system shutdown has left the closing to perform(), since the start steps count
    // as work under way.
    m_isIdle = true;
    // A start step may have closed the window. False then keeps hoved() out of an event loop that
    // no closing window would end.
    return window().isVisible();
}

bool Program::startApplication(const QString& iniPath)
{
    try {
        goApp.Init(iniPath);
    } catch (const std::exception& error) {
        // Half a start cannot be tried again, so this one gets no error dialog.
        writeErrorLog(goApp, Failure(errorNumber::unknown, error.what()));
        goApp.Avbryt = true;
    }
    return !goApp.Avbryt;
}

void Program::endWithSystem()
{
    if (goApp.glAvbrytSystem)
        return;
    // Must be set before the window closes: shutdwn() asks wasAborted(), which would otherwise
    // take an unwound action for an abort and skip goApp.Avslutt().
    m_systemIsEnding = true;
    m_ui.abandonScreens();
    // Otherwise perform() closes it, when what is under way has unwound.
    if (m_isIdle)
        window().close();
}

void Program::installMenu()
{
    new QShortcut(Qt::ALT | Qt::Key_F4, &window(), [this] { window().close(); });

    // An application-wide shortcut is blocked by a modal screen, so each screen that gets the focus is given the key.
    auto* version = new QAction(&window());
    version->setShortcut(Qt::CTRL | Qt::Key_F1);
    QObject::connect(version, &QAction::triggered, [this] { VisVersjon(); });
    window().addAction(version);
    QObject::connect(qApp, &QApplication::focusChanged, version, [version](QWidget*, QWidget* focused) {
        auto* screen = focused ? qobject_cast<QDialog*>(focused->window()) : nullptr;
        if (screen && !screen->actions().contains(version))
            screen->addAction(version);
    });

    QMenuBar* bar = window().menuBar();
    QObject::connect(bar->addAction("&Avslutt"), &QAction::triggered, [this] { window().close(); });
    for (const MenuItem& pad : menuOf(goApp.gcVariant))
        fill(bar->addMenu(pad.caption), pad.items);
}

void Program::fill(QMenu* menu, const std::vector<MenuItem>& items)
{
    // The order of the tests matters: a separator has neither items nor action, and a submenu has
    // no action.
    for (const MenuItem& item : items) {
        if (item.caption.isEmpty()) {
            menu->addSeparator();
        } else if (!item.items.empty()) {
            fill(menu->addMenu(item.caption), item.items);
        } else {
            QAction* bar = menu->addAction(item.caption);
            // The item is captured by copy, because the vector from menuOf() is gone once
            // installMenu() returns. The condition is asked now and again each time the menu is
            // about to show, as the current settlement changes meanwhile.
            const auto refresh = [this, bar, item] { bar->setEnabled(!item.isSkipped || !item.isSkipped(goApp)); };
            refresh();
            QObject::connect(menu, &QMenu::aboutToShow, refresh);
            QObject::connect(bar, &QAction::triggered, [this, item] { perform([&] { item.action(goApp); }); });
        }
    }
}

// Runs a start step or menu choice under the error handler. ProgramAborted stops here and becomes
// a flag, so that it does not pass through Qt's event loop.
void Program::perform(const std::function<void()>& action)
{
    try {
        // Puts back the earlier value, which is false during the start. It lives inside the try
        // block so that it is finished before the window closes below; otherwise it would undo the
        // false that shutdwn() sets.
        const QScopedValueRollback busy(m_isIdle, false);
        if (!goApp.glAvbrytSystem && window().isVisible())
            attempt(goApp, action);
    } catch (const ProgramAborted&) {
        goApp.glAvbrytSystem = true;
    }
    if (window().isVisible() && (goApp.glAvbrytSystem || m_ui.closeWasRequested()))
        window().close();
}

void Program::shutdwn()
{
    m_isIdle = false;
    // After an abort by the error handler the ordinary ending is skipped.
    if (wasAborted())
        return;
    try {
        // Reindexing has them closed while it shows its messages.
        if (goApp.hasStarted() && !goApp.tablesAreOpen())
            goApp.Aapnetab();
        goApp.Avslutt();
    } catch (const ProgramAborted&) {
        goApp.glAvbrytSystem = true;
    }
}

void Program::VisVersjon() const
{
    const QFileInfo file(goApp.environment().programFile);
    if (file.exists()) {
        showNotice("Versjon " + gcVersjon + " datert " + file.lastModified().toString(u"dd.MM.yyyy HH:mm:ss")
                       + " størrelse " + QString::number(file.size()) + " byte",
                   std::nullopt);
    }
}

int hoved(Edition edition, int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(gcSystem);
    QApplication::setWindowIcon(QIcon(":/tambu.png"));
    QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));

    // Qt has no Bokmål translation of its own dialogs in every release; Nynorsk is better than English.
    QTranslator translator;
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator.load("qtbase_nb", translations) || translator.load("qtbase_nn", translations))
        QApplication::installTranslator(&translator);

    // The program path can be asked for only once the QApplication exists.
    Environment environment;
    environment.programFile = QApplication::applicationFilePath();
    Program program(edition, std::move(environment));
    // Declared after the program, and so destroyed before it, since the callback refers to it.
    const ShutdownSignals shutdownSignals([&] { program.endWithSystem(); });
    // Without an argument value(1) gives an empty path instead of failing.
    if (program.start(QApplication::arguments().value(1)))
        QApplication::exec();
    return program.wasAborted() || program.app().Avbryt ? EXIT_FAILURE : EXIT_SUCCESS;
}

} // namespace tambu
