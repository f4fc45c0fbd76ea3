#pragma once

#include "app/program.h"
#include "support/workstation.h"

#include <QMenuBar>

namespace tambu::test {

/// An edition with its real windows, on the test day.
struct RunningProgram : Program {
    explicit RunningProgram(Edition edition, Environment environment = testEnvironment())
        : Program(edition, onTestDay(std::move(environment), this))
    {
    }

    /// Every bar, as the user finds it on opening its popup.
    QList<QAction*> bars()
    {
        QList<QAction*> found = window().menuBar()->actions();
        for (QMenu* menu : window().menuBar()->findChildren<QMenu*>()) {
            Q_EMIT menu->aboutToShow();
            found += menu->actions();
        }
        found.removeIf([](const QAction* bar) { return bar->isSeparator() || bar->menu(); });
        return found;
    }

    static QString captionOf(const QAction* bar) { return bar->text().remove(u'&'); }

    void choose(const QString& caption)
    {
        for (QAction* bar : bars()) {
            if (captionOf(bar) == caption && bar->isEnabled()) {
                bar->trigger();
                return;
            }
        }
        ADD_FAILURE() << "No such bar can be chosen: " << caption.toStdString();
    }

    std::function<void()> onClock = [] {}; ///< called each time that the program reads its clock

private:
    static Environment onTestDay(Environment environment, const RunningProgram* program)
    {
        environment.clock = [program] {
            program->onClock();
            return QDateTime(testDay, QTime(10, 30));
        };
        return environment;
    }
};

} // namespace tambu::test
