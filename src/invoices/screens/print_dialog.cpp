/*
 * Lets the user type running numbers such as 1,3,5-8, choose printer or screen, and have each of
 * those invoices printed there. The entry is checked in two stages. While the user types,
 * RunningNumbersBox only warns of an unexpected key, so a wrong entry can still arise, by pasting
 * for instance. The real check comes in print(), which parses the whole entry before the first
 * invoice goes out.
 */
#include "invoices/screens/print_dialog.h"

#include "control/reports/prints.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "invoices/running_numbers.h"
#include "invoices/settlement_invoices.h"

#include <QBoxLayout>
#include <QKeyEvent>

namespace tambu {
namespace {

/// The characters of an entry and the keys that edit it; also Esc, and shortcuts such as paste.
bool isExpected(const QKeyEvent& event)
{
    // Holds for Ctrl alone: with Ctrl and Shift together the tests below decide.
    if (event.modifiers() == Qt::ControlModifier)
        return true;
    // Only printable text is judged here. Backspace and Esc may carry a control character as their
    // text, so they pass on to the list of keys.
    if (const QString typed = event.text(); !typed.isEmpty() && typed.front().isPrint())
        return QStringView(u"0123456789,- ").contains(typed.front());

    constexpr Qt::Key keys[] = {Qt::Key_Insert, Qt::Key_Home,  Qt::Key_Delete,    Qt::Key_End,
                                Qt::Key_Left,   Qt::Key_Right, Qt::Key_Backspace, Qt::Key_Escape};
    const int key = event.key();
    // Qt numbers the modifier and lock keys from Shift to ScrollLock in one run, but AltGr lies
    // outside it and is tested by itself. Without this, pressing Shift alone would bring up the
    // warning.
    const bool isModifier = (key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock) || key == Qt::Key_AltGr;
    return isModifier || std::ranges::count(keys, key) > 0;
}

/// Warns of a key that has no place among running numbers, and then lets it through.
class RunningNumbersBox : public blmtextbox {
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!isExpected(*event)) {
            // The box has no application of its own and finds one through its form, so it must sit
            // inside a blmform.
            blmform& form = blmform::of(*this);
            form.perform([&] {
                form.app().ui().message(
                    "Ugyldig tegn forsøkt tastet. Gyldige tegn er 1-9 og , og - Se ellers eksempler.");
            });
        }
        if (isEnter(*event))
            focusNextChild();
        else
            blmtextbox::keyPressEvent(event);
    }
};

class PrintDialog : public blmform {
public:
    explicit PrintDialog(TAMBUApp& application)
        : blmform(application, "KIRU3100", "Utskriv av regninger")
    {
        m_entry->setToolTip("Tast løpenr adskilt med komma");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(labelFor("Oppgi løpenr som skal skrives ut / vises på skjerm", m_entry));
        layout->addWidget(m_entry);
        layout->addWidget(new blmlabel("Eksempel 1 : 5-8 betyr løpenr 5,6,7 og 8"));
        layout->addWidget(new blmlabel("Eksempel 2 : 1,3,5-8 betyr løpenr 1,3,5,6,7 og 8"));
        layout->addSpacing(fontMetrics().height() / 2);
        layout->addLayout(inRow({labelFor("Send utskrift til :", m_destination), m_destination}));
        layout->addLayout(buttonRow({defaultButton("OK", [this] { print(); }), blmbtnavbryt(*this)}));
    }

private:
    void print()
    {
        const QString entry = m_entry->trimmedText();
        if (entry.isEmpty())
            return goApp.ui().message("Ingen løpenr oppgitt");
        // The last running number of the settlement is passed along as the bound for the parsing.
        const auto numbers = parseRunningNumbers(entry, lastRunningNumber(goApp.db(), goApp.CurrOppgjoerId));
        if (!numbers)
            return goApp.ui().message(
                "Ugyldig kombinasjon av løpenummer oppgitt. Se eksempler på lovlige kombinasjoner");
        // Reached only when the whole entry was understood, so a fault in its last part means that
        // nothing is printed. The entry 1,3,5-8 gives six calls, for 1, 3, 5, 6, 7 and 8.
        for (const int lopenr : *numbers)
            tamb3100(goApp, lopenr, m_destination->value() == 1 ? Output::Printer : Output::Screen);
    }

    blmtextbox* m_entry = new RunningNumbersBox;
    // Value 1 is the printer; print() sends the invoice to the screen for any other value.
    blmoptiongroup* m_destination = new blmoptiongroup({"Skriver", "Skjerm"}, Qt::Horizontal);
};

} // namespace

void tamb3100(TAMBUApp& goApp)
{
    PrintDialog(goApp).run();
}

} // namespace tambu
