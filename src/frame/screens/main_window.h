#pragma once

#include <QMainWindow>

#include <functional>

class QLabel;

namespace tambu {

/// Holds the menu, the banner (`blm0011`) and the status strip (`blm0020`).
class MainWindow : public QMainWindow {
public:
    MainWindow();

    void showCurrentSettlement(const QString& keys, const QString& names);
    void showWarning(const QString& text);
    /// Tells where a print went when there was no printer.
    void showLastPrint(const QString& path);

    /// The close box and Alt+F4. They do nothing while this is unset.
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* makeBanner();
    QWidget* makeStrip();

    QLabel* lblForeldede;
    QLabel* lblCurrOppgj;
    QLabel* lblCurrNavn;
    QLabel* m_lastPrint;
};

} // namespace tambu
