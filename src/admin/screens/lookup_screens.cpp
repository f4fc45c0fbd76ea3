/*
 * Searches four registers and shows the hits in a sortable grid, all on one common base form. The
 * base owns the course of a search: sokdata gets the rows from find, fills the grid, sorts it and
 * shows the count. A derived class brings its columns and search controls, overrides the hooks it
 * needs, and calls arrange from its constructor to put everything on the form. Offices and
 * municipalities share one class, told apart by a constant description.
 */
#include "admin/screens/lookup_screens.h"

#include "admin/lookups.h"
#include "frame/screens/blmgrid.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "platform/text.h"

#include <QBoxLayout>
#include <QEvent>

namespace tambu {
namespace {

/// What the four lookups share: search controls and "Søk" over a grid whose first two columns sort, and the count.
template <class Row>
class Lookup : public blmform {
protected:
    // The handlers set here call virtual functions, which works because they run on a click, when
    // the derived object is complete.
    Lookup(TAMBUApp& application, const QString& objectName, const QString& title,
           std::vector<typename ListGrid<Row>::Column> columns)
        : blmform(application, objectName, title)
        , m_grid(new ListGrid<Row>(std::move(columns)))
        , m_search(defaultButton("Søk", [this] { sokdata(columnToSortBy()); }))
        , m_count(new blmlabel)
        , m_footer(inRow({m_count, nullptr, blmbtnavslutt(*this)}))
    {
        m_grid->setVisibleRows(15);
        // A heading click searches anew instead of sorting the rows shown, so it goes by what the
        // boxes hold now. The focus moves first, so that a search set off by leaving a box comes
        // before this one and does not undo its sorting.
        m_grid->onHeadingClick = [this](int column) {
            m_search->setFocus();
            sokdata(column);
        };
    }

    // Left to the derived constructors, since their search boxes do not exist yet while the base
    // is being constructed.
    void arrange(QBoxLayout* searchControls)
    {
        searchControls->addWidget(m_search, 0, Qt::AlignBottom);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(searchControls);
        layout->addWidget(m_grid);
        layout->addLayout(m_footer);
    }

    // When find gives nothing, the earlier rows and their count stay on the screen. The rows are
    // moved into the grid, so the count has to come from DataTilGrid and not from the emptied
    // vector.
    void sokdata(int column)
    {
        if (auto rows = find()) {
            const int count = m_grid->DataTilGrid(std::move(*rows));
            m_grid->sortRows(order({column, m_grid->isDescending(column)}));
            showCount(count);
        }
    }

    /// Nothing when there is nothing to search for; the user has then been told.
    virtual std::optional<std::vector<Row>> find() = 0;
    virtual void showCount(int count) = 0;
    virtual int columnToSortBy() const { return 0; }
    // Override to add keys that settle the order of rows equal in the chosen column.
    virtual std::vector<SortKey> order(SortKey key) const { return {key}; }

    ListGrid<Row>* m_grid;
    blmcommandbutton* m_search;
    // Must stay declared above m_footer: members are initialized in this order, and the footer
    // takes the label into its row.
    blmlabel* m_count;
    QHBoxLayout* m_footer;
};

// Searches when the code box is left, besides the button and the headings. The buttons for first
// and last are put in the footer hidden, and appear when a result is longer than the visible part
// of the grid.
class DiagnosisLookup : public Lookup<Icd10> {
public:
    explicit DiagnosisLookup(TAMBUApp& application)
        : Lookup(application, "TAMB6000", "Oppslag på ICD10-Koder",
                 {
                     {{"ICD10 kode *", 8}, [](const Icd10& row) { return row.icd10; }},
                     {{"Beskrivelse *", 70, true}, [](const Icd10& row) { return row.tekst; }},
                     {{.caption = "Gyldig fra", .blue = true}, [](const Icd10& row) { return row.gyldigfra; }},
                     {{.caption = "Gyldig til", .blue = true}, [](const Icd10& row) { return row.gyldigtil; }},
                 })
    {
        m_code->setToolTip("Gjør utvalg i ICD10 databsen, eller velg alle med  '*'  .");
        // An empty box is passed over quietly, as find would otherwise put up its message whenever
        // the user just moved through the box.
        m_code->onLeave = [this] {
            if (!m_code->trimmedText().isEmpty())
                sokdata(0);
        };
        m_search->setToolTip("Søk i ICD10 databasen");
        // Both go in at position 2, so the one inserted last stands in front: m_first, then
        // m_last, then the closing button.
        for (QWidget* button : {m_last, m_first}) {
            m_footer->insertWidget(2, button);
            button->hide();
        }
        arrange(inRow({labelFor("ICD10-Kode :", m_code), m_code, nullptr}));
    }

private:
    // Index into the column list given to the constructor; it must follow if the columns are
    // rearranged.
    static constexpr int gyldigfraColumn = 2;

