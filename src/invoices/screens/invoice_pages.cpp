/*
 * Displays one invoice on nine tabs: the invoice with patient and doctor, the aid with its
 * articles, and seven pages for one line each. The boxes are built once, and showInvoice() refills
 * the same ones for each new invoice, so every page has to overwrite or clear what the previous
 * invoice left. Lines are handed out by position through lineAt(), which gives null past the last
 * one; a page without a line is emptied and its tab disabled. showCreditState() renews one box
 * alone. No pointer to the details is kept after a call.
 */
#include "invoices/screens/invoice_pages.h"

#include "control/rules/invoice_codes.h"
#include "control/rules/line_rules.h"
#include "platform/text.h"

#include <QBoxLayout>
#include <QTabBar>

namespace tambu {
namespace {

// Index of the first tab after the two fixed ones; it must change with the order of the addTab()
// calls in the constructor.
constexpr int firstLinePage = 2;
// Also the number of rows under "Vare" in AidPage, so both places show the same first seven lines.
constexpr int linePages = 7;

// The boxes' widths, in characters.
constexpr int shortValue = 12;
constexpr int longValue = 32;

// Adds a row to the form and returns its box, so that a member initialiser can do both at once.
blmtextbox* addText(QFormLayout* form, const QString& label, int characters = shortValue)
{
    return addField(form, label, blmtextbox::display({}, characters));
}

blmtextbox* addNumber(QFormLayout* form, const QString& label)
{
    return addField(form, label, blmtextbox::numberDisplay({}, shortValue));
}

blmtextbox* addUnlabelled(QFormLayout* form)
{
    blmtextbox* box = blmtextbox::display();
    form->addRow(box);
    return box;
}

/// For a text that may be longer than its box.
void setTextAndHint(blmtextbox* box, const QString& text)
{
    box->setText(text);
    box->setToolTip(plainToolTip(text));
}

// The palette stays with the box between invoices, so the colour is set both ways: the brush for
// window text, which is not altered here, brings the box back from red.
void setState(blmtextbox* box, const QString& text, bool inRed)
{
    QPalette colours = box->palette();
    colours.setBrush(QPalette::Text, inRed ? QBrush(Qt::red) : colours.windowText());
    box->setPalette(colours);
    box->setText(text);
}

// The pointer leads into invoice.lines, so it is good only while those details live unchanged;
// callers use it at once and keep none.
const NamedLine* lineAt(const InvoiceDetails& invoice, std::size_t index)
{
    return index < invoice.lines.size() ? &invoice.lines[index] : nullptr;
}

} // namespace

// The first tab. Each form is a member declared ahead of its boxes, because the boxes'
// initialisers add themselves to it as rows. Members are initialised in the order of declaration,
// so that order is also the order on screen, and moving a box moves its row. The constructor body
// then only has to frame the finished forms.
class InvoicePages::InvoicePage : public QWidget {
public:
    InvoicePage()
    {
        m_txKreditert->setObjectName("txKreditert");
        auto* layout = new QGridLayout(this);
        layout->addLayout(inRow({labelFor("Regnings nr :", m_regnid), m_regnid, nullptr, m_approval, m_txKreditert}), 0,
                          0, 1, 2);
        layout->addWidget(framed("Pasient", m_patient), 1, 0, 3, 1);
        layout->addWidget(framed("Lege", m_doctor), 1, 1);
        layout->addWidget(framed("Hoveddiagnose", m_diagnosis), 2, 1);
        layout->addWidget(framed("Beløp", m_sums), 3, 1);
        layout->setRowStretch(4, 1);
    }

