/*
 * Shows the register of workshops and their departments in two forms. The overview lists the
 * departments, and a click on a row opens the details form through tamb5010() with the row's
 * organisation and department numbers as key. The details form reads that department again from
 * the database, and passes changes and deletions on to the functions in admin/departments.h. It
 * keeps the opened department apart from the one chosen in its list, which is how a department can
 * be moved.
 */
#include "admin/screens/workshop_register.h"

#include "admin/departments.h"
#include "frame/screens/blmgrid.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"

namespace tambu {
namespace {

class WorkshopOverview : public blmform {
public:
    explicit WorkshopOverview(TAMBUApp& application)
        : blmform(application, "TAMB5000", "Oversikt over Ortopedisk verksted", {.maximisable = true})
    {
        m_grid->setVisibleRows(15);
        // A click on a heading reads the departments again besides sorting them. Returning from
        // the details form does not, so the list shows changes made there after the next heading
        // click.
        m_grid->onHeadingClick = [this](int) { sokdata(); };
        // Click and activation share one handler, so the mouse and the keyboard open the same
        // form.
        m_grid->onClick = m_grid->onActivate = [this](int row, int) {
            tamb5010(goApp, {m_grid->row(row).orgnummer, m_grid->row(row).avdelingsnr});
        };

        // Workshops get into the register with their first settlement file, never by hand.
        auto* add = new blmcommandbutton("Registrere ny", {});
        add->setEnabled(false);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_grid);
        layout->addLayout(inRow({nullptr, add, blmbtnavslutt(*this), nullptr}));
        sokdata();
    }

private:
    using Row = const ListedDepartment&;
    // Must follow the order of the columns given to m_grid, since sokdata() compares and sorts by
    // these numbers.
    enum Column { Orgnummer, Navn, Avdelingsnr, Avdelingsnavn };

    void sokdata()
    {
        // The user's sort key is fetched before the rows are replaced and applied afterwards. The
        // second key follows from it: department number under organisation number, department name
        // under the other columns, in the same direction. Descending by organisation number thus
        // also gives descending department numbers within a workshop.
        const SortKey first = m_grid->firstKey();
        m_grid->DataTilGrid(listDepartments(goApp.db()));
        m_grid->sortRows({first, {first.column == Orgnummer ? Avdelingsnr : Avdelingsnavn, first.descending}});
    }

    ListGrid<ListedDepartment>* m_grid = new ListGrid<ListedDepartment>({
        {{"Org. nr. *", 10}, [](Row row) { return row.orgnummer; }},
        {{"Ortopedisk verksted navn *", 34, true}, [](Row row) { return row.navn; }},
        {{"Avdelingsnr", 6}, [](Row row) { return row.avdelingsnr; }},
        {{"Avdelingsnavn", 34, true}, [](Row row) { return row.avdelingsnavn; }},
    });
};

// m_opened stays the department that the form was opened for, while m_target follows the list.
// Saving passes both, so that a difference between them can be taken as a move; as long as the
// user chooses nothing, they are equal.
class DepartmentDetails : public blmform {
public:
    DepartmentDetails(TAMBUApp& application, const DepartmentKey& department)
        : blmform(application, "TAMB5010", "Ortopedisk verksted detaljer")
        , m_opened(department)
        , m_target(department)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(makeFields());
        layout->addStretch();
        layout->addLayout(makeButtons());
        showDepartment();
        // Connected after showDepartment(), so that filling the list there cannot change m_target,
        // which already holds the opened department.
        m_department->onChoice = [this] { m_target = m_department->department(); };
        m_fradato->setFocus();
    }

private:
    QLayout* makeFields()
    {
        auto* form = new QFormLayout;
        form->addRow(
            QString(),
            inRow({new blmlabel("Ortopedisk verksted"), new blmlabel("/"), new blmlabel("Avdeling"), nullptr}));
        addField(form, "Ortopedisk verksted:", m_department);
        addField(form, "Dir. oppgjør fra :", m_fradato);
        addField(form, "Dir. oppgjør til :", m_tildato);
        addField(form, "HUX Midrakontoret :", m_office);
        addField(form, "Bankkonto nr :", m_account);
        return form;
    }

    QLayout* makeButtons()
    {
        auto* save = defaultButton("Lagre", [this] { saveAndClose(); });
        // Both deletions go by m_target, the department chosen in the list, and not by the one in
        // the window title. Deleting a workshop needs its organisation number alone.
        auto* workshop = new blmcommandbutton("Slett verksted", [this] { deleteWorkshop(goApp, m_target.orgnummer); });
        auto* department = new blmcommandbutton("Slett avdeling", [this] { deleteDepartment(goApp, m_target); });
        for (blmcommandbutton* button : {save, workshop, department})
            button->setEnabled(!goApp.BareLese);
        return buttonRow({save, workshop, department, blmbtnavbryt(*this)});
    }

    void showDepartment()
    {
        const auto workshop = findLeverandoer(goApp.db(), m_opened.orgnummer);
        const auto department = findAvdeling(goApp.db(), m_opened.orgnummer, m_opened.avdelingsnr);
        // If either of the two is gone from the register, the form still opens, but with its
        // fields unfilled.
        if (!workshop || !department)
            return;
        setWindowTitle("Ortopedisk verksted detaljer : " + workshop->orgnummer + " - " + workshop->navn);
        setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) * 3 / 2); // the title is bold, beside buttons
        m_department->setDepartment(m_opened);
        m_fradato->setDate(department->fradato);
        m_tildato->setDate(department->tildato);
        m_office->setText(department->trygdekontor);
        m_account->setText(department->bankkonto);
    }

    void saveAndClose()
    {
        // The dates are checked in order and the saving comes last, so one failure stops the rest
        // and the form stays open for correction.
        if (m_fradato->check() && m_tildato->check()
            && saveDepartment(goApp, {m_opened, m_target, m_fradato->date(), m_tildato->date()}))
            accept();
    }

    DepartmentKey m_opened;
    DepartmentKey m_target; ///< follows the drop-down list, which need not hold the opened department
    DepartmentBox* m_department = new DepartmentBox(goApp.db());
    DateBox* m_fradato = new DateBox;
    DateBox* m_tildato = new DateBox;
    // Office and account are for display; saveDepartment() gets the two keys and the two dates,
    // nothing else.
    blmtextbox* m_office = blmtextbox::display({}, 4);
    blmtextbox* m_account = blmtextbox::display({}, 11);
};

} // namespace

void tamb5000(TAMBUApp& goApp)
{
    WorkshopOverview(goApp).run();
}

void tamb5010(TAMBUApp& goApp, const DepartmentKey& department)
{
    DepartmentDetails(goApp, department).run();
}

} // namespace tambu
