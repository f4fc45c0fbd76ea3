/*
 * Builds the form in which a user states what invoices to look for, and turns its contents into
 * SearchCriteria. The constructor fills the department and settlement lists and then lays out
 * three framed groups, whose boxes already exist as members. The settlement list follows the
 * department: a new choice there refills it. firstFault() and criteria() read the boxes at the
 * time of the call, and both take dates through typedDate(), so they agree on what was typed.
 * criteria() checks nothing itself, so firstFault() must be asked first.
 */
#include "invoices/screens/criteria_panel.h"

#include "control/rules/invoice_codes.h"
#include "frame/app.h"

#include <QBoxLayout>

namespace tambu {
namespace {

// "Alle" comes first, so each code sits one place later among the options than in its table;
// chosenCode() counts on this.
blmoptiongroup* optionsFor(std::span<const Code> codes)
{
    QStringList captions = {"Alle"};
    for (const Code& code : codes)
        captions << code.text;
    return new blmoptiongroup(captions);
}

/// Empty for "Alle".
QString chosenCode(const blmoptiongroup& options, std::span<const Code> codes)
{
    // Options count from 1 and "Alle" is 1, so option 2 is codes[0] and option 4 is codes[2]. The
    // span must be the one given to optionsFor().
    return options.value() > 1 ? codes[options.value() - 2].code : QString();
}

QVBoxLayout* optionColumn(const QString& label, blmoptiongroup* options)
{
    options->layout()->setSpacing(1);
    auto* column = new QVBoxLayout;
    column->addWidget(labelFor(label, options));
    column->addWidget(options);
    column->addStretch();
    return column;
}

TypedDate typedDate(const DateBox& box)
{
    // Dots and spaces alone count as blank. Anything else keeps its text even if it makes no date,
    // and by that pair of a text and an invalid date firstFault() knows a wrong entry from an open
    // end.
    const bool isBlank = box.text().remove(u'.').remove(u' ').isEmpty();
    return isBlank ? TypedDate() : TypedDate{box.trimmedText(), box.date()};
}

} // namespace

void CriteriaPanel::DateBoxes::addTo(QFormLayout* form, const QString& label) const
{
    // The form of a date is told once, by the label that invoiceFields() puts under the three
    // ranges.
    from->setPlaceholderText({});
    to->setPlaceholderText({});
    QHBoxLayout* row = inRow({labelFor("Fra", from), from, labelFor("Til", to), to});
    // The spacing is taken from the form as it is now, so the form's own must be set before this
    // call, as invoiceFields() does.
    row->setSpacing(form->horizontalSpacing());
    form->addRow(labelFor(label, from), row);
}

DateRange CriteriaPanel::DateBoxes::range() const
{
    return {typedDate(*from), typedDate(*to)};
}

CriteriaPanel::CriteriaPanel(TAMBUApp& goApp)
    : m_cboApotek(new DepartmentBox(goApp.db()))
    , m_opgTypeArbeid(optionsFor(workTypes))
    , m_opgTypeSoknad(optionsFor(applicationTypes))
    , m_opgAarsakBehov(optionsFor(causesOfNeed))
{
    const DepartmentKey current = {goApp.CurrOrgNummer, goApp.CurrAvdelingsNr};
    m_cboApotek->setDepartment(current);
    // Runs later, when the user picks a department, so it reads the department afresh and keeps a
    // reference to goApp, which must outlive this panel.
    m_cboApotek->onChoice = [this, &goApp] {
        m_cboOppgjoer->FyllCombo(settlementChoices(goApp.db(), m_cboApotek->department()));
    };
    m_cboOppgjoer->FyllCombo(settlementChoices(goApp.db(), current));
    // The list has to be filled before the current settlement can be picked in it.
    m_cboOppgjoer->setCurrentText(goApp.CurrOppgjoerNr);

    for (QWidget* list : std::initializer_list<QWidget*>{m_cboApotek, m_cboOppgjoer})
        list->setToolTip("Velg en fra listen før du søker");
    m_txFoedselsnr->setToolTip("Det søkes på fødselsnr som begynner på det du oppgir om ikke alle 11 siffer oppgis");
    for (blmtextbox* box : {m_txEtternavn, m_txFornavn, m_txEgenbetalingType})
        box->setUpperCase();
    // These take a text of any length, so that a wrong one is refused or finds nothing, instead of being cut.
    for (blmtextbox* box : {m_txFom, m_txTom, m_txEgenbetalingType, m_txIso9999, m_txArtikkelnr})
        box->setFixedWidth(fontMetrics().horizontalAdvance("00000000"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins({});
    layout->addLayout(inRow({blmlabel::bold("Søk på :"), nullptr,
                             new blmlabel("OBS: det er bare regninger der alle kriteriene er oppfylt som vises.")}),
                      0, 0, 1, 2);
    layout->addWidget(framed("Oppgjør", settlementFields()), 1, 0);
    layout->addWidget(framed("Regning", invoiceFields()), 2, 0, 1, 2);
    layout->addWidget(framed("Varelinje", lineFields()), 1, 1);
    layout->setColumnStretch(0, 1);
}

QLayout* CriteriaPanel::settlementFields()
{
    auto* form = new QFormLayout;
    form->addRow(labelFor("Ortopedisk verksted :", m_cboApotek),
                 inRow({m_cboApotek, labelFor("Oppgjør", m_cboOppgjoer), m_cboOppgjoer, nullptr}));
    form->addRow(labelFor("Oppgjørsperiode:", m_txFom),
                 inRow({labelFor("fom:", m_txFom), m_txFom, labelFor("tom:", m_txTom), m_txTom,
                        new blmlabel("(ååååmm, f.eks 200401)"), nullptr}));
    m_cboApotek->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cboApotek->setMinimumContentsLength(34);
    m_cboOppgjoer->setMinimumContentsLength(9);
    return form;
}

QLayout* CriteriaPanel::invoiceFields()
{
    auto* boxes = new QFormLayout;
    boxes->setVerticalSpacing(3);
    boxes->setHorizontalSpacing(fontMetrics().averageCharWidth());
    addField(boxes, "Pas. fødselsnr:", m_txFoedselsnr);
    addField(boxes, "Pas. etternavn :", m_txEtternavn);
    addField(boxes, "Fornavn:", m_txFornavn);
    addField(boxes, "Legens ID:", m_txLegeId);
    m_txLeveringsdato.addTo(boxes, "Leveringsdato:");
    m_txOpprTKDato.addTo(boxes, "Opprinnelig vedtak:");
    m_txTKVedtakDato.addTo(boxes, "Vedtaksdato:");
    boxes->addRow(QString(), new blmlabel("(dd.mm.åååå)"));

    QVBoxLayout* work = optionColumn("Type arbeid:", m_opgTypeArbeid);
    // optionColumn() ended the column with a stretch, so the check boxes land at the bottom, away
    // from the options.
    work->addWidget(m_chkYrkesskade);
    work->addWidget(m_chkBareGodkjente);
    QVBoxLayout* application = optionColumn("Type søknad:", m_opgTypeSoknad);

    auto* columns = new QHBoxLayout;
    columns->addLayout(boxes);
    for (QVBoxLayout* column : {work, application, optionColumn("Årsak til behov:", m_opgAarsakBehov)}) {
        column->setSpacing(1);
        columns->addSpacing(fontMetrics().averageCharWidth());
        columns->addLayout(column, 1);
    }
    return columns;
}

QLayout* CriteriaPanel::lineFields()
{
    auto* form = new QFormLayout;
    addField(form, "Egenbetaling:", m_txEgenbetalingType);
    form->addRow(labelFor("ISO 9999:", m_txIso9999),
                 inRow({m_txIso9999, labelFor("Artikkelnr:", m_txArtikkelnr), m_txArtikkelnr}));
    return form;
}

void CriteriaPanel::askForPatient(const QString& foedselsnr)
{
    // With no settlement to choose from, criteria() asks for none, which widens the search to the
    // whole department. The list stays empty until a department is chosen again.
    m_cboOppgjoer->FyllCombo({});
    m_txFoedselsnr->setText(foedselsnr);
}

std::optional<CriteriaPanel::Fault> CriteriaPanel::firstFault() const
{
    const std::pair<blmtextbox*, const char*> periods[] = {
        {m_txFom, "Ugyldig verdi for oppgjørsperiode f.o.m (ååååmm): "},
        {m_txTom, "Ugyldig verdi for oppgjørsperiode t.o.m (ååååmm): "},
    };
    for (const auto& [box, message] : periods) {
        // An empty period is allowed, and only the length is looked at: 200401 passes, 2004 is
        // reported.
        if (const QString text = box->trimmedText(); !text.isEmpty() && text.size() != 6)
            return Fault{message + text, box};
    }

    const std::pair<DateBox*, const char*> dates[] = {
        {m_txLeveringsdato.from, "Ugyldig verdi for leveringsdato Fra: "},
        {m_txLeveringsdato.to, "Ugyldig verdi for leveringsdato Til: "},
        {m_txOpprTKDato.from, "Ugyldig verdi for opprinnelige vedtaksdato fra: "},
        {m_txOpprTKDato.to, "Ugyldig verdi for opprinnelige vedtaksdato til: "},
        {m_txTKVedtakDato.from, "Ugyldig verdi for vedtaksdato Fra: "},
        {m_txTKVedtakDato.to, "Ugyldig verdi for vedtaksdato Til: "},
    };
    for (const auto& [box, message] : dates) {
        // The order of the table decides which fault is told first; an empty box passes as an open
        // end.
        if (const TypedDate typed = typedDate(*box); !typed.text.isEmpty() && !typed.date.isValid())
            return Fault{message + typed.text, box};
    }
    return std::nullopt;
}

SearchCriteria CriteriaPanel::criteria() const
{
    // Designated initialisers must follow the order of the members in SearchCriteria, so a new
    // criterion goes in at the same place in both.
    return {
        .department = m_cboApotek->department(),
        .oppgjoernr = m_cboOppgjoer->chosenText(),
        .periodFrom = m_txFom->trimmedText(),
        .periodTo = m_txTom->trimmedText(),
        .foedselsnr = m_txFoedselsnr->trimmedText(),
        .etternavn = m_txEtternavn->trimmedText(),
        .fornavn = m_txFornavn->trimmedText(),
        .legeid = m_txLegeId->trimmedText(),
        .leveringsdato = m_txLeveringsdato.range(),
        .opprtkdato = m_txOpprTKDato.range(),
        .tkvedtakdato = m_txTKVedtakDato.range(),
        .typearbeid = chosenCode(*m_opgTypeArbeid, workTypes),
        .typesoknad = chosenCode(*m_opgTypeSoknad, applicationTypes),
        .aarsakbehov = chosenCode(*m_opgAarsakBehov, causesOfNeed),
        .yrkesskade = m_chkYrkesskade->isChecked(),
        .onlyApproved = m_chkBareGodkjente->isChecked(),
        .egenbetalingtype = m_txEgenbetalingType->trimmedText(),
        .iso9999 = m_txIso9999->trimmedText(),
        .artikkelnr = m_txArtikkelnr->trimmedText(),
    };
}

} // namespace tambu
