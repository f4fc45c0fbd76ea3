#pragma once

#include "input_queue.h"

#include <QFileDialog>
#include <QLineEdit>

#include <random>

namespace tambu::test {

/// Clicks, presses keys and makes entries at random on whatever is on top. Before each step it writes a line to
/// standard output: the step's number, the window's name, and what it is about to do.
class RandomHand {
public:
    /// It keeps every path that it gives the program inside `base`. When its steps are used up it closes the windows.
    RandomHand(QString base, unsigned seed, int steps);

    bool hasStepsLeft() const { return m_step < m_steps; }

private:
    int below(qsizetype limit);
    bool chance(int percent) { return below(100) < percent; }
    auto oneOf(const auto& choices) { return choices[below(std::ssize(choices))]; }

    void keepPathsInside() const;
    void takeStep();
    QString act(QWidget& window);
    QString leave(QWidget& window);
    QString pressKey();
    QString useMenu(QWidget& window);
    QString useMouse(QWidget& control);
    QString makeEntry(QLineEdit& box);
    QString pickDirectory(QFileDialog& picker);
    QWidget& chooseControl(QWidget& window);
    QPoint placeIn(QWidget& control);

    QString m_base;
    std::mt19937 m_random;
    int m_steps;
    int m_step = 0;
    int m_stepsFromMenu = 0;
    int m_waitsForButton = 0;
    QPoint m_lastPlace;
    QPoint m_earlierPlace;
    InputQueue m_input;
};

} // namespace tambu::test
