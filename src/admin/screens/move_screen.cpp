/*
 * Shows where the current settlement belongs, next to boxes for choosing another department or
 * office, and passes the choices to moveCurrentSettlement. The present values are read once, when
 * the screen is built. It closes when the move reports true and otherwise stays open with the
 * choices kept.
 */
#include "admin/screens/move_screen.h"

#include "admin/moving.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "platform/text.h"

namespace tambu {
namespace {

// The heading gets a row of its own, with half a line of space above it to part the groups: a font
// height of 16 gives a margin of 8.
void addHeading(QFormLayout* form, const QString& text, QWidget* field)
{
    auto* heading = blmlabel::bold(text);
    heading->setBuddy(field);
    heading->setContentsMargins(0, heading->fontMetrics().height() / 2, 0, 0);
    form->addRow(heading);
}

class MoveScreen : public blmform {
public:
    explicit MoveScreen(TAMBUApp& application)
        : blmform(application, "KIRU4700", "Endre ortopedisk verksted eller  HUX kontornr i oppgjør")
    {
        const Placement present = placementOf(goApp.db(), goApp.CurrOppgjoerId);
        auto* layout = new QVBoxLayout(this);
        auto* form = new QFormLayout;
        layout->addLayout(form);
        addField(form, "Oppgjørsnummer :", blmtextbox::display(goApp.CurrOppgjoerNr, 10));

        addHeading(form, "Ortopedisk verksted", m_department);
        addField(form, "Ortopedisk verksted registert i oppgjør :", blmtextbox::display(present.department, 48));
        addField(form, "Eller velg en annen :", m_department);

        addHeading(form, "HUX Midrakontret", m_office);
        addField(form, "HUX kontornummer registert i oppgjør :", blmtextbox::display(present.office, 48));
        addField(form, "Eller velg et annet :", m_office);
        // Elsewhere the box is shown but locked, so there the department is what can be changed.
        m_office->setEnabled(goApp.isWorkshop());

        auto* save = defaultButton("Lagre", [this] { saveAndClose(); });
        // With read-only access the screen still shows the present placement.
        save->setEnabled(!goApp.BareLese);
        layout->addStretch();
        layout->addLayout(buttonRow({save, blmbtnavbryt(*this)}));
    }

private:
    // Keeps the first word of the office choice, which is its number: "1234 NAVN" becomes "1234".
    // An empty choice stays empty, and the move then leaves the office alone.
    void saveAndClose()
    {
        if (moveCurrentSettlement(goApp,
                                  {m_department->department(), uppern(m_office->chosenText()).section(u' ', 0, 0)}))
            accept();
    }

    DepartmentBox* m_department = new DepartmentBox(goApp.db());
    blmcombobox* m_office = new blmcombobox(officeChoices(goApp.db()));
};

} // namespace

void tamb4700(TAMBUApp& goApp)
{
    MoveScreen(goApp).run();
}

} // namespace tambu