    std::optional<std::vector<Icd10>> find() override
    {
        if (!m_code->trimmedText().isEmpty())
            return findDiagnoses(goApp.db(), m_code->trimmedText());
        goApp.ui().messageBox({"Ikke noe søkebegrep oppgitt", "Feil i input", MessageBox::Buttons::OkCancel});
        return std::nullopt;
    }

    void showCount(int count) override
    {
        m_count->setText("Antall funnet : " + QString::number(count));
        // Matches the 15 visible rows set in the base: 15 hits fit without scrolling, 16 do not.
        if (count > 15) {
            m_first->show();
            m_last->show();
        }
    }

    // Rows with the same code or text are put in order of their start date. That second key keeps
    // its default direction, also when the clicked column is sorted descending.
    std::vector<SortKey> order(SortKey key) const override { return {key, {gyldigfraColumn}}; }

    blmtextbox* m_code = new blmtextbox;
    QWidget* m_first = blmbtnforste(*this);
    QWidget* m_last = blmbtnsiste(*this);
};

// All that tells one such lookup from another, the search function included, so a further register
// of numbers and names needs just another constant.
struct NameOrNumberDescription {
    const char* objectName;
    const char* title;
    const char* numberLabel;
    const char* numberHeading;
    const char* nameHeading;
    const char* toolTip;
    std::vector<NumberAndName> (*find)(Store&, SearchBy, const QString&);
};

// Searches by name or by number, never by both: m_kind points out the box that counts, and the
// sorting follows it.
class NameOrNumberLookup : public Lookup<NumberAndName> {
public:
    NameOrNumberLookup(TAMBUApp& application, const NameOrNumberDescription& description)
        : Lookup(application, description.objectName, description.title,
                 {
                     {{description.numberHeading, 6}, [](const NumberAndName& row) { return row.number; }},
                     {{description.nameHeading, 40, true}, [](const NumberAndName& row) { return row.name; }},
                 })
        , m_description(description)
    {
        // The new choice is already in force here, so the box emptied is the one that no longer
        // counts.
        m_kind->onClick = [this] {
            (byName() ? m_number : m_name)->clear();
            chosenBox()->setFocus();
        };
        m_grid->setToolTip(description.toolTip);
        // Fills both boxes from the row, but a search afterwards still reads just the chosen one.
        m_grid->onClick = [this](int row, int) {
            m_number->setText(m_grid->row(row).number);
            m_name->setText(m_grid->row(row).name);
        };

        auto* boxes = new QFormLayout;
        addField(boxes, "Navn", m_name);
        addField(boxes, description.numberLabel, m_number);
        QHBoxLayout* controls = inRow({m_kind});
        controls->addLayout(boxes, 1);
        arrange(controls);
        m_name->setFocus();
    }

private:
    // The options are numbered from 1, so 1 is "Søk på navn".
    bool byName() const { return m_kind->value() == 1; }
    blmtextbox* chosenBox() const { return byName() ? m_name : m_number; }
    // Sorts by what was searched for: the name is column 1, the number column 0.
    int columnToSortBy() const override { return byName() ? 1 : 0; }
    void showCount(int count) override { m_count->setText("Antall funnet : " + rightAligned(count, 10)); }

    std::optional<std::vector<NumberAndName>> find() override
    {
        // The text is trimmed first, so blanks alone count as no search term.
        if (const QString text = chosenBox()->trimmedText(); !text.isEmpty())
            return m_description.find(goApp.db(), byName() ? SearchBy::Name : SearchBy::Number, text);
        goApp.ui().message("Du må oppgi et søkebegrep");
        return std::nullopt;
    }

