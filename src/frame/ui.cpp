/*
 * Builds the simpler questions on the virtual messageBox, and lets wait and status texts nest.
 * Each WaitText or StatusWindow remembers the lines it found and puts them back when destroyed, so
 * they must end in the reverse order of their creation.
 */
#include "frame/ui.h"

#include "frame/app.h"

#include <utility>

namespace tambu {

void Ui::message(const QString& text, const QString& title)
{
    messageBox({.text = text, .title = title});
}

bool Ui::confirm(const QString& text, const QString& title)
{
    return messageBox({.text = text, .title = title, .buttons = MessageBox::Buttons::OkCancel, .questionIcon = true});
}

void Ui::okmeld(const QString& text1, const QString& text2, const QString& text3)
{
    QString text = text1;
    for (const QString& more : {text2, text3}) {
        if (!more.trimmed().isEmpty())
            text += u' ' + more;
    }
    message(text);
}

void Ui::requireNothingOpen() const
{
    // Without an application there is no transaction to ask about, and the check passes.
    if (m_app && m_app->inTransaction())
        throw std::logic_error("The user was asked inside a transaction");
}

WaitText::WaitText(Ui& ui, const QString& text)
    : m_ui(ui)
    , m_outer(std::exchange(ui.m_waitLines, {text}))
{
    ui.meld(ui.m_waitLines);
}

WaitText::~WaitText()
{
    m_ui.m_waitLines = m_outer;
    if (m_outer.isEmpty())
        m_ui.meldslut();
    else
        m_ui.meld(m_outer);
}

StatusWindow::StatusWindow(Ui& ui, const QStringList& lines)
    : m_ui(ui)
    , m_outer(ui.m_statusLines)
    , m_firstLine(m_outer.isEmpty() ? 0 : m_outer.size() + 1)
{
    ui.m_statusLines.resize(m_firstLine);
    ui.m_statusLines += lines;
    ui.showStatus(ui.m_statusLines);
}

StatusWindow::~StatusWindow()
{
    m_ui.m_statusLines = m_outer;
    m_ui.showStatus(m_outer);
}

void StatusWindow::setLine(int index, const QString& text)
{
    m_ui.m_statusLines[m_firstLine + index] = text;
    m_ui.showStatus(m_ui.m_statusLines);
}

} // namespace tambu
