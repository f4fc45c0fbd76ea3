/*
 * Collects the choices for a mass deletion and shows the retention rule that applies to this kind
 * of user. It deletes nothing itself: the button hands the choices to deletePeriod. The rule is
 * plain information and has no part in the selection.
 */
#include "admin/screens/mass_deletion_screen.h"

#include "admin/deletion.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"

namespace tambu {
namespace {

// Local and head offices have their own texts; everyone else gets the one-year rule with the
// reminder about backup copies. The figures are text only, so a limit changed in the deletion must
// be changed here as well.
QString retentionRuleOf(const TAMBUApp& goApp)
{
    const QString check = " Dette kontrolleres før eventuell sletting. Du kan derfor få slettet færre enn antatt.";
    if (goApp.isLocalOffice())
        return "Oppgjør som er yngre enn 10 år vil ikke kunne slettes før det er tatt bekreftet sikkerhetskopi av dem."
            + check;
    if (goApp.isHeadOffice())
        return "Oppgjør som er yngre enn 3 år  vil ikke kunne slettes." + check;
    return "Oppgjør som er yngre enn 1 år vil ikke kunne slettes." + check
        + " Du er selv ansvarlig for at det tas varig sikkerhetskopi for oppbevaring i 10 år jfr. Regnskapsloven";
}

class MassDeletionScreen : public blmform {
public:
    explicit MassDeletionScreen(TAMBUApp& application)
        : blmform(application, "KIRU4900", "Masseslett av oppgjør")
    {
        auto* form = new QFormLayout;
        addField(form, "Ortopedisk verksted :", m_department);
        addField(form, "Slett oppgjør for periode :", m_period)->setToolTip("Format : ååååmm");
        form->addRow(QString(), m_includesOlder);
        form->addRow(QString(), m_extent);

        auto* rule = new QVBoxLayout;
        rule->addWidget(blmlabel::wrapped(retentionRuleOf(goApp)));

        // The choices are read at the click, so changes made after the screen was built count.
        auto* start = new blmcommandbutton("Slett oppgjør", [this] { deletePeriod(goApp, selection()); });
        // Disabled until the period box has been left once, so that a deletion cannot be started
        // from an untouched screen.
        start->setEnabled(false);
        m_period->onLeave = [start] { start->setEnabled(true); };

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(framed("Velg oppgjør som skal slettes", form));
        layout->addWidget(framed("Sletteregler", rule), 1);
        layout->addLayout(buttonRow({start, blmbtnavslutt(*this)}));
    }

private:
    // Option 2 is the second caption of m_extent and limits the deletion to invalid settlements;
    // option 1 takes all in the selection.
    MassDeletion selection() const
    {
        return {
            .department = m_department->department(),
            .period = m_period->trimmedText(),
            .includesOlder = m_includesOlder->isChecked(),
            .onlyInvalid = m_extent->value() == 2,
        };
    }

    // The base class is constructed before this initializer runs, so goApp can be used here.
    DepartmentBox* m_department = new DepartmentBox(goApp.db());
    blmtextbox* m_period = new blmtextbox(6);
    blmcheckbox* m_includesOlder = new blmcheckbox("Slett også alle eldre oppgjør");
    blmoptiongroup* m_extent =
        new blmoptiongroup({"Fjern alle oppgjør i utvalg", "Fjern bare ugyldiggjorte oppgjør i utvalg"});
};

} // namespace

void tamb4900(TAMBUApp& goApp)
{
    MassDeletionScreen(goApp).run();
}

} // namespace tambu
