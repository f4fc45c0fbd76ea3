/*
 * Builds the approval sheet and gives back a function that fills it from a settlement, or blanks
 * it when there is none. While the controls are made, each one's display rule is stored in
 * m_fields, and show() runs those rules one after another. Clicks go out through ApprovalActions
 * and change nothing in the sheet's own data; the owner is expected to record them and call the
 * function again. The sheet lives as long as some copy of that function does.
 */
#include "exchange/screens/approval_sheet.h"

#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "platform/text.h"

#include <QBoxLayout>
#include <QGridLayout>

namespace tambu {
namespace {

using Shown = SettlementToApprove;
using TextOf = std::function<QString(const Oppgjoer&)>;

constexpr int amountWidth = 12;
constexpr int identWidth = 10;
constexpr int dateWidth = 10;

QString labelOf(const Country& country)
{
    return country.code == "FL" ? "Liectenstein" : country.name;
}

/// A country's amount in one of the two parts; blank when the settlement has the country in the other.
TextOf amountIn(Part part, std::size_t country)
{
    // True when both sides agree, whichever part is asked for. For a country that this settlement
    // has in part 2, a field in part 1 compares true with false and stays blank, while the field
    // in part 2 shows the sum.
    return [=](const Oppgjoer& row) {
        return countries[country].isInPartTwo(row.irladel1) == (part == Part::Two) ? row.sum[country].text() : "";
    };
}

// Each pair takes two columns of the grid, the label at `column` and the field next to it, and
// `span` widens the field alone. A field at column 0 with a span of 5 thus fills columns 1 to 5,
// and the next label goes in column 6.
void addLabelled(QGridLayout* grid, int row, int column, const QString& label, QWidget* field, int span = 1)
{
    blmlabel* caption = labelFor(label, field);
    // Keeps a label from being read with the field to its left.
    if (column > 0)
        caption->setIndent(caption->fontMetrics().height());
    grid->addWidget(caption, row, column);
    grid->addWidget(field, row, column + 1, 1, span);
}

/// A tick box that only shows a state, with a caption that is not greyed out.
blmcheckbox* stateBox(const QString& caption)
{
    auto* box = new blmcheckbox(caption);
    QPalette colours = box->palette();
    // Without a colour group the setting covers all of them, so the disabled box gets the text
    // colour of an active one.
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Active, QPalette::WindowText));
    box->setPalette(colours);
    box->setEnabled(false);
    return box;
}

QGridLayout* denseGrid()
{
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    return grid;
}

/// Makes each control together with the rule for what it shows.
class ApprovalSheet {
public:
    ApprovalSheet(QBoxLayout* layout, ApprovalActions actions)
        : m_actions(std::move(actions))
    {
        auto* left = new QVBoxLayout;
        left->addWidget(framed("Del 1 + del 2", bookingAmounts()));
        left->addWidget(framed("Del 1", partOne()), 1);
        auto* parts = new QHBoxLayout;
        parts->addLayout(left);
        parts->addWidget(framed("Del 2", partTwo()));
        layout->addLayout(head());
        layout->addLayout(parts);
    }

    void show(const std::optional<Shown>& settlement)
    {
        // Set before the rules run, because filled() reads it to tell a missing settlement from
        // one with default values.
        m_hasSettlement = settlement.has_value();
        const Shown shown = settlement.value_or(Shown());
        for (const auto& fill : m_fields)
            fill(shown);
    }

private:
    // Stores the rule and hands the control back, so that it can be made and placed in one
    // expression. The control shows nothing of a settlement until show() is called. The rule keeps
    // the bare pointer, so the control must still exist at each later call.
    template <class Control, class Show>
    Control* showing(Control* control, Show show)
    {
        m_fields.emplace_back([=](const Shown& shown) { show(*control, shown); });
        return control;
    }

    // Blanks the box when there is no settlement. Otherwise the default values would appear as if
    // they were stored ones, and the fixed "1" for the number of settlements would stand on an
    // empty sheet.
    blmtextbox* filled(blmtextbox* box, TextOf textOf)
    {
        return showing(box, [this, textOf = std::move(textOf)](blmtextbox& field, const Shown& shown) {
            field.setText(m_hasSettlement ? textOf(shown.oppgjoer) : QString());
        });
    }

    blmtextbox* text(int width, TextOf textOf) { return filled(blmtextbox::display({}, width), std::move(textOf)); }
    blmtextbox* number(TextOf textOf) { return filled(blmtextbox::numberDisplay({}, amountWidth), std::move(textOf)); }

    blmtextbox* text(int width, QString Oppgjoer::*field)
    {
        // The lambda selects the overload that takes a TextOf, so this does not call itself.
        return text(width, [field](const Oppgjoer& row) { return row.*field; });
    }

    blmtextbox* date(QDate Oppgjoer::*field)
    {
        return text(dateWidth, [field](const Oppgjoer& row) { return dateText(row.*field); });
    }

