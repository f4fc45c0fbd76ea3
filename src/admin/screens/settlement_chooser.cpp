/*
 * Lists the settlements that match a filter, and lets the user make one of them current or act on
 * the marked ones. A changed filter, a click on a heading, a sending, an approval and a successful
 * deletion all lead to sokdata(), which reads the database again and replaces the rows. The action
 * buttons go through withMarked(), which turns the marks into a list of ids. Activating a row
 * outside the validity column chooses its settlement and closes the form if that succeeds.
 * goApp.isWorkshop() decides whether the screen is about sending or about approval.
 */
#include "admin/screens/settlement_chooser.h"

#include "admin/deletion.h"
#include "admin/reports/settlement_listing.h"
#include "admin/screens/edi_message.h"
#include "admin/settlement_actions.h"
#include "exchange/screens/approval_screen.h"
#include "exchange/screens/send_dialog.h"
#include "frame/screens/blmgrid.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"

#include <QFocusEvent>

namespace tambu {
namespace {

using Grid = ListGrid<ListedSettlement>;

// Positions in the grid, used for sorting and for telling clicks apart. They must follow the order
// in columnsOf(), whose first entry is Verksted, number 1; Markert, number 0, has no entry there.
enum Column { Markert, Verksted, Oppgjoersnr, Antall, AntallOk, Sum, State, Ugyldig };

// The sixth entry shows the send status in a workshop and the approval elsewhere. Both take the
// same place, so State and Ugyldig are right in either case.
std::vector<Grid::Column> columnsOf(const TAMBUApp& goApp)
{
    using Row = const ListedSettlement&;
    const Grid::Column sent = {{.caption = "Sendt", .characters = 7, .positional = true},
                               [](Row row) { return row.sendtstatus; }};
    const Grid::Column approved = {{.caption = "Godkj.", .characters = 7, .positional = true},
                                   [](Row row) { return row.godkjent(); }};
    return {
        {{"Verksted *", 46, true}, [](Row row) { return row.levr(); }},
        {{"Oppgjørsnr *", 10}, [](Row row) { return row.oppgjoernr; }},
        {{"Antall", 6}, [](Row row) { return std::int64_t{row.antallregn}; }},
        {{"Ant. OK", 6}, [](Row row) { return std::int64_t{row.antallgodkjent}; }},
        {{"Sum", 13}, [](Row row) { return row.summert; }},
        goApp.isWorkshop() ? sent : approved,
        {{"Ugyldig", 3}, [](Row row) { return row.ugyldig; }},
    };
}

/// Covers the grid's current cell in that column until the user goes elsewhere.
class CellButton : public blmcommandbutton {
public:
    // Takes the row from the grid's current cell, so it must be created while the clicked row is
    // still current. setIndexWidget() makes the grid the owner, which is why the caller can create
    // the button with new and drop the pointer.
    CellButton(QTableView& grid, int column, const QString& caption, std::function<void()> action)
        : blmcommandbutton(caption, std::move(action))
        , m_grid(grid)
        , m_cell(grid.currentIndex().siblingAtColumn(column))
    {
        grid.setIndexWidget(m_cell, this);
        // The button needs the focus from the start, since losing it is what removes the button
        // when the user goes elsewhere.
        setFocus();
        // After the action the window may not be active again yet, and then no focus event comes.
        connect(this, &QPushButton::clicked, this, &CellButton::uncover);
    }

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        blmcommandbutton::focusOutEvent(event);
        // The button's own question takes the focus too, and the button must outlive that.
        if (event->reason() != Qt::ActiveWindowFocusReason)
            uncover();
    }

private:
    /// The grid owns the button, and would not notice if it deleted itself.
    void uncover()
    {
        // A click can bring two calls, one from the lost focus and one from the clicked signal.
        // The comparison makes the later one do nothing, also when the rows have been replaced and
        // the cell no longer exists.
        if (m_grid.indexWidget(m_cell) == this)
            m_grid.setIndexWidget(m_cell, nullptr);
    }

    QTableView& m_grid;
    // Persistent, so that it follows its row when the model moves it and becomes invalid when the
    // row goes; a plain index could end up pointing at another row.
    QPersistentModelIndex m_cell;
};

// The filter boxes hold what the user is typing, m_filter what the last search was asked for, and
// the grid the rows and their marks. sokdata() is public because tamb4000() runs the first search
// before it shows the form.
class SettlementChooser : public blmform {
public:
    explicit SettlementChooser(TAMBUApp& application)
        : blmform(application, "TAMB4000", "Velg oppgjør")
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(framed("List oppgjør (filter) :", makeFilters()));
        layout->addWidget(m_grid, 1);
        auto* bottom = new QHBoxLayout;
        layout->addLayout(bottom);
        bottom->addWidget(framed("For markerte oppgjør", makeActions()));
        bottom->addStretch();
        bottom->addWidget(m_close, 0, Qt::AlignBottom);
        setUpGrid();
    }

