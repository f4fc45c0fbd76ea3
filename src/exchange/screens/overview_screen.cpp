/*
 * Asks for a department, a range of periods, a settlement type and a place of output, and starts
 * the printing from these. The constructor fills in last month as the range, and cmdSkriv() turns
 * the state of the controls into an OverviewRequest. The period is checked before any file name is
 * asked for, and a failure at either step returns to the open form with the focus where the answer
 * must change.
 */
#include "exchange/screens/overview_screen.h"

#include "exchange/received_overview.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "platform/text.h"

#include <QBoxLayout>
#include <QRadioButton>

namespace tambu {
namespace {

// In the order of the options.
constexpr std::array types = {SettlementType::Normal, SettlementType::Credit, SettlementType::Both};
// The option group counts from 1, so "Fil", the third option, has value 3 and is found at index 2.
// A new option needs its place both here and in the group's texts.
constexpr std::array outputs = {Output::Printer, Output::Screen, Output::File};

class OverviewScreen : public blmform {
public:
    // The members are set up with goApp, which is ready by then because the base class is
    // constructed first.
    explicit OverviewScreen(TAMBUApp& application)
        : blmform(application, "KIRU4330", "Oversikt mottatte oppgjør ")
        , m_cboApotek(new DepartmentBox(goApp.db()))
        , m_txPeriodeFra(periodBox())
        , m_txPeriodeTil(periodBox())
        , m_opgOppgjoerType(new blmoptiongroup({"Bare normaloppgjør", "Bare kredittoppgjør", "Alle (normale+kreditt)"}))
        , m_opgUtskriftSted(new blmoptiongroup({"Skriver", "Skjerm", "Fil"}))
    {
        m_cboApotek->setToolTip("Format : Apotek/avd Navn på avdeling");

        auto* form = new QFormLayout;
        addField(form, "Ortopedisk verksted", m_cboApotek);
        form->addRow(labelFor("Oppgjørsperiode fra :", m_txPeriodeFra),
                     inRow({m_txPeriodeFra, labelFor("til :", m_txPeriodeTil), m_txPeriodeTil, nullptr}));

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(inRow({framed("Velg type oppgjør :", inRow({m_opgOppgjoerType})),
                                 framed("Velg utskriftsted : ", inRow({m_opgUtskriftSted}))}));
        layout->addLayout(buttonRow({defaultButton("Skriv ut", [this] { cmdSkriv(); }), blmbtnavslutt(*this)}));
    }

private:
    // Both boxes start at the month before today's, so the range covers one month until the user
    // changes it: on 15 March 2024 both say 202402. On the 31st addMonths() falls back to the last
    // day of a shorter month, so no month is skipped.
    blmtextbox* periodBox() const
    {
        auto* box = new blmtextbox(6);
        box->setText(periodOf(goApp.today().addMonths(-1)));
        box->setToolTip("ååååmm");
        return box;
    }

    // Does not close the form, so another overview can be ordered with the same choices.
    void cmdSkriv()
    {
        // at() throws if the group's value is not between 1 and 3, so the group must have an
        // option chosen.
        const OverviewRequest request{m_txPeriodeFra->trimmedText(), m_txPeriodeTil->trimmedText(),
                                      types.at(m_opgOppgjoerType->value() - 1), m_cboApotek->department()};
        if (const auto error = checkPeriodRange(request, goApp.today())) {
            goApp.ui().messageBox(error->message);
            (error->concernsFrom ? m_txPeriodeFra : m_txPeriodeTil)->setFocus();
            return;
        }

        const Output output = outputs.at(m_opgUtskriftSted->value() - 1);
        // Only output to a file needs a path. For the printer and the screen it stays empty, which
        // is why the test below looks at the output as well.
        const QString path = output == Output::File ? goApp.ui().blm0030({}) : QString();
        if (output == Output::File && path.isEmpty()) {
            goApp.ui().message("Ingen fil oppgitt. Velg ev. annet utskriftalternativ");
            // The focus is given to a radio button inside the group, so that the arrow keys can
            // change the choice at once.
            m_opgUtskriftSted->findChild<QRadioButton*>()->setFocus();
            return;
        }
        skrivut(goApp, request, output, path);
    }

    DepartmentBox* m_cboApotek;
    blmtextbox* m_txPeriodeFra;
    blmtextbox* m_txPeriodeTil;
    blmoptiongroup* m_opgOppgjoerType;
    blmoptiongroup* m_opgUtskriftSted;
};

} // namespace

void tamb4330(TAMBUApp& goApp)
{
    OverviewScreen(goApp).run();
}

} // namespace tambu