    blmtextbox* amount(Amount Oppgjoer::*field)
    {
        return number([field](const Oppgjoer& row) { return (row.*field).text(); });
    }

    // These texts belong to SettlementToApprove and not to its Oppgjoer, so they cannot go through
    // filled(). The tool tip repeats the text, for a name that is longer than its box.
    blmtextbox* name(QString Shown::*field)
    {
        return showing(blmtextbox::display(), [field](blmtextbox& box, const Shown& shown) {
            box.setText(shown.*field);
            box.setToolTip(plainToolTip(shown.*field));
        });
    }

    // The grid has twelve columns, set by the six pairs of label and field in the second row. The
    // two names above fill the same width, each with one column of label and five of field.
    QLayout* head()
    {
        QGridLayout* grid = denseGrid();
        addLabelled(grid, 0, 0, "Ortopedisk verksted :", name(&Shown::workshop), 5);
        addLabelled(grid, 0, 6, "HUX Midrakont.:", name(&Shown::office), 5);
        addLabelled(grid, 1, 0, "Oppgj. nr.:", text(identWidth, &Oppgjoer::oppgjoernr));
        addLabelled(grid, 1, 2, "Sendt dato:", date(&Oppgjoer::senddato));
        addLabelled(grid, 1, 4, "Fra regn. nr.:", text(identWidth, &Oppgjoer::regnfra));
        addLabelled(grid, 1, 6, "Til regn. nr.:", text(identWidth, &Oppgjoer::regntil));
        addLabelled(grid, 1, 8,
                    "Antall oppgj.:", filled(blmtextbox::numberDisplay({}, 2), [](const Oppgjoer&) { return "1"; }));
        addLabelled(grid, 1, 10, "Antall regn.:", filled(blmtextbox::numberDisplay({}, 6), [](const Oppgjoer& row) {
                        return QString::number(row.antallregn);
                    }));
        addLabelled(grid, 2, 0, "Oppgjør innlest :", text(identWidth, &Oppgjoer::logsignatur));
        grid->addWidget(date(&Oppgjoer::logdato), 2, 2);
        grid->addWidget(invalidBox(), 2, 4);
        grid->addWidget(date(&Oppgjoer::ugyldigdato), 2, 5);
        grid->addWidget(
            showing(blmlabel::wrapped({}),
                    [](blmlabel& label, const Shown& shown) { label.setText(shown.oppgjoer.ugyldigkommentar); }),
            2, 6, 1, 6);
        return grid;
    }

    QWidget* invalidBox()
    {
        return showing(stateBox("Ugyldiggjort"), [](blmcheckbox& box, const Shown& shown) {
            box.setChecked(shown.oppgjoer.ugyldig);
            // The box is used again for the next settlement, so the ordinary colour has to be set
            // back when that one is valid. As in stateBox(), the colour is set for all groups,
            // since the box is disabled.
            QPalette colours = box.palette();
            colours.setColor(QPalette::WindowText,
                             shown.oppgjoer.ugyldig ? Qt::red : QPalette().color(QPalette::WindowText));
            box.setPalette(colours);
        });
    }

    QLayout* bookingAmounts()
    {
        QGridLayout* grid = denseGrid();
        grid->addWidget(blmlabel::bold("Fakturabeløp :"), 0, 0, 1, 4);
        const auto add = [&](int row, int column, const QString& label, QStringView code) {
            // Looked up once, while the sheet is built, and then kept in the rule. A code that is
            // not among bookingCodes throws here, before the screen is shown.
            const std::size_t index = indexOfCode(bookingCodes, code).value();
            addLabelled(grid, row, column, label,
                        number([index](const Oppgjoer& settlement) { return settlement.faktura[index].text(); }));
        };
        add(1, 0, "Ortop. fottøy :", u"OF");
        add(2, 0, "Ortop. proteser :", u"OP");
        add(1, 2, "Ortop. fotseng :", u"OS");
        add(2, 2, "Ortoser :", u"SK");
        return grid;
    }

    QLayout* partOne()
    {
        QGridLayout* grid = denseGrid();
        grid->addWidget(blmlabel::bold("Ortopediske hjelpemidler"), 0, 0, 1, 2);
        addLabelled(grid, 0, 2, "Sum ref. del 1:", amount(&Oppgjoer::sumdel1));
        blmtextbox* activityAids = amount(&Oppgjoer::sumdel1a);
        grid->addWidget(labelFor("herav aktivitetshjelpemidler for personer over 26 år:", activityAids), 1, 0, 1, 3);
        grid->addWidget(activityAids, 1, 3);
        // An empty row, half a line high, parts the sums from the list of countries.
        grid->setRowMinimumHeight(2, activityAids->fontMetrics().height() / 2);

        constexpr int rowsOfCountries = 8;
        int place = 0;
        const auto add = [&](const QString& label, QWidget* field) {
            // Fills the places downwards and then starts a new pair of columns. Place 0 is row 3,
            // column 0; place 7 is row 10, column 0; place 8 is back at row 3, in column 2.
            addLabelled(grid, 3 + place % rowsOfCountries, 2 * (place / rowsOfCountries), label, field);
            ++place;
        };
        add("Norge", amount(&Oppgjoer::sumnorge));
        for (std::size_t country = 0; country < countries.size(); ++country) {
            // Only countries fixed in part 2 are passed over. One that can be in either part has a
            // place here too, and amountIn() leaves it blank for a settlement that has it in part
            // 2.
            if (countries[country].part != Part::Two)
                add(labelOf(countries[country]), number(amountIn(Part::One, country)));
        }

        auto* column = new QVBoxLayout;
        column->addLayout(grid);
        column->addStretch();
        addPartOneApproval(column);
        return column;
    }