    void visdataside1(const InvoiceDetails& details)
    {
        const Regning& invoice = details.regning;
        m_regnid->setText(invoice.regnid);
        // Red stands for not approved, hence the negated flag.
        setState(m_approval, invoice.godkjent ? "Godkjent" : "Ikke godkjent", !invoice.godkjent);
        showCreditState(invoice);
        // Each part is trimmed on its own, so padded names still join with a single blank.
        setTextAndHint(m_name, trimBlanks(invoice.fornavn) + u' ' + trimBlanks(invoice.etternavn));
        m_foedselsnr->setText(invoice.foedselsnr);
        m_alder->setText(QString::number(invoice.alder));
        m_kjoenn->setText(genderText(invoice.kjoenn));
        setTextAndHint(m_kommune, details.municipality);
        // Only 1 is shown as "Ja"; every other value leaves a blank.
        m_arbnorge->setText(invoice.arbnorge == 1 ? "Ja" : " ");
        setTextAndHint(m_konvpas, conventionText(invoice.konvpas));
        m_eosdok->setText(invoice.eosdok);
        m_legeid->setText(QString::number(invoice.legeid));
        setTextAndHint(m_rekvirertav, requisitionerText(invoice.rekvirertav));
        m_diagnose->setText(invoice.diagnose);
        setTextAndHint(m_aarsakbehov, causeOfNeedText(invoice.aarsakbehov));
        m_yrkesskade->setText(occupationalInjuryText(invoice.yrkesskade));
        m_sumegenbet->setText(invoice.sumegenbet.groupedText());
        m_sumrefusjon->setText(invoice.sumrefusjon.groupedText());
    }

    void showCreditState(const Regning& invoice) { setState(m_txKreditert, creditStateText(invoice), true); }

private:
    blmtextbox* m_regnid = blmtextbox::display({}, shortValue);
    blmtextbox* m_approval = blmtextbox::display({}, shortValue);
    blmtextbox* m_txKreditert = blmtextbox::display({}, shortValue);

    QFormLayout* m_patient = new QFormLayout;
    blmtextbox* m_name = addUnlabelled(m_patient);
    blmtextbox* m_foedselsnr = addText(m_patient, "Fødselsnr :");
    blmtextbox* m_alder = addText(m_patient, "Alder :");
    blmtextbox* m_kjoenn = addText(m_patient, "Kjønn :");
    blmtextbox* m_kommune = addText(m_patient, "Bostedskommune :", longValue);
    blmtextbox* m_arbnorge = addText(m_patient, "Arb. taker i Norge :");
    blmtextbox* m_konvpas = addText(m_patient, "Konvensjonspasient :", longValue);
    blmtextbox* m_eosdok = addText(m_patient, "Dok.EØS/Konv.land :");

    QFormLayout* m_doctor = new QFormLayout;
    blmtextbox* m_legeid = addText(m_doctor, "Lege ID nr :");
    blmtextbox* m_rekvirertav = addUnlabelled(m_doctor);

    QFormLayout* m_diagnosis = new QFormLayout;
    blmtextbox* m_diagnose = addUnlabelled(m_diagnosis);
    blmtextbox* m_aarsakbehov = addText(m_diagnosis, "Årsak til behov :", longValue);
    blmtextbox* m_yrkesskade = addText(m_diagnosis, "Yrkesskade :");

    QFormLayout* m_sums = new QFormLayout;
    blmtextbox* m_sumegenbet = addNumber(m_sums, "Sum egenbetaling :");
    blmtextbox* m_sumrefusjon = addNumber(m_sums, "Totalt refusjonsbeløp : ");
};

// The second tab, on the order, the decision and the articles. The article rows are made in a loop
// in the constructor, not as members of their own, and kept in m_articles so that visdataside2()
// can address them by line index.
class InvoicePages::AidPage : public QWidget {
public:
    AidPage()
    {
        auto* articles = new QFormLayout;
        // Labels count from 1 while m_articles counts from 0, so "Vare 3" shows lines[2].
        for (int number = 1; number <= linePages; ++number) {
            const ArticleRow row = {blmtextbox::numberDisplay({}, 6), blmtextbox::display()};
            articles->addRow(labelFor(QString("Vare %1:").arg(number), row.number), inRow({row.number, row.name}));
            m_articles.push_back(row);
        }
        auto* layout = new QGridLayout(this);
        layout->addWidget(framed("Bestilling", m_order), 0, 0);
        layout->addWidget(framed("Vedtak", m_decision), 0, 1);
        layout->addWidget(framed("Vare", articles), 1, 0, 1, 2);
        layout->setRowStretch(2, 1);
    }

