/*
 * Shows a small tool window with a text and a progress bar; callers set `lines` and `percent`
 * freely, and the screen changes only when present() is called.
 */
#include "frame/screens/activity_window.h"

#include "frame/screens/controls.h"
#include "platform/window_manager.h"

#include <QBoxLayout>
#include <QProgressBar>
#include <QWindow>

namespace tambu {

ActivityWindow::ActivityWindow(const QString& objectName, const QString& title)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus)
    , m_text(blmlabel::wrapped({}))
    , m_bar(new QProgressBar)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_text->setFixedWidth(fontMetrics().averageCharWidth() * 72);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(layout->contentsMargins() * 2);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
}

void ActivityWindow::present(const QWidget* owner, int offset)
{
    if (lines.isEmpty()) {
        hide();
        return;
    }
    m_text->setText(lines.join(u'\n'));
    m_bar->setVisible(percent.has_value());
    m_bar->setValue(percent.value_or(0));

    // It only grows while it is open, so that it does not jump about with each new text.
    const int width = layout()->totalMinimumSize().width();
    // The text wraps, so the height it needs depends on the width.
    const int needed = layout()->totalHeightForWidth(width);
    resize(width, isVisible() ? std::max(height(), needed) : needed);
    if (isVisible())
        return;
    // windowHandle() is null until winId() has made the native window, and both pinWindow() and
    // the transient parent need it before show().
    winId();
    pinWindow(*windowHandle());
    if (owner) {
        // Reached only when the window opens; later calls leave it where it stands.
        move(owner->geometry().center() - rect().center() + QPoint(0, offset));
        windowHandle()->setTransientParent(owner->windowHandle());
    }
    show();
}

} // namespace tambu
