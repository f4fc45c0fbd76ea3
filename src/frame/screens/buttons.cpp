#include "frame/screens/buttons.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

namespace tambu {
namespace {

std::function<void()> orClosing(std::function<void()> action, blmform& form, QDialog::DialogCode outcome)
{
    if (action)
        return action;
    return [&form, outcome] { form.done(outcome); };
}

blmcommandbutton* navigationButton(blmform& form, Direction direction, QStyle::StandardPixmap picture,
                                   const QString& toolTip)
{
    auto* button = new blmcommandbutton({}, [&form, direction] { form.blaknapper(direction); });
    button->setIcon(form.style()->standardIcon(picture));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

} // namespace

blmcommandbutton::blmcommandbutton(const QString& caption, std::function<void()> action)
    : QPushButton(caption)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this, action = std::move(action)] { answerUser(*this, action); });
}

void blmcommandbutton::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(*event))
        click();
    else
        QPushButton::keyPressEvent(event);
}

blmcommandbutton* blmbtnok(blmform& form, std::function<void()> action)
{
    return defaultButton("Ok", orClosing(std::move(action), form, QDialog::Accepted));
}

blmcommandbutton* blmbtnavslutt(blmform& form, std::function<void()> action)
{
    return new blmcommandbutton("Avslutt", orClosing(std::move(action), form, QDialog::Rejected));
}

blmcommandbutton* blmbtnavbryt(blmform& form, std::function<void()> action)
{
    return new blmcommandbutton("Avbryt", orClosing(std::move(action), form, QDialog::Rejected));
}

blmcommandbutton* defaultButton(const QString& caption, std::function<void()> action)
{
    auto* button = new blmcommandbutton(caption, std::move(action));
    button->setDefault(true);
    return button;
}

blmcommandbutton* blmbtnforste(blmform& form)
{
    return navigationButton(form, Direction::Forste, QStyle::SP_MediaSkipBackward, "Gå til første");
}

blmcommandbutton* blmbtnforrige(blmform& form)
{
    return navigationButton(form, Direction::Forrige, QStyle::SP_MediaSeekBackward, "Gå til forrige");
}

blmcommandbutton* blmbtnneste(blmform& form)
{
    return navigationButton(form, Direction::Neste, QStyle::SP_MediaSeekForward, "Gå til neste");
}

blmcommandbutton* blmbtnsiste(blmform& form)
{
    return navigationButton(form, Direction::Siste, QStyle::SP_MediaSkipForward, "Gå til siste ");
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}

blmcommandbutton* directoryButton(TAMBUApp& goApp, QLineEdit* box)
{
    auto* button = new blmcommandbutton("...", [&goApp, box] {
        QString start = box->text().trimmed();
        if (start.isEmpty())
            start = QFileInfo(goApp.environment().programFile).absolutePath();
        const QString prompt = "Klikk på den du vil bruke, deretter på \"Select\" knappen";
        if (const QString chosen = goApp.ui().chooseDirectory(prompt, start); !chosen.isEmpty())
            box->setText(chosen);
    });
    button->setFixedWidth(2 * button->fontMetrics().height());
    return button;
}

} // namespace tambu
