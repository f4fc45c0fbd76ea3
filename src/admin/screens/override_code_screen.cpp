/*
 * Shows the code that bernodn works out for a date. The code is found when the screen opens and
 * again when the date box is left, with today standing in for a missing or invalid date.
 */
#include "admin/screens/override_code_screen.h"

#include "frame/override_code.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "platform/text.h"

#include <QBoxLayout>

namespace tambu {
namespace {

class OverrideCodeScreen : public blmform {
public:
    explicit OverrideCodeScreen(TAMBUApp& application)
        : blmform(application, "KIRU8600", "Dagens nødkode")
    {
        // The format already stands beside the box, so the placeholder is removed.
        m_entry->setPlaceholderText({});
        auto* form = new QFormLayout;
        form->addRow(labelFor("Dato", m_entry), inRow({m_entry, new blmlabel("(dd.mm.åååå)"), nullptr}));
        form->addRow(labelFor("Dagens nødkode for dato", m_day),
                     inRow({m_day, labelFor("er", m_code), m_code, nullptr}));

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(blmlabel::wrapped(
            "Nødkoden benyttes av det ortopediske verkstedet for å åpne opp funksjoner som normalt er sperret for å "
            "unngå feilsendinger. Nummeret opplyses til det ortopediske verkstedet ved behov."));
        // No default button: Enter after a date is to show its code, not to close the screen.
        layout->addLayout(buttonRow({new blmcommandbutton("Ok", [this] { accept(); })}));

        m_entry->onCheck = [this] { return m_entry->check(); };
        m_entry->onLeave = [this] { showCode(); };
        // Nothing has left the box yet, so without this call the day and the code would be blank
        // at first.
        showCode();
    }

private:
    // The day is shown along with the code, so the user can see which date it belongs to. An entry
    // such as 31.02.2024 is no valid date, and the fields then show today and today's code.
    void showCode()
    {
        const QDate day = m_entry->date().isValid() ? m_entry->date() : goApp.today();
        m_day->setText(dateText(day));
        m_code->setText(QString::number(bernodn(day)));
    }

    DateBox* m_entry = new DateBox;
    blmtextbox* m_day = blmtextbox::display({}, 10);
    blmtextbox* m_code = blmtextbox::numberDisplay({}, 4);
};

} // namespace

void tamb8600(TAMBUApp& goApp)
{
    OverrideCodeScreen(goApp).run();
}

} // namespace tambu
