/*
 * Shows the invoices of the current settlement in a grid and opens the viewer on one of them. An
 * invoice is reached by activating its row, or by typing a running number or an invoice id and
 * leaving the box. Both boxes go through leave(), which hands the text to the matching lookup;
 * each lookup opens the viewer on a single invoice or shows a message. The settlement is read from
 * goApp at every load and lookup, not kept in the window.
 */
#include "invoices/screens/invoice_list.h"

#include "frame/screens/blmgrid.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "invoices/running_numbers.h"
#include "invoices/screens/invoice_viewer.h"
#include "invoices/settlement_invoices.h"

#include <QApplication>
#include <QBoxLayout>

namespace tambu {
namespace {

class InvoiceList : public blmform {
public:
    explicit InvoiceList(TAMBUApp& application)
        : blmform(application, "TAMB3000",
                  "Oversikt over regningene i oppgjør  : " + QString::number(application.CurrOppgjoerId))
    {
        m_grid->setVisibleRows(20);
        m_grid->onActivate = [this](int row, int) { tamb3010(goApp, m_grid->row(row).lopenr); };
        // Whichever heading is clicked, the rows are read anew and sorted by the grid's first key
        // again.
        m_grid->onHeadingClick = [this](int) {
            m_close->setFocus();
            sokdata();
        };
        m_lopenr->onLeave = [this] { leave(*m_lopenr, *m_regnid, &InvoiceList::openByRunningNumber); };
        m_regnid->onLeave = [this] { leave(*m_regnid, *m_lopenr, &InvoiceList::openByInvoiceId); };
        for (blmtextbox* box : {m_lopenr, m_regnid})
            box->setFixedWidth(fontMetrics().horizontalAdvance("000000000000"));

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_grid);
        layout->addLayout(inRow({labelFor("Velg løpenr innen oppgjøret :", m_lopenr), m_lopenr,
                                 labelFor("Velg regningnr innen oppgjøret :", m_regnid), m_regnid, nullptr, m_close}));
        sokdata();
    }

private:
    void sokdata()
    {
        m_grid->DataTilGrid(listInvoices(goApp.db(), goApp.CurrOppgjoerId));
        m_grid->sortRows({m_grid->firstKey()});
    }

    void leave(const blmtextbox& box, blmtextbox& other, void (InvoiceList::*openInvoice)(const QString&))
    {
        if (box.trimmedText().isEmpty())
            return;
        // The window that is about to open swallows the rest of a click on "Avslutt".
        const bool closing = m_close->hasFocus() && QApplication::mouseButtons().testFlag(Qt::LeftButton);
        // Emptied so that the box just used is the only one with text, and leaving the other later
        // starts no second lookup.
        other.clear();
        (this->*openInvoice)(box.trimmedText());
        // Tabbing to the button gives it the focus without a pressed mouse button, so closing is
        // false then and the list stays open. It was worked out before the lookup, since a new
        // window can change both the focus and the button state.
        if (closing)
            reject();
    }

    void openByRunningNumber(const QString& text)
    {
        // Text that is no running number becomes 0, which no invoice has, and ends in the same
        // message as an unknown number.
        if (const auto invoice = findRegning(goApp.db(), goApp.CurrOppgjoerId, readRunningNumber(text)))
            tamb3010(goApp, invoice->lopenr);
        else
            tell("Ingen regninger funnet.");
    }

    void openByInvoiceId(const QString& text)
    {
        const std::vector<int> found = findByInvoiceId(goApp.db(), goApp.CurrOppgjoerId, text);
        // Several matches open nothing; the user is asked for more characters instead.
        if (found.size() == 1)
            tamb3010(goApp, found.front());
        else
            tell(found.empty() ? "Ingen regning funnet."
                               : "Flere enn 1 regning funnet. Spesifiser med flere tegn i søk");
    }

    void tell(const QString& text) { goApp.ui().message(text, " Gå til regning"); }

    ListGrid<ListedInvoice>* m_grid = new ListGrid<ListedInvoice>({
        {{"Løpe.nr *", 6}, [](const ListedInvoice& row) { return std::int64_t{row.lopenr}; }},
        {{"Regningsnr *"}, [](const ListedInvoice& row) { return row.regnid; }},
        {{"Bestill.dato *"}, [](const ListedInvoice& row) { return row.bestillingsdato; }},
        {{"Lev.dato *"}, [](const ListedInvoice& row) { return row.leveringsdato; }},
        {{"Fødselsnr *", 12}, [](const ListedInvoice& row) { return row.foedselsnr; }},
        {{.caption = "Pasient navn *", .characters = 35, .stretches = true, .blue = false},
         [](const ListedInvoice& row) { return row.navn; }},
        {{"Sum Egenbet."}, [](const ListedInvoice& row) { return row.sumegenbet; }},
        {{"Sum refusjon", 12}, [](const ListedInvoice& row) { return row.sumrefusjon; }},
    });
    blmtextbox* m_lopenr = new blmtextbox;
    blmtextbox* m_regnid = new blmtextbox;
    blmcommandbutton* m_close = blmbtnavslutt(*this);
};

} // namespace

void tamb3000(TAMBUApp& goApp)
{
    // The temporary window lives until run() returns.
    InvoiceList(goApp).run();
}

} // namespace tambu