    void visdataside2(const InvoiceDetails& details)
    {
        const Regning& invoice = details.regning;
        setTextAndHint(m_typesoknad, applicationTypeText(invoice.typesoknad));
        m_bestillingsdato->setText(dateText(invoice.bestillingsdato));
        m_leveringsdato->setText(dateText(invoice.leveringsdato));
        m_typearbeid->setText(workTypeText(invoice.typearbeid));
        m_konvelektronisk->setText(aidTypeText(invoice.konvelektronisk));
        m_opprtkdato->setText(dateText(invoice.opprtkdato));
        m_tkvedtaktknr->setText(invoice.tkvedtaktknr);
        m_tkvedtakdato->setText(dateText(invoice.tkvedtakdato));
        m_fullmaktvarighet->setText(QString::number(invoice.fullmaktvarighet));
        // Runs over the rows, not over the lines: with two lines, rows 3 to 7 are emptied, or else
        // they would still name the articles of the invoice before.
        for (std::size_t index = 0; index < m_articles.size(); ++index) {
            const NamedLine* named = lineAt(details, index);
            m_articles[index].number->setText(named ? QString::number(named->line.artikkelnr) : QString());
            m_articles[index].name->setText(named ? named->artnavn : QString());
        }
    }

private:
    struct ArticleRow {
        blmtextbox* number;
        blmtextbox* name;
    };

    QFormLayout* m_order = new QFormLayout;
    blmtextbox* m_typesoknad = addText(m_order, "Type søknad :", longValue);
    blmtextbox* m_bestillingsdato = addText(m_order, "Bestillingsdato:");
    blmtextbox* m_leveringsdato = addText(m_order, "Leveringsdato :");
    blmtextbox* m_typearbeid = addText(m_order, "Type arbeid :", longValue);
    blmtextbox* m_konvelektronisk = addText(m_order, "Type hj.middel :", longValue);

    QFormLayout* m_decision = new QFormLayout;
    blmtextbox* m_opprtkdato = addText(m_decision, "Opprinn.vedtak :");
    blmtextbox* m_tkvedtaktknr = addText(m_decision, "Kontornr. :");
    blmtextbox* m_tkvedtakdato = addText(m_decision, "Vedtakdato:");
    blmtextbox* m_fullmaktvarighet = addText(m_decision, "Fullmaktsvarighet :");

    std::vector<ArticleRow> m_articles;
};

class InvoicePages::LinePage : public QWidget {
public:
    // m_sumvarelin needs the number for its label, so it is set here, but it still takes its turn
    // by declaration: its row comes after "Fast stønadsbeløp", with m_article already made.
    explicit LinePage(int number)
        : m_sumvarelin(addNumber(m_article, QString("Sum refusjon for vare %1:").arg(number)))
    {
        auto* work = new QHBoxLayout;
        work->addLayout(m_costs);
        work->addLayout(m_hours);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(framed("Vare", m_article));
        layout->addWidget(framed("Arbeid og materialer", work));
        layout->addStretch();
    }