    void addPartOneApproval(QVBoxLayout* column)
    {
        // The signature and date sit inside del1, out of reach of a pointer to a member of
        // Oppgjoer, so they need lambdas of their own.
        blmtextbox* ident = text(identWidth, [](const Oppgjoer& row) { return row.del1.akseptsign; });
        blmtextbox* day = text(dateWidth, [](const Oppgjoer& row) { return dateText(row.del1.akseptdato); });
        column->addLayout(inRow({labelFor("Godkjenning endret :", ident), nullptr, ident, day}));

        auto* approved = showing(stateBox("Del 1 godkjent"), [](blmcheckbox& box, const Shown& shown) {
            box.setChecked(shown.oppgjoer.del1.aksept);
        });
        const auto button = [this](const QString& caption, bool approves) {
            return showing(new blmcommandbutton(caption, [this, approves] { m_actions.partOne(approves); }),
                           [this](QWidget& control, const Shown& shown) {
                               // An empty partOne means that the owner does not offer the action.
                               // Keeping the button disabled then also keeps the empty function
                               // from being called.
                               control.setEnabled(shown.settlesDirectly && m_actions.partOne);
                           });
        };
        column->addLayout(inRow({approved, nullptr, button("Godkjenn", true), button("Forkast", false)}));
    }

    QLayout* partTwo()
    {
        QGridLayout* grid = denseGrid();
        grid->addWidget(blmlabel::bold("Ortopediske hjelpemidler"), 0, 0, 1, 3);
        addLabelled(grid, 0, 3, "Sum ref.:", amount(&Oppgjoer::sumdel2));
        grid->addWidget(new blmlabel("Godkj."), 1, 2, Qt::AlignCenter);
        grid->addWidget(new blmlabel("Ident"), 1, 3);
        grid->addWidget(new blmlabel("Dato"), 1, 4);
        // Counts the rows apart from the countries, so that a country without an approval of its
        // own leaves no gap. The country's index must stay as it is, since it is the key to its
        // sum and its approval.
        int row = 2;
        for (std::size_t country = 0; country < countries.size(); ++country) {
            if (countries[country].hasOwnApproval())
                addCountryRow(grid, row++, country);
        }
        return grid;
    }

    // The columns follow the headings that partTwo() has set: label, amount, tick box, ident and
    // date, in columns 0 to 4.
    void addCountryRow(QGridLayout* grid, int row, std::size_t country)
    {
        const QString label = labelOf(countries[country]);
        auto* approved = showing(new blmcheckbox({}), [country](blmcheckbox& box, const Shown& shown) {
            box.setChecked(shown.oppgjoer.del2[country].aksept);
            box.setEnabled(shown.settlesDirectly);
        });
        // The box has no caption, so the country's name is given as tool tip and accessible name.
        approved->setToolTip(label);
        approved->setAccessibleName(label);
        // Tells only which country was clicked, not the new state of the box. The screen works
        // from the stored approval, reverses that, and redraws the box.
        approved->onClick = [this, country] { m_actions.partTwo(country); };

        const auto ident = [country](const Oppgjoer& settlement) { return settlement.del2[country].akseptsign; };
        const auto day = [country](const Oppgjoer& settlement) {
            return dateText(settlement.del2[country].akseptdato);
        };
        addLabelled(grid, row, 0, label, number(amountIn(Part::Two, country)));
        grid->addWidget(approved, row, 2, Qt::AlignCenter);
        grid->addWidget(text(identWidth, ident), row, 3);
        grid->addWidget(text(amountWidth, day), row, 4);
    }

    ApprovalActions m_actions;
    std::vector<std::function<void(const Shown&)>> m_fields;
    // Read by the rules that filled() makes, and kept up to date by show().
    bool m_hasSettlement = false;
};

} // namespace

ShowSettlement addApprovalSheet(QBoxLayout* layout, ApprovalActions actions)
{
    // The shared pointer in the function owns the sheet. The click handlers hold a bare pointer to
    // it, so the caller must keep the function for as long as the controls can be clicked.
    return std::bind_front(&ApprovalSheet::show, std::make_shared<ApprovalSheet>(layout, std::move(actions)));
}

} // namespace tambu
