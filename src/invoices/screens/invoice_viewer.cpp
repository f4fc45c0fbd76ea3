/*
 * Shows one invoice at a time from the current settlement and lets the user step to the others,
 * print the one shown, credit it or search from it. The settlement's invoices are read into a list
 * once, at opening, so the caller must have made the right settlement current before that.
 * Stepping turns a direction into a position in the list, and showAt() then gets the details for
 * that position, hands them to the pages and records what is shown. The buttons work on that
 * record at the moment they are pressed.
 */
#include "invoices/screens/invoice_viewer.h"

#include "control/credit/crediting.h"
#include "control/reports/prints.h"
#include "frame/screens/buttons.h"
#include "invoices/screens/invoice_pages.h"
#include "invoices/screens/search_screen.h"

#include <QBoxLayout>

namespace tambu {
namespace {

class InvoiceViewer : public blmform {
public:
    InvoiceViewer(TAMBUApp& application, std::optional<int> lopenr, ViewerCaller caller)
        : blmform(application, "TAMB3010")
    {
        auto* personSearch = new blmcommandbutton("Søk etter person", [this] { tamb3200(goApp, m_shown.foedselsnr); });
        personSearch->setEnabled(caller != ViewerCaller::InvoiceSearch);
        auto* print = new blmcommandbutton("Skrive ut regning", [this] { tamb3100(goApp, m_shown.lopenr); });
        // The four step buttons sit in a widget of their own, so that one call can hide them
        // together while a line page is open.
        m_navigation->setLayout(
            inRow({blmbtnforste(*this), blmbtnforrige(*this), blmbtnneste(*this), blmbtnsiste(*this)}));
        m_navigation->layout()->setContentsMargins({});

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_pages);
        layout->addLayout(inRow({m_navigation, nullptr, m_cmdKredit, personSearch, print, blmbtnavslutt(*this)}));
        on(m_pages, &QTabWidget::currentChanged, [this] { m_navigation->setVisible(!m_pages->isOnLinePage()); });

        // Without a number the list stays empty, and blaknapper() then returns at once.
        if (lopenr)
            sokdata(*lopenr);
        else
            goApp.ui().message("Feil oppstart av skjermbilde. Ingen data å vise.", "Regning");
        // Needed where showAt() has not run: no number was given, or the settlement has no
        // invoices.
        viskreditknapp();
    }

    void blaknapper(Direction direction) override
    {
        if (m_invoices.empty())
            return;
        // Previous on the first invoice and Next on the last change nothing and stop here, while
        // First and Last show their invoice again even when it is already open.
        const std::size_t position = positionAfter(direction);
        if (position == m_position && (direction == Direction::Forrige || direction == Direction::Neste))
            return;
        showAt(position);
        setCaption(m_shown.lopenr);
    }

private:
    // The caption takes the number asked for, found or not. A number that is not in the list gives
    // the position just past the end, which showAt() shows as an empty invoice.
    void sokdata(int lopenr)
    {
        setCaption(lopenr);
        m_invoices = invoicesOf(goApp.db(), goApp.CurrOppgjoerId);
        if (!m_invoices.empty())
            showAt(std::ranges::find(m_invoices, lopenr, &Regning::lopenr) - m_invoices.begin());
    }

    // The list must not be empty, or size() - 1 would wrap round. With 5 invoices and a number
    // that was not found, the position is 5, and both Previous and Next lead to 4, the last one.
    std::size_t positionAfter(Direction direction) const
    {
        const std::size_t last = m_invoices.size() - 1;
        switch (direction) {
        case Direction::Forste:
            return 0;
        case Direction::Forrige:
            return m_position == 0 ? 0 : m_position - 1;
        case Direction::Neste:
            return std::min(m_position + 1, last);
        case Direction::Siste:
            break;
        }
        return last;
    }

    /// Past the last invoice an empty one is shown.
    void showAt(std::size_t position)
    {
        const Regning invoice = position < m_invoices.size() ? m_invoices[position] : Regning();
        m_pages->showInvoice(detailsOf(goApp.db(), invoice));
        m_position = position;
        m_shown = invoice;
        // Has to come after m_shown is set, since the button depends on it.
        viskreditknapp();
    }

    void setCaption(int lopenr)
    {
        setWindowTitle("Løpenr " + QString::number(lopenr) + " for leverandør : " + goApp.CurrLeverandoerNavn);
    }

    // Where crediting is possible, the button is hidden only for a credit note that is not itself
    // marked as credited.
    void viskreditknapp() { m_cmdKredit->setVisible(m_kreditMulig && (m_shown.kreditert || !m_shown.kreditnota)); }

    void credit()
    {
        const Question wanted = {{"Vil du opprette en kreditering (annulering) for",
                                  "denne regningen? Regningen vil i tilfelle bli", "lagt i et eget kreditoppgjør."},
                                 "Ja",
                                 "Nei"};
        // The first answer here is the one that cancels, the reverse of the question before, so a
        // true reply to this one stops the crediting.
        const Question regretted = {{"Hvis du fortsetter kan du senere ikke fjerne",
                                     "krediteringen, men du kan evt. ugyldiggjøre hele",
                                     "oppgjøret med kreditregningen. Vil du fortsette?"},
                                    "Avbryt",
                                    "Fortsett"};
        if (!goApp.ui().okspm(wanted) || goApp.ui().okspm(regretted))
            return;
        krediter(goApp, goApp.CurrOppgjoerId, m_shown.lopenr);
        // A credit note may be written and then rejected, so only the stored invoice tells whether it is credited.
        m_pages->showCreditState(findRegning(goApp.db(), m_shown.oppgjoerid, m_shown.lopenr).value_or(m_shown));
    }

    // Settled once when the window is built, and not asked again while the user steps.
    const bool m_kreditMulig = currentSettlementCanBeCredited(goApp);
    std::vector<Regning> m_invoices; ///< as they were when the viewer opened
    // Equals m_invoices.size() when the number asked for was not found.
    std::size_t m_position = 0;
    Regning m_shown;

    InvoicePages* m_pages = new InvoicePages;
    QWidget* m_navigation = new QWidget;
    blmcommandbutton* m_cmdKredit = new blmcommandbutton("Krediter", [this] { credit(); });
};

} // namespace

void tamb3010(TAMBUApp& goApp, std::optional<int> lopenr, ViewerCaller caller)
{
    InvoiceViewer(goApp, lopenr, caller).run();
}

} // namespace tambu
