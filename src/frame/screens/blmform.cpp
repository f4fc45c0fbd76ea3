#include "frame/screens/blmform.h"

#include "frame/error_handler.h"
#include "frame/logs.h"
#include "frame/screens/blmgrid.h"
#include "platform/window_manager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>

namespace tambu {
namespace {

QWidget* mainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A print preview has a main window inside it, which is no window of its own.
        if (qobject_cast<QMainWindow*>(window) && window->isVisible() && !window->parent())
            return window;
    }
    return nullptr;
}

Qt::WindowFlags windowFlagsFor(FormOptions options)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags.setFlag(Qt::WindowCloseButtonHint, options.closable);
    flags.setFlag(Qt::WindowMaximizeButtonHint, options.maximisable);
    return flags;
}

} // namespace

blmform::blmform(TAMBUApp& application, const QString& objectName, const QString& title, FormOptions options)
    : QDialog(topWindow(), windowFlagsFor(options))
    , goApp(application)
    , m_options(options)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    if (!options.movable)
        keepInSight(*this, {.close = options.closable});
    if (options.logsUsage)
        loggbruk(goApp, u'F' + objectName);
}

bool blmform::run()
{
    if (goApp.inTransaction())
        throw std::logic_error("A screen was opened inside a transaction");
    const QScopedValueRollback<QString> onTop(goApp.activeScreen, objectName());
    const int outcome = goApp.glAvbrytSystem ? Rejected : exec();
    // When a message and its screen close together, the window manager may leave the keyboard with no window.
    if (QWidget* below = parentWidget())
        below->activateWindow();
    if (goApp.glAvbrytSystem)
        throw ProgramAborted();
    return outcome == Accepted;
}

void blmform::perform(const std::function<void()>& action)
{
    try {
        if (!goApp.glAvbrytSystem)
            attempt(goApp, action);
    } catch (const ProgramAborted&) {
        goApp.glAvbrytSystem = true;
        QDialog::done(Rejected);
    }
}

void blmform::blaknapper(Direction direction)
{
    if (auto* grid = dynamic_cast<blmgrid*>(findChild<QTableView*>()))
        grid->browse(direction);
}

void blmform::reject()
{
    if (m_options.closable)
        QDialog::reject();
}

blmform& blmform::of(const QWidget& control)
{
    return dynamic_cast<blmform&>(*control.window());
}

void blmform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Enter presses the button that has the focus, so the style must show which one before Tab has been used.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (event->spontaneous() || isMaximized())
        return;

    constexpr QMargins windowFrame(4, 32, 4, 4);
    const QRect room = screen()->availableGeometry() - windowFrame;
    // Left to itself, Qt gives a window at most two thirds of the screen, which cuts off the wider lists.
    const QSize wanted = testAttribute(Qt::WA_Resized) ? size() : size().expandedTo(sizeHint());
    QRect place({}, wanted.boundedTo(room.size()).expandedTo(minimumSize()));
    const QWidget* main = mainWindow();
    place.moveCenter(main ? main->geometry().center() : room.center());
    place.moveBottomRight({std::min(place.right(), room.right()), std::min(place.bottom(), room.bottom())});
    place.moveTopLeft({std::max(place.left(), room.left()), std::max(place.top(), room.top())});
    setGeometry(place);
}

bool isEnter(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

QWidget* topWindow()
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : mainWindow();
}

} // namespace tambu
