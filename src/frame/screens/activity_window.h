#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;

namespace tambu {

/// A small window that tells what the program is busy with. It takes no focus and no input.
class ActivityWindow : public QWidget {
public:
    ActivityWindow(const QString& objectName, const QString& title);

    /// What the window is to show from the next repaint on; no lines close it.
    QStringList lines;
    std::optional<int> percent;

    /// Makes the window agree with `lines` and `percent`, centred over `owner` and moved down by `offset` pixels.
    void present(const QWidget* owner, int offset);

private:
    QLabel* m_text;
    QProgressBar* m_bar;
};

} // namespace tambu
