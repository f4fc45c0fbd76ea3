/*
 * Searches for invoices by a panel of criteria, lists the hits, and lets the user sort, print,
 * export or open them. Searching and exporting both check the criteria and then go through
 * sokdata(), which replaces the stored result. Sorting and printing reuse that result without a
 * new query. showHits() puts the stored hits themselves in order before it fills the grid, so the
 * list, the printout and the exported file agree. Opening a hit borrows the current settlement of
 * the application and gives it back afterwards.
 */
#include "invoices/screens/search_screen.h"

#include "frame/error_handler.h"
#include "frame/logs.h"
#include "frame/screens/blmgrid.h"
#include "frame/screens/buttons.h"
#include "invoices/hit_export.h"
#include "invoices/hit_order.h"
#include "invoices/reports/hit_list.h"
#include "invoices/screens/criteria_panel.h"
#include "invoices/screens/export_dialog.h"
#include "invoices/screens/invoice_viewer.h"
#include "platform/files.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace tambu {
namespace {

struct HitColumn {
    ListGrid<Hit>::Column column;
    // Empty for a column that cannot be sorted by.
    std::optional<HitKey> key;
};

// The position in this table is also the column number in the grid, and a heading click is looked
// up here by that number. A click on column 8, "Oppgj. nr", thus gives HitKey::Leveringsdato, the
// same key as column 4.
const std::vector<HitColumn>& hitColumns()
{
    static const std::vector<HitColumn> columns = {
        {{{"LegeId *", 11}, [](const Hit& hit) { return hit.legeid; }}, HitKey::LegeId},
        {{{"Fødselsnr *", 11}, [](const Hit& hit) { return hit.foedselsnr; }}, HitKey::Foedselsnr},
        {{{"Navn *", 14, true}, [](const Hit& hit) { return hit.navn.left(40); }}, HitKey::Navn},
        {{{"Oppr.vedt*", 9}, [](const Hit& hit) { return hit.opprtkdato; }}, HitKey::OpprTKDato},
        {{{"Leveringsdato*", 9}, [](const Hit& hit) { return hit.leveringsdato; }}, HitKey::Leveringsdato},
        {{{"Rekv.nr *", 8}, [](const Hit& hit) { return hit.rekvisisjonsnr; }}, HitKey::Rekvisisjonsnr},
        {{{"Løpenr", 5}, [](const Hit& hit) { return std::int64_t{hit.lopenr}; }}, std::nullopt},
        {{{"Refusjon *", 10}, [](const Hit& hit) { return hit.refusjon; }}, HitKey::Refusjon},
        {{{.caption = "Oppgj. nr", .characters = 9, .sorts = true}, [](const Hit& hit) { return hit.oppgjoernr; }},
         HitKey::Leveringsdato},
        {{{.caption = "Egenbet.*", .characters = 8, .blue = false}, [](const Hit& hit) { return hit.sumegenbet; }},
         HitKey::Egenbetaling},
        {{{"Org.nr/avd *", 15}, [](const Hit& hit) { return hit.orgavd; }}, HitKey::OrgNr},
    };
    return columns;
}

ListGrid<Hit>* newHitGrid()
{
    std::vector<ListGrid<Hit>::Column> columns;
    for (const HitColumn& hitColumn : hitColumns())
        columns.push_back(hitColumn.column);
    return new ListGrid<Hit>(columns);
}

/// The criteria get the height they need, and scroll only when the user has made the window smaller than that.
QScrollArea* scrolling(QWidget* panel)
{
    auto* area = new QScrollArea;
    area->setWidget(panel);
    // Lets the panel follow the width of the window instead of staying at its own size.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // Keeps the Tab key from stopping at the area itself between the fields.
    area->setFocusPolicy(Qt::NoFocus);
    // Above this height the panel has no use for more room, and the grid below gets it.
    area->setMaximumHeight(panel->sizeHint().height());
    return area;
}

class InvoiceSearch : public blmform {
public:
    explicit InvoiceSearch(TAMBUApp& application)
        : blmform(application, "TAMB3200", "Søk etter person", {.maximisable = true})
    {
        m_grid->setToolTip("Dobbelklikk på linje å gå til regning");
        m_grid->setVisibleRows(4);
        // value() throws for a column without a key, so such a column must not report clicks on
        // its heading.
        m_grid->onHeadingClick = [this](int column) { sortBy(hitColumns().at(column).key.value()); };
        m_grid->onActivate = [this](int row, int) { fraGridTilArray(m_grid->row(row)); };
        auto* save = new blmcommandbutton("Lagre til fil", [this] { exportHits(); });

        auto* layout = new QVBoxLayout(this);
        // The criteria take all spare height until they have what they need; the rest goes to the hits.
        layout->addWidget(scrolling(m_criteria), 100);
        layout->addWidget(m_grid, 1);
        layout->addLayout(inRow({labelFor("Antall regninger funnet:", m_txtAntFunnet), m_txtAntFunnet, nullptr,
                                 defaultButton("Søk", [this] { search(); }),
                                 new blmcommandbutton("Utskrift", [this] { print(); }), m_close, save}));
        save->setVisible(goApp.isLocalOffice());
        save->setEnabled(goApp.isLocalOffice());

        setMinimumSize(800, 350);
        // The left margin counts twice, for both sides. With margins of 9, a panel that wants 1100
        // gives 1118, while one that wants 900 gives 918 and so the floor of 1024.
        setMaximumWidth(std::max(1024, m_criteria->sizeHint().width() + 2 * layout->contentsMargins().left()));
        resize(maximumWidth(), 680);
    }

