/*
 * Drives the program from within its own process: m_input calls takeStep, which looks at the
 * window on top, picks something to do there, hands the clicks and keys to m_input and prints a
 * line about it. While steps are left act picks the deed; after that leave tries to close whatever
 * is open. Choices are made by lots: attraction says how many lots a control or menu item gets,
 * and oneOf draws one. Every draw comes from the one generator m_random, so adding, dropping or
 * reordering a draw changes everything that a given seed does from there on.
 */
#include "random_hand.h"

#include "frame/override_code.h"
#include "platform/files.h"
#include "support/workstation.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QThread>

#include <iostream>

namespace tambu::test {
namespace {

const QStringList keys =
    QString("Tab Tab Tab Shift+Backtab Return Return Enter Space Space Esc Up Down Down Left Right "
            "Home End PgUp PgDown Backspace Del F4 Shift+F3 Ctrl+F1 Ctrl+F12 Ctrl+Tab Ctrl+A "
            "Ctrl+C Ctrl+V Ctrl+Z Alt+O Alt+J")
        .split(u' ');

/// What the screens ask for, and what they do not.
const QStringList entries = QString("| |*|0|1|2|3|5|-1|1-3|1,2|9-1,,|1001|2340|202502|202501|201001|999999|"
                                    "99999999999999999999|01417010153|10.02.2025|010110|31.02.2025|01.01.0000|TEST|"
                                    "s8*|nei|feil|æøå€|'%_\"|<b>x|%1|liste.txt|a/b")
                                .split(u'|');

QString nameOf(const QWidget& window)
{
    return window.objectName().isEmpty() ? window.metaObject()->className() : window.objectName();
}

// A control without a text property gives empty quotes. Line breaks in the text are folded into
// blanks, because the caller of this process takes each output line as one step.
QString describe(const QWidget& control)
{
    return control.metaObject()->className() + (" \"" + control.property("text").toString().simplified() + '"');
}

bool closesScreen(const QString& caption)
{
    return QStringList{"Avslutt", "Avbryt", "Lukk"}.contains(caption);
}

/// How often a control gets the hand. Were all alike, most screens would be left before anything was done on them.
int attraction(const QWidget& control)
{
    if (const auto* button = qobject_cast<const QPushButton*>(&control))
        return closesScreen(button->text()) ? 10 : 20;
    if (const auto* box = qobject_cast<const QLineEdit*>(&control))
        return box->isReadOnly() ? 1 : 20;
    // A header is an item view as well, so it must be tested before the views, or it would get 200
    // lots.
    if (qobject_cast<const QHeaderView*>(&control))
        return 15;
    if (qobject_cast<const QAbstractItemView*>(&control))
        return 200;
    if (qobject_cast<const QTabBar*>(&control))
        return 30;
    // A label that can be selected or has links takes focus, and would get 8 lots below without
    // this line.
    if (control.inherits("QLabel"))
        return 0;
    return control.focusPolicy() != Qt::NoFocus || control.inherits("QScrollBar") ? 8 : 0;
}

/// Each bar of the menus as often as the next, but those where most is done more often.
int attraction(const QAction& item)
{
    static const QHash<QString, int> favourites = {{"&Velg oppgjør", 10},
                                                   {"&Vis regning", 3},
                                                   {"Sende valgte oppgjør til &HUX", 5},
                                                   {"&Godkjenn valgte oppgjør", 3}};
    if (!item.menu())
        return item.isEnabled() && !item.isSeparator() ? favourites.value(item.text(), 1) : 0;
    // Starting at 1 gives a menu a lot even when nothing in it can be chosen. A menu with entries
    // of 10, 3 and 1 lots gets 15 itself.
    int sum = 1;
    for (const QAction* inner : item.menu()->actions())
        sum += attraction(*inner);
    return sum;
}

} // namespace

// Both callbacks hold `this`, so a RandomHand must stay where it was built. m_input is the last
// member of the class, and so is built after the members that the callbacks use and destroyed
// before them.
RandomHand::RandomHand(QString base, unsigned seed, int steps)
    : m_base(std::move(base))
    , m_random(seed)
    , m_steps(steps)
    , m_input([this] { takeStep(); }, [this] { keepPathsInside(); })
{
}

// Gives 0 to limit - 1. The limit must be at least 1, since a remainder by zero is undefined;
// callers see to it that their lists and areas are not empty.
int RandomHand::below(qsizetype limit)
{
    // The standard's distributions differ from one library to the next, and a seed must mean the same everywhere.
    return static_cast<int>(m_random() % static_cast<std::size_t>(limit));
}

// A few keys can make "/" of any path. No box acts on its text before the next event, so this is in time.
void RandomHand::keepPathsInside() const
{
    for (QLineEdit* box : windowOnTop()->findChildren<QLineEdit*>()) {
        const QString text = box->text().trimmed();
        // The slash at the end of both keeps a neighbour out: with the base /tmp/a, a path that
        // resolves to /tmp/ab does not pass, while /tmp/a itself does. The comparison is of text,
        // so ".." is refused beforehand.
        const bool staysInside = !text.contains("..") && (resolvePath(text) + u'/').startsWith(m_base + u'/');
        if (!box->isReadOnly() && !text.isEmpty() && !staysInside)
            box->clear();
    }
}

void RandomHand::takeStep()
{
    QWidget& window = *windowOnTop();
    // After an access key a button is down for a tenth of a second.
    if (std::ranges::any_of(window.findChildren<QPushButton*>(), &QPushButton::isDown)) {
        // A wait is not a step: it is neither counted nor printed. The 101st wait in a row, after
        // about a second, ends the process.
        if (++m_waitsForButton > 100)
            qFatal("A button stays pressed");
        QThread::msleep(10);
        return;
    }
    m_waitsForButton = 0;
    const QString name = nameOf(window);
    if (name == "KIRU0300")
        qFatal("The error dialog is shown");
    const QString action = hasStepsLeft() ? act(window) : leave(window);
    // The window's name must stay the second word, for the test counts the windows by it.
    // std::endl flushes, so the line has left the process even if the program crashes next.
    std::cout << ++m_step << ' ' << name.toStdString() << ' ' << action.toStdString() << std::endl;
}

QString RandomHand::act(QWidget& window)
{
    if (auto* picker = qobject_cast<QFileDialog*>(&window))
        return pickDirectory(*picker);
    // Some screens lead to each other in a ring, and would keep the hand for good.
    m_stepsFromMenu = window.inherits("QMainWindow") ? 0 : m_stepsFromMenu + 1;
    // The close box has a chance of 1 in 100 for the first 50 steps away from the main window, and
    // of 30 in 100 from the 51st.
    if (chance(m_stepsFromMenu > 50 ? 30 : 1)) {
        m_input.clickCloseBox();
        return "close box";
    }
    if (chance(20))
        return pressKey();
    // With the chances above, about 71 of 100 steps on the main window go to the menu (0.99 * 0.8
    // * 0.9), 20 to a key and 8 to a control.
    if ((window.inherits("QMainWindow") || window.inherits("QMenu")) && chance(90))
        return useMenu(window);
    QWidget& control = chooseControl(window);
    auto* box = qobject_cast<QLineEdit*>(&control);
    return box && !box->isReadOnly() && chance(85) ? makeEntry(*box) : useMouse(control);
}

QString RandomHand::leave(QWidget& window)
{
    m_input.clickCloseBox();
    // Some questions must be answered.
    return window.windowFlags().testFlag(Qt::WindowCloseButtonHint) ? "close box" : useMouse(chooseControl(window));
}

QString RandomHand::pressKey()
{
    const QString key = oneOf(keys);
    m_input.press(QKeySequence(key)[0], key == "Space" ? " " : "");
    return "key " + key;
}

QString RandomHand::useMenu(QWidget& window)
{
    const auto* menu = qobject_cast<QMenu*>(&window);
    const auto* pads = window.findChild<QMenuBar*>();
    if (!menu && !pads)
        return pressKey();
    // An item is put in as many times as it has lots, so an even draw from the list is a weighted
    // one. Items with 0 lots are not in it.
    QList<QAction*> lots;
    for (QAction* item : menu ? menu->actions() : pads->actions())
        lots.insert(lots.size(), attraction(*item), item);
    if (lots.isEmpty())
        return pressKey();
    QAction* item = oneOf(lots);
    m_input.click(menu ? menu->mapToGlobal(menu->actionGeometry(item).center())
                       : pads->mapToGlobal(pads->actionGeometry(item).center()));
    return "choose \"" + item->text() + '"';
}

QString RandomHand::useMouse(QWidget& control)
{
    QPoint place = placeIn(control);
    // What a click has changed is what the next one there may trip over.
    if (control.visibleRegion().contains(control.mapFromGlobal(m_earlierPlace)) && chance(30))
        place = m_earlierPlace;
    // After this, m_lastPlace is the present place and m_earlierPlace the one before. After clicks
    // at A and B the third may thus go to A again, not to B.
    m_earlierPlace = std::exchange(m_lastPlace, place);
    const QPoint inControl = control.mapFromGlobal(place);
    // The numbers are filled into the literal alone, so a "%1" in the control's own text stays as
    // it is.
    const QString target = describe(control) + QString(" at %1,%2").arg(inControl.x()).arg(inControl.y());
    if (chance(3)) {
        m_input.drag(place, placeIn(chooseControl(*control.window())));
        return "drag from " + target;
    }
    if (chance(2)) {
        m_input.click(place, 1, Qt::RightButton);
        return "right click " + target;
    }
    const bool twice = chance(control.inherits("QTableView") ? 20 : 6);
    m_input.click(place, twice ? 2 : 1);
    return (twice ? "double click " : "click ") + target;
}

QString RandomHand::makeEntry(QLineEdit& box)
{
    const bool knowsCode = box.objectName() == "txtNodkode" && chance(50);
    const QString text = knowsCode ? QString::number(bernodn(testDay)) : oneOf(entries);
    m_input.click(placeIn(box));
    m_input.press(Qt::CTRL | Qt::Key_A);
    m_input.press(Qt::Key_Delete);
    m_input.type(text);
    const bool enters = chance(30);
    if (enters)
        m_input.press(Qt::Key_Return);
    return "type \"" + text + (enters ? "\" and Enter over " : "\" over ") + describe(box);
}

// The picker is Qt's own, and can rename and delete anywhere, so it gets no random input.
QString RandomHand::pickDirectory(QFileDialog& picker)
{
    const QString directory = oneOf(QStringList{"", "inn", "ut", "data", "annen", "annen"});
    if (directory.isEmpty()) {
        m_input.press(Qt::Key_Escape);
    } else {
        // The name typed below is relative, so the picker must stand in the base, wherever it was
        // opened.
        picker.setDirectory(m_base);
        picker.findChild<QLineEdit*>("fileNameEdit")->setText(directory);
        m_input.press(Qt::Key_Return);
    }
    return "pick \"" + directory + '"';
}

QWidget& RandomHand::chooseControl(QWidget& window)
{
    // The window itself has one lot, so there is something to draw even when no control can be
    // used.
    QList<QWidget*> lots = {&window};
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->window() == &window && control->isEnabled() && !control->visibleRegion().isEmpty())
            lots.insert(lots.size(), attraction(*control), control);
    }
    return *oneOf(lots);
}

QPoint RandomHand::placeIn(QWidget& control)
{
    QRect area = control.visibleRegion().boundingRect();
    const auto narrowTo = [&](const QRect& part) { area = area.intersects(part) ? area & part : area; };
    if (const auto* view = qobject_cast<QAbstractItemView*>(&control); view && !view->inherits("QHeaderView")) {
        const QRect cells = view->viewport()->geometry();
        narrowTo(cells);
        const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
        // Keeps the place on the rows and a few pixels below them. If the last row ends at 99, the
        // height is 107, and 7 of the 107 lines are blank. Without rows a strip of 7 remains.
        narrowTo(QRect(cells.topLeft(), QSize(cells.width(), view->visualRect(last).bottom() + 8)));
    } else if (control.inherits("QCheckBox") || control.inherits("QRadioButton")) {
        narrowTo(QRect(0, 0, 16, control.height()));
    }
    // Drawn in a statement of its own, because the order in which arguments are evaluated is up to
    // the compiler, and x and y could change places for the same seed.
    const int x = below(std::max(area.width(), 1));
    return control.mapToGlobal(area.topLeft() + QPoint(x, below(std::max(area.height(), 1))));
}

} // namespace tambu::test