    /// True when a settlement is listed.
    bool sokdata()
    {
        // With a reversed period the earlier rows stay in the grid, and the result then tells
        // whether there are any of those.
        if (m_filter.periodIsReversed()) {
            goApp.ui().message("\"Oppgjørsperiode fra\" er etter \"Oppgjørsperiode til\" i tid.");
            m_periodFrom->setFocus();
        } else {
            m_grid->DataTilGrid(listSettlements(goApp.db(), m_filter));
            // New rows arrive in the order of the query, so the sorting in force is applied again.
            m_grid->sortRows(m_grid->sortKeys());
        }
        return m_grid->rowCount() > 0;
    }

private:
    QLayout* makeFilters()
    {
        const auto search = [this] { applyFilters(); };
        m_department->setToolTip("Velg Apotek / Bandasjist fra listen");
        m_department->onChoice = search;
        // The text boxes search when they are left and not at each key, so a half-typed month
        // starts no search.
        for (blmtextbox* bound : {m_periodFrom, m_periodTo}) {
            bound->setToolTip("ååååmm");
            bound->onLeave = search;
        }
        m_sendState->setUpperCase();
        m_sendState->setToolTip("(Nei=Ikke sendt, Feil=Feil)");
        m_sendState->setMaximumWidth(m_periodFrom->maximumWidth());
        m_sendState->onLeave = search;
        m_includesInvalid->onClick = search;

        auto* sendLabel = labelFor("Sendt", m_sendState);
        // The send state has no meaning on the approval side. The box is hidden but still exists,
        // because applyFilters() reads it in both cases.
        if (!goApp.isWorkshop()) {
            sendLabel->hide();
            m_sendState->hide();
        }
        auto* form = new QFormLayout;
        form->addRow(labelFor("Ortopedisk verksted :", m_department), inRow({m_department, nullptr}));
        form->addRow(labelFor("Oppgjørsperiode fra", m_periodFrom),
                     inRow({m_periodFrom, labelFor("til", m_periodTo), m_periodTo, sendLabel, m_sendState, nullptr,
                            m_includesInvalid}));
        return form;
    }

    QLayout* makeActions()
    {
        auto* remove = new blmcommandbutton("Slett", [this] { withMarked(&SettlementChooser::deleteMarked); });
        remove->setEnabled(!goApp.BareLese);
        auto* handOn = goApp.isWorkshop()
            ? new blmcommandbutton("Send", [this] { withMarked(&SettlementChooser::send); })
            : new blmcommandbutton("Godkjenn", [this] { withMarked(&SettlementChooser::approve); });
        // Prints the rows that the grid holds, without a new query, and takes the setting for
        // invalid settlements from m_filter, not from the check box.
        auto* print = new blmcommandbutton("Skriv listet utvalg", [this] {
            goApp.ui().print(tamr4000(goApp.gcVariant, m_grid->shown(), m_filter.includesInvalid));
        });
        return inRow({remove, handOn, print});
    }

    void setUpGrid()
    {
        m_grid->setToolTip("For å sette stående oppgjør dobbelklikk med musen. "
                           "For å se feilmelding klikk på rute, og trykk på knapp som kommer frem med musen.");
        m_grid->setVisibleRows(15);
        m_grid->setSortColumns(Verksted, Oppgjoersnr);
        m_grid->ignoreLongPresses();
        m_grid->onHeadingClick = [this](int) {
            // Moving the focus makes a CellButton that has it uncover its cell before the rows are
            // replaced.
            m_close->setFocus();
            sokdata();
        };
        m_grid->onClick = [this](int row, int column) {
            if (column == Ugyldig)
                toggleValidity(row);
            else if (column == State && goApp.isWorkshop())
                offerSendErrors(m_grid->row(row));
        };
        m_grid->onActivate = [this](int row, int column) {
            // A double click starts with a click, which in this column has already been taken as a
            // wish to change the validity; it must not choose the settlement and close the form as
            // well.
            if (column != Ugyldig)
                fragridtilarray(row);
        };
        m_grid->setFocus();
    }