    // Meant to be called before run(), so that the hits are in place and the grid has the focus
    // when the window opens.
    void searchForPatient(const QString& foedselsnr)
    {
        m_criteria->askForPatient(foedselsnr);
        search();
        m_grid->setFocus();
    }

private:
    void search()
    {
        if (criteriaAreValid())
            sokdata(std::nullopt);
    }

    // Searches afresh, so the file follows the criteria as they stand now and not the hits already
    // listed. The criteria are checked first, to spare the user from choosing a file in vain; if
    // no path comes back, nothing is searched.
    void exportHits()
    {
        if (!criteriaAreValid())
            return;
        if (const auto path = tamb3201(goApp, nativePath(goApp.LagreTilStasjon + u'\\'), "tambudata.txt"))
            sokdata(path);
    }

    // Reports one fault at a time and puts the cursor in its box, so several faults take several
    // attempts.
    bool criteriaAreValid()
    {
        const auto fault = m_criteria->firstFault();
        if (fault) {
            tell(fault->message);
            fault->box->setFocus();
        }
        return !fault;
    }

    void sokdata(const std::optional<QString>& exportPath)
    {
        const SearchCriteria criteria = m_criteria->criteria();
        // Leaves before the stored result is touched, so the earlier hits stay listed.
        if (!criteria.narrowsTheSearch())
            return tell("Du må fylle ut flere kriterier for å kunne søke.");
        {
            // The block ends the waiting text before any of the messages below appear.
            const WaitText wait(goApp.ui(), "Søker etter data, vennligst vent...");
            m_result = searchInvoices(goApp.db(), criteria);
            showHits();
        }
        // Comes after showHits(), which has sorted the hits, so the file has the order of the
        // screen. An empty result is written as well, before the user is told that nothing was
        // found.
        if (exportPath && !saveFile(*exportPath, csvOf(*m_result)))
            tell("Klarer ikke skrive til filen " + *exportPath);
        if (m_result->hits.empty())
            tell("Finner ingen regninger ut fra disse kriteriene.");
    }

    void sortBy(HitKey key)
    {
        // Remembered even when nothing has been searched for yet; the next search then uses it.
        m_order.SettOrder(key);
        m_close->setFocus();
        if (m_result) {
            const WaitText wait(goApp.ui(), "Sorterer data, vennligst vent...");
            showHits();
        }
    }

    // Needs a stored result, which both callers make sure of.
    void showHits()
    {
        m_order.sort(m_result->hits);
        m_txtAntFunnet->setText(QString::number(m_grid->DataTilGrid(m_result->hits)));
    }

    void fraGridTilArray(const Hit& hit)
    {
        const int previousId = goApp.CurrOppgjoerId;
        const int previousLoepeNr = goApp.CurrLoepeNr;
        // The viewer beneath this screen needs its settlement back, also after a failure that the user ignores.
        attempt(goApp, [&] {
            // The viewer reads the current settlement as it is built, so the switch has to come
            // first. With settlement 7 current and a hit in 12, the viewer opens on 12, and 7 is
            // current again once it closes.
            if (hit.oppgjoerid != previousId) {
                goApp.SettCurr(hit.oppgjoerid);
                goApp.CurrLoepeNr = hit.lopenr;
            }
            tamb3010(goApp, hit.lopenr, ViewerCaller::InvoiceSearch);
        });
        goApp.SettCurr(previousId);
        goApp.CurrLoepeNr = previousLoepeNr;
    }

    void print()
    {
        loggbruk(goApp, "RTAMBU3200");
        // exchange() sets the flag and returns its old value, so the printer setup appears the
        // first time only. Outside a local office the test stops early and leaves the flag alone.
        if (goApp.isLocalOffice() && !std::exchange(goApp.SkriverValgt, true))
            goApp.ui().printerSetup();
        // Before the first search there is nothing to print, though the use has been logged.
        if (m_result) {
            const WaitText wait(goApp.ui(), printingText);
            goApp.ui().print(tamr3200(*m_result, m_criteria->criteria(), m_criteria->departmentText()));
        }
    }

    void tell(const QString& text) { goApp.ui().messageBox({text, gcSystem, MessageBox::Buttons::OkCancel}); }

    std::optional<SearchResult> m_result; ///< of the last search, in the order shown
    // Outlives each result, so a new search is shown in the order last chosen.
    HitOrder m_order;

    CriteriaPanel* m_criteria = new CriteriaPanel(goApp);
    ListGrid<Hit>* m_grid = newHitGrid();
    blmtextbox* m_txtAntFunnet = blmtextbox::numberDisplay("0", 7);
    // Also the place where sortBy() puts the focus.
    blmcommandbutton* m_close = blmbtnavslutt(*this);
};

} // namespace

void tamb3200(TAMBUApp& goApp)
{
    InvoiceSearch(goApp).run();
}

void tamb3200(TAMBUApp& goApp, const QString& foedselsnr)
{
    // A named window, because the search has to run between building it and run().
    InvoiceSearch screen(goApp);
    screen.searchForPatient(foedselsnr);
    screen.run();
}

} // namespace tambu
