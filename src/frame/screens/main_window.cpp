/*
 * Builds the main window from a banner, a line about the last print and a status strip, and leaves
 * closing to onClose. The constructor creates the labels that change before makeBanner() and
 * makeStrip() put them in their layouts; the show methods then only replace their texts.
 */
#include "frame/screens/main_window.h"

#include "frame/screens/controls.h"
#include "frame/system.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QScreen>

namespace tambu {
namespace {

blmlabel* namedLabel(const QString& objectName, const QString& text = {})
{
    auto* label = new blmlabel(text);
    label->setObjectName(objectName);
    return label;
}

// Scales the size the label has now, so a second call would add to the first. A scale of 1 only
// makes it bold.
void emphasise(QLabel* label, double scale)
{
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
}

} // namespace

MainWindow::MainWindow()
    : lblForeldede(namedLabel("lblForeldede"))
    , lblCurrOppgj(namedLabel("lblCurrOppgj"))
    , lblCurrNavn(namedLabel("lblCurrNavn"))
    , m_lastPrint(blmlabel::wrapped({}))
{
    setWindowTitle(gcSystem);
    m_lastPrint->setAlignment(Qt::AlignCenter);
    // Lets the user copy the path of the saved print.
    m_lastPrint->setTextInteractionFlags(Qt::TextSelectableByMouse);

    setCentralWidget(new QWidget);
    auto* layout = new QVBoxLayout(centralWidget());
    // Spare height is shared 1 to 3 above and below the banner: of 400 pixels, about 100 go above
    // it.
    layout->addStretch(1);
    layout->addWidget(makeBanner());
    layout->addStretch(3);
    layout->addWidget(m_lastPrint);
    layout->addWidget(makeStrip());
    resize(QSize(1200, 660).boundedTo(screen()->availableSize()));
}

QWidget* MainWindow::makeBanner()
{
    auto* emblem = new QLabel;
    emblem->setPixmap(QApplication::windowIcon().pixmap(96));
    auto* title = new blmlabel("TAMBU - Kontroll av oppgjørskrav fra ortopedisk verksted, ver.");
    auto* lblVersjon = namedLabel("lblVersjon", gcVersjon);
    emphasise(title, 1.5);
    emphasise(lblVersjon, 1.5);
    emphasise(lblForeldede, 1.1);
    QPalette warning = lblForeldede->palette();
    warning.setColor(QPalette::WindowText, QColor(200, 0, 0));
    lblForeldede->setPalette(warning);

    auto* banner = new QWidget;
    banner->setObjectName("blm0011");
    auto* layout = new QVBoxLayout(banner);
    layout->setSpacing(fontMetrics().height());
    layout->addWidget(emblem, 0, Qt::AlignHCenter);
    layout->addLayout(inRow({nullptr, title, lblVersjon, nullptr}));
    layout->addWidget(lblForeldede, 0, Qt::AlignHCenter);
    return banner;
}

QWidget* MainWindow::makeStrip()
{
    emphasise(lblCurrOppgj, 1);
    auto* strip = new QFrame;
    strip->setObjectName("blm0020");
    strip->setFrameStyle(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(strip);
    layout->addWidget(lblCurrOppgj);
    layout->addWidget(lblCurrNavn);
    return strip;
}

void MainWindow::showCurrentSettlement(const QString& keys, const QString& names)
{
    lblCurrOppgj->setText(keys);
    // The parent is the strip, so both labels are redrawn together.
    lblCurrNavn->setText(names);
    // At once, since what follows may be a wait for a lock, in which no event is handled.
    lblCurrOppgj->parentWidget()->repaint();
}

// An empty text leaves the red line blank.
void MainWindow::showWarning(const QString& text)
{
    lblForeldede->setText(text);
}

void MainWindow::showLastPrint(const QString& path)
{
    m_lastPrint->setText("Ingen skriver er installert. Utskriften er lagret som " + path);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // While onClose is unset the event is refused and the window stays open. Otherwise it is
    // accepted first, and Qt hides the window once this handler has returned.
    event->setAccepted(static_cast<bool>(onClose));
    if (onClose)
        onClose();
}

} // namespace tambu
