/*
 * Searches for invoices by supplier together with a Fødselsnr or a surname, and opens the one that
 * the user double-clicks. sokdata() reads the boxes and fills the grid; it runs at opening, after
 * a choice of supplier, a click on the check box or on a heading, and when a filled text box is
 * left. Opening a hit makes its settlement current and closes the search with that settlement
 * kept. The close button goes through finish() instead, which may bring an earlier settlement
 * back.
 */
#include "invoices/screens/person_search_screen.h"

#include "frame/screens/blmgrid.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "invoices/invoice_search.h"
#include "invoices/screens/invoice_viewer.h"

#include <QBoxLayout>

namespace tambu {
namespace {

class PersonSearch : public blmform {
public:
    PersonSearch(TAMBUApp& application, const QString& foedselsnr)
        : blmform(application, "TAMB3020")
    {
        // Set before onChoice is assigned, so the handler cannot start a search for this preset.
        m_cboLeverandoer->setDepartment({goApp.CurrOrgNummer, goApp.CurrAvdelingsNr});
        m_cboLeverandoer->setToolTip("Velg en fra listen før du søker");
        m_cboLeverandoer->onChoice = [this] { sokdata(); };
        m_txFodselsnr->setToolTip(
            "Det søkes på alle som starter på det du oppgir. F.eks 1201 vil søke etter alle som starter på 1201");
        m_txFodselsnr->onLeave = [this] { searchBy(*m_txFodselsnr, *m_txNavn); };
        m_txNavn->setToolTip(
            "Det søkes på alle som starter på det du oppgir. F.eks HANS vil søke etter alle som starter på HANS ");
        m_txNavn->onLeave = [this] { searchBy(*m_txNavn, *m_txFodselsnr); };
        m_chkBareGodkjente->setToolTip("Vil sammen med oppgjørsid kun vis godkjente hvis denne er haket av");
        m_chkBareGodkjente->onClick = [this] { sokdata(); };
        m_grid->setToolTip("Dobbelklikk på linje å gå til regning");
        m_grid->onActivate = [this](int row, int) { fraGridTilArray(m_grid->row(row)); };
        // The focus moves before the search, so a leave handler that this sets off comes ahead of
        // the sorted fill and does not undo it.
        m_grid->onHeadingClick = [this](int column) {
            m_cmdAvslutt->setFocus();
            sokdata(column);
        };

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(blmlabel::bold("Søk på :"));
        layout->addLayout(inRow({labelFor("Ortopedisk verksted :", m_cboLeverandoer), m_cboLeverandoer, nullptr}));
        layout->addLayout(inRow({labelFor("Fødselsnr :", m_txFodselsnr), m_txFodselsnr, new blmlabel("eller"),
                                 labelFor("Etternavn :", m_txNavn), m_txNavn, new blmlabel("og"), m_chkBareGodkjente}));
        layout->addWidget(m_grid);
        layout->addLayout(buttonRow({m_cmdAvslutt}));

        // The text must be in its box before the first search. If it is empty and the check box is
        // not ticked, the grid opens empty.
        m_txFodselsnr->setText(foedselsnr);
        sokdata();
    }

private:
    // The two text boxes exclude each other: leaving one with 1201 in it clears a name in the
    // other before the search. Leaving an empty box does nothing, so passing through it keeps both
    // the other's text and the hits.
    void searchBy(const blmtextbox& box, blmtextbox& other)
    {
        if (box.trimmedText().isEmpty())
            return;
        other.clear();
        sokdata();
    }

    // Sorting by a heading searches again too, as the hits are kept in the grid alone. Column 0 is
    // the default, so a new first column in m_grid would change the order of every other search.
    void sokdata(int sortColumn = 0)
    {
        const SearchCriteria criteria = {.department = m_cboLeverandoer->department(),
                                         .foedselsnr = m_txFodselsnr->trimmedText(),
                                         .etternavn = m_txNavn->trimmedText(),
                                         .onlyApproved = m_chkBareGodkjente->isChecked()};
        // A supplier alone is not enough to search by: the grid is then emptied without a query.
        const bool asksNothing =
            criteria.foedselsnr.isEmpty() && criteria.etternavn.isEmpty() && !criteria.onlyApproved;
        m_grid->DataTilGrid(asksNothing ? std::vector<Hit>() : searchInvoices(goApp.db(), criteria).hits);
        m_grid->sortRows({{sortColumn, m_grid->isDescending(sortColumn)}});
    }

    void fraGridTilArray(const Hit& hit)
    {
        // The switch must come before the viewer opens, because the viewer reads the invoices of
        // whichever settlement is current.
        if (hit.oppgjoerid != goApp.CurrOppgjoerId) {
            goApp.SettCurr(hit.oppgjoerid, goApp.CurrOppgjoerId);
            goApp.CurrLoepeNr = hit.lopenr;
        }
        tamb3010(goApp, hit.lopenr);
        // Closes without finish(), which could switch away from the settlement just opened.
        accept();
    }

    void finish()
    {
        // An id of zero or less means that there is no settlement to go back to, and an id equal
        // to the current one needs no switch.
        if (goApp.GmlOppgjoerId > 0 && goApp.GmlOppgjoerId != goApp.CurrOppgjoerId)
            goApp.SettCurr(goApp.GmlOppgjoerId);
        reject();
    }

    DepartmentBox* m_cboLeverandoer = new DepartmentBox(goApp.db());
    blmtextbox* m_txFodselsnr = new blmtextbox;
    blmtextbox* m_txNavn = new blmtextbox;
    blmcheckbox* m_chkBareGodkjente = new blmcheckbox("Bare godkjente regninger");
    blmcommandbutton* m_cmdAvslutt = blmbtnavslutt(*this, [this] { finish(); });
    ListGrid<Hit>* m_grid = new ListGrid<Hit>({
        {{"Fødselsnr *", 11}, [](const Hit& hit) { return hit.foedselsnr; }},
        {{.caption = "Navn *", .characters = 35, .stretches = true, .blue = false},
         [](const Hit& hit) { return hit.navn.left(62); }},
        {{"Oppgj. nr"}, [](const Hit& hit) { return hit.oppgjoernr; }},
        {{"Lev.dato"}, [](const Hit& hit) { return hit.leveringsdato; }},
        {{"Regn.nr"}, [](const Hit& hit) { return hit.rekvisisjonsnr; }},
        {{"Løpenr", 6}, [](const Hit& hit) { return std::int64_t{hit.lopenr}; }},
    });
};

} // namespace

void tamb3020(TAMBUApp& goApp, const QString& foedselsnr)
{
    PersonSearch(goApp, foedselsnr).run();
}

} // namespace tambu