    /// A search clears the marks, so merely passing through a box must not start one.
    void applyFilters()
    {
        const SettlementFilter filter = {
            .department = m_department->department(),
            .periodFrom = m_periodFrom->trimmedText(),
            .periodTo = m_periodTo->trimmedText(),
            .sendState = m_sendState->trimmedText(),
            .includesInvalid = m_includesInvalid->isChecked(),
        };
        // Stores the new filter and compares it with the old one in one step. Typing 202401 and
        // leaving the box searches; leaving it again with the same text finds two equal filters,
        // and the marks survive.
        if (std::exchange(m_filter, filter) != filter)
            sokdata();
    }

    void fragridtilarray(int row)
    {
        // If the settlement could not be chosen, the form stays open so that the user can take
        // another.
        if (chooseSettlement(goApp, m_grid->row(row).oppgjoerid))
            accept();
    }

    // Common entrance for the action buttons, so the actions can count on at least one id. The ids
    // are copied out first and live here until the action returns, which lets it reload the grid
    // without losing them.
    void withMarked(void (SettlementChooser::*action)(const std::vector<int>&))
    {
        std::vector<int> oppgjoerids;
        for (const ListedSettlement& row : m_grid->marked())
            oppgjoerids.push_back(row.oppgjoerid);
        if (oppgjoerids.empty())
            goApp.ui().message("Ingen oppgjør er markert");
        else
            (this->*action)(oppgjoerids);
    }

    void deleteMarked(const std::vector<int>& oppgjoerids)
    {
        // When nothing was deleted there is no new search, and the marks stay for another try.
        if (deleteSettlements(goApp, oppgjoerids))
            sokdata();
    }

    void send(const std::vector<int>& oppgjoerids)
    {
        tamb4600(goApp, oppgjoerids);
        // Runs whatever came of the sending, since the send states shown may be out of date.
        sokdata();
    }

    void approve(const std::vector<int>& oppgjoerids)
    {
        // The lambda refers to the local names, so it must be called before handToApproval()
        // returns.
        handToApproval(goApp, oppgjoerids, [&] { tamb4310(goApp, oppgjoerids); });
        sokdata();
    }

    void toggleValidity(int row)
    {
        if (!m_grid->isMarked(row)) {
            goApp.ui().message("Oppgjøret må markeres før det kan gyldig-/ugyldiggjøres");
            return;
        }
        // Works on a copy that goes into the grid only after the change has succeeded, so a
        // refusal leaves the row as it was. There is no new search: a settlement just made invalid
        // stays in view until the next one, even if the filter leaves out invalid ones.
        ListedSettlement changed = m_grid->row(row);
        changed.ugyldig = !changed.ugyldig;
        if (changeValidity(goApp, changed.oppgjoerid, changed.ugyldig))
            m_grid->setRow(row, changed);
    }

    void offerSendErrors(const ListedSettlement& settlement)
    {
        // A minus sign in the send status is what marks a settlement with errors to show; other
        // statuses get no button.
        if (!settlement.sendtstatus.contains(u'-'))
            return;
        // The id is captured by value because the row may have been replaced by the time the
        // button is clicked. The constructor hands the button to the grid, so nothing is leaked
        // here.
        new CellButton(*m_grid, State, settlement.sendtstatus, [this, oppgjoerid = settlement.oppgjoerid] {
            if (goApp.ui().confirm("Det har oppstått feil under sending av oppgjør til " + goApp.gcHuxTekst
                                   + ". Trykk OK for å se eventuell feilmelding"))
                tamb4010(goApp, oppgjoerid);
            m_close->setFocus();
        });
    }

    // Its initial values serve the first search. Should they differ from what the boxes start
    // with, the first box to be left would start another search.
    SettlementFilter m_filter; ///< as it was when it last started a search
    DepartmentBox* m_department = new DepartmentBox(goApp.db());
    blmtextbox* m_periodFrom = new blmtextbox(6);
    blmtextbox* m_periodTo = new blmtextbox(6);
    blmtextbox* m_sendState = new blmtextbox;
    blmcheckbox* m_includesInvalid = new blmcheckbox("Vis også ugyldiggjorte oppgjør", true);
    Grid* m_grid = new Grid(columnsOf(goApp), true);
    blmcommandbutton* m_close = blmbtnavslutt(*this);
};

} // namespace

void tamb4000(TAMBUApp& goApp)
{
    SettlementChooser chooser(goApp);
    // The form is already built but not yet shown, so with an empty list the user gets the message
    // alone.
    if (chooser.sokdata())
        chooser.run();
    else
        goApp.ui().message("Ingen oppgjør registrert");
}

} // namespace tambu