    /// Without a line the texts are empty and the amounts 0,00.
    void visdatavarelinje(const NamedLine* named)
    {
        // A default line stands in when there is none, so the amounts below need no test of their
        // own.
        const Varelinj line = named ? named->line : Varelinj();
        // Hides the numbers that the default line would give. The argument is worked out before
        // the call even without a line, so it may use line but must never go through named.
        const auto ifPresent = [named](const QString& text) { return named ? text : QString(); };
        m_artikkelnr->setText(ifPresent(QString::number(line.artikkelnr)));
        // Written out because named->artnavn can't be touched when named is null, which
        // ifPresent() would not prevent.
        setTextAndHint(m_artnavn, named ? named->artnavn : QString());
        m_iso9999->setText(ifPresent(QString::number(line.iso9999)));
        m_antall->setText(ifPresent(QString::number(line.antall)));
        setTextAndHint(m_egenbetalingtype, ifPresent(coPaymentTypeText(line.egenbetalingtype)));
        m_egenbetaling->setText(line.egenbetaling.groupedText());
        m_faststonadsbelop->setText(line.faststonadsbelop.groupedText());
        m_sumvarelin->setText(line.sumvarelin.groupedText());
        m_materialkost->setText(line.materialkost.groupedText());
        m_underleverandor->setText(line.underleverandor.groupedText());
        m_fastpris->setText(line.fastpris.groupedText());
        m_arbeidstimer1->setText(line.arbeidstimer1.groupedText());
        m_timepris1->setText(line.timepris1.groupedText());
        m_arbeidstimer2->setText(line.arbeidstimer2.groupedText());
        m_timepris2->setText(line.timepris2.groupedText());
        m_labourCost->setText(labourCost(line).groupedText());
    }

private:
    QFormLayout* m_article = new QFormLayout;
    blmtextbox* m_artikkelnr = addNumber(m_article, "Varenr :");
    blmtextbox* m_artnavn = addField(m_article, "Varenavn :", blmtextbox::display());
    blmtextbox* m_iso9999 = addNumber(m_article, "ISO9999 nr :");
    blmtextbox* m_antall = addNumber(m_article, "Antall:");
    blmtextbox* m_egenbetalingtype = addText(m_article, "Egenbetalingtype :", longValue);
    blmtextbox* m_egenbetaling = addNumber(m_article, "Egenbetaling");
    blmtextbox* m_faststonadsbelop = addNumber(m_article, "Fast stønadsbeløp :");
    blmtextbox* m_sumvarelin;

    QFormLayout* m_costs = new QFormLayout;
    blmtextbox* m_materialkost = addNumber(m_costs, "Materialkostnader :");
    blmtextbox* m_underleverandor = addNumber(m_costs, "Underlevr. fakturabeløp :");
    blmtextbox* m_fastpris = addNumber(m_costs, "Fastpris");

    QFormLayout* m_hours = new QFormLayout;
    blmtextbox* m_arbeidstimer1 = addNumber(m_hours, "Totalt arb. timer 1 :");
    blmtextbox* m_timepris1 = addNumber(m_hours, "Timepris 1 :");
    blmtextbox* m_arbeidstimer2 = addNumber(m_hours, "Totalt arb. timer 2 :");
    blmtextbox* m_timepris2 = addNumber(m_hours, "Timepris 2 :");
    blmtextbox* m_labourCost = addNumber(m_hours, "Sum arbeidskostnader:");
};

// The calls to addTab() fix the tab numbers, which showInvoice() and isOnLinePage() rely on: the
// two fixed pages are 0 and 1, and the lines follow.
InvoicePages::InvoicePages()
    : m_invoicePage(new InvoicePage)
    , m_aidPage(new AidPage)
{
    addTab(m_invoicePage, "Regning");
    addTab(m_aidPage, "Hjelpemiddeldetaljer");
    for (int number = 1; number <= linePages; ++number) {
        m_linePages.push_back(new LinePage(number));
        addTab(m_linePages.back(), QString("Vare %1").arg(number));
    }
    // Every tab is measured in bold, so that the chosen one has room for it.
    tabBar()->setStyleSheet("QTabBar { font-weight: bold } QTabBar::tab:!selected { font-weight: normal }");
    setUsesScrollButtons(false);
}

void InvoicePages::showInvoice(const InvoiceDetails& invoice)
{
    // Replaces the caption "Regning", which shows only until the first invoice.
    setTabText(0, "Rekvisisjonsnr " + QString::number(invoice.regning.rekvisisjonsnr));
    m_invoicePage->visdataside1(invoice);
    m_aidPage->visdataside2(invoice);
    for (std::size_t index = 0; index < m_linePages.size(); ++index) {
        const NamedLine* line = lineAt(invoice, index);
        m_linePages[index]->visdatavarelinje(line);
        // The tab is looked up by its page, so this holds wherever the line tabs stand. A disabled
        // tab stays visible but can't be picked by the user.
        setTabEnabled(indexOf(m_linePages[index]), line != nullptr);
    }
}

void InvoicePages::showCreditState(const Regning& invoice)
{
    m_invoicePage->showCreditState(invoice);
}

bool InvoicePages::isOnLinePage() const
{
    // "Vare 1" is tab 2 and "Vare 7" is tab 8, the last one, so no upper bound is needed.
    return currentIndex() >= firstLinePage;
}

} // namespace tambu