    NameOrNumberDescription m_description;
    blmoptiongroup* m_kind = new blmoptiongroup({"Søk på navn", "Søk på nummer"});
    blmtextbox* m_name = new blmtextbox(30);
    blmtextbox* m_number = new blmtextbox(4);
};

// Differs from the other lookups in that empty boxes are no refusal: find passes them on and the
// search is made. It therefore lists products as soon as it opens, and again when the choice of
// validity changes.
class ProductLookup : public Lookup<Produkt> {
public:
    explicit ProductLookup(TAMBUApp& application)
        : Lookup(application, "KIRU6400", "Oversikt over produktregisteret",
                 {
                     {{"Varenr. *", 7}, [](const Produkt& row) { return std::int64_t{row.artikkelnr}; }},
                     {{"Varenavn *", 55, true}, [](const Produkt& row) { return row.artnavn; }},
                     {{"ISO9999", 7}, [](const Produkt& row) { return std::int64_t{row.iso9999}; }},
                     {{"Pris"}, [](const Produkt& row) { return row.pris; }},
                     {{"Gyldig fra"}, [](const Produkt& row) { return row.gyldigfra; }},
                     {{"Gyldig til"}, [](const Produkt& row) { return row.gyldigtil; }},
                     {{"Bokfør.konto"}, [](const Produkt& row) { return row.bokfkonto; }},
                 })
    {
        m_number->setMaximumWidth(fontMetrics().averageCharWidth() * 14);
        m_number->installEventFilter(this);
        m_name->installEventFilter(this);
        m_validity->onClick = [this] { sokdata(0); };
        arrange(inRow({labelFor("Varenr / Varenavn", m_number), m_number, m_name, m_validity}));
        // Has to come last, when the grid is in place. It also could not be moved to the base
        // constructor, where find is still pure virtual.
        sokdata(0);
    }

private:
    // A key in one box empties the other, so that it is plain which of them the search goes by.
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // The filter sees the key before the box does, so the other box is already empty when the
        // character is entered.
        if (event->type() == QEvent::KeyPress && (receiver == m_number || receiver == m_name))
            (receiver == m_number ? m_name : m_number)->clear();
        // Passes the event on, without which the typed key could be lost to the box.
        return Lookup::eventFilter(receiver, event);
    }

    std::optional<std::vector<Produkt>> find() override
    {
        // Option 2 limits the search to products valid today; option 1 gives a null date, which
        // sets no such limit.
        const QDate validOn = m_validity->value() == 2 ? goApp.today() : QDate();
        return findProducts(goApp.db(), {m_number->trimmedText(), m_name->trimmedText(), validOn});
    }

    void showCount(int count) override { m_count->setText("Antall funnet :" + QString::number(count)); }

    blmtextbox* m_number = new blmtextbox;
    blmtextbox* m_name = new blmtextbox;
    blmoptiongroup* m_validity =
        new blmoptiongroup({"Vis alle produkt", "Vis bare produkt gyldig pr dato"}, Qt::Horizontal);
};

constexpr NameOrNumberDescription offices = {
    .objectName = "KIRU6250",
    .title = "Oppslag / Vedlikehold HUX lokalt",
    .numberLabel = "Ktr nr:",
    .numberHeading = "HUX lokalt nr *",
    .nameHeading = "HUX lokalt navn *",
    .toolTip = "Klikk på linjen for å velge den.",
    .find = findOffices,
};

constexpr NameOrNumberDescription municipalities = {
    .objectName = "TAMB6300",
    .title = "Oppslag / Vedlikehold kommuner",
    .numberLabel = "Komm.nr",
    .numberHeading = "Kommunenr *",
    .nameHeading = "Kommunenavn *",
    .toolTip = "Klikk på linjen for å velge den",
    .find = findMunicipalities,
};

} // namespace

void tamb6000(TAMBUApp& goApp)
{
    DiagnosisLookup(goApp).run();
}

void tamb6250(TAMBUApp& goApp)
{
    NameOrNumberLookup(goApp, offices).run();
}

void tamb6300(TAMBUApp& goApp)
{
    NameOrNumberLookup(goApp, municipalities).run();
}

void tamb6400(TAMBUApp& goApp)
{
    ProductLookup(goApp).run();
}

} // namespace tambu
