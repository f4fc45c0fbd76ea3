/*
 * Three forms let the user change parts of the settings that readOppsett() delivers. A form fills
 * its controls from the database while it is being constructed, and its "Lagre" button passes the
 * edited values to a save function declared in admin/settings.h. Until then the edits live in the
 * form alone, so cancelling leaves the database as it was. The invoice number form can have its
 * values refused, and then stays open with the error shown. The functions at the end build a form
 * and run it.
 */
#include "admin/screens/settings_screens.h"

#include "admin/settings.h"
#include "exchange/invoice_number.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>

namespace tambu {
namespace {

void confirmSaved(Ui& ui)
{
    ui.message("Data lagret i databasen", " ");
}

// Works straight on its text boxes: they are filled once in the constructor and read back in
// save(), with no copy of the settings kept in between.
class GeneralSettingsScreen : public blmform {
public:
    explicit GeneralSettingsScreen(TAMBUApp& application)
        : blmform(application, "KIRU8000", "Faste data")
    {
        const Oppsett settings = readOppsett(goApp.db());
        auto* layout = new QVBoxLayout(this);
        m_input =
            addDirectory(layout, "Katalog for innlesing av oppgjør fra leverandørens system", settings.kataloginn);
        m_output = addDirectory(layout, "Katalog for utlegging av oppgjør for oversending til HUX", settings.katalogut);

        m_format = blmtextbox::number(3, true);
        m_format->setText(QString::number(settings.ediformatnr));
        // save() runs the same check again, so a number that is too high cannot reach the database
        // even if the box was never left.
        m_format->onCheck = [this] { return checkFormat(); };
        layout->addLayout(inRow({labelFor("Filformatnr for sending av oppgjør til HUX", m_format), m_format, nullptr}));
        layout->addStretch();
        layout->addLayout(buttonRow({defaultButton("Lagre", [this] { save(); }), blmbtnavbryt(*this)}));
    }

private:
    // Puts the label on a line of its own above the box and its directory button, and returns the
    // box for save() to read. The layout belongs to the form, so the form becomes the owner of the
    // box.
    blmtextbox* addDirectory(QVBoxLayout* layout, const QString& label, const QString& directory)
    {
        auto* box = new blmtextbox;
        box->setText(directory);
        // Measured in characters of the form's own font, so that about 70 of them are visible
        // whatever the font size.
        box->setMinimumWidth(fontMetrics().averageCharWidth() * 70);
        layout->addWidget(labelFor(label, box));
        layout->addLayout(inRow({box, directoryButton(goApp, box)}));
        layout->addSpacing(fontMetrics().height() / 2);
        return box;
    }

    // Replaces a number above highestFileFormat with that highest number, and still returns false:
    // the user gets to see the changed value and must press "Lagre" again to store it. If the
    // highest were 4, a typed 7 would become 4 and the next check would pass. Text that is no
    // number, an empty box included, counts as 0 and passes.
    bool checkFormat()
    {
        if (m_format->text().toInt() <= highestFileFormat)
            return true;
        const QString highest = QString::number(highestFileFormat);
        m_format->setText(highest);
        goApp.ui().messageBox(
            {.text = "Filformatnr kan maksimalt være " + highest, .buttons = MessageBox::Buttons::OkCancel});
        return false;
    }

    void save()
    {
        if (!checkFormat())
            return;
        // The directories go on as typed apart from outer blanks; saveGeneralSettings() turns
        // relative ones into whole paths.
        saveGeneralSettings(goApp, {m_input->trimmedText(), m_output->trimmedText(), m_format->text().toInt()});
        goApp.ui().message("Data er oppdatert i databasen.");
        accept();
    }

    blmtextbox* m_input;
    blmtextbox* m_output;
    blmtextbox* m_format;
};

// The controls write into m_switches as they are clicked, and save() stores that copy as a whole.
// Switches that the user leaves alone are therefore written back with the value they were read
// with.
class SwitchesScreen : public blmform {
public:
    explicit SwitchesScreen(TAMBUApp& application)
        : blmform(application, "Blmform1")
        , m_switches(readOppsett(goApp.db()))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(framed("Ved innlesing av oppgjør, skriv automatisk ut følgende rapporter", printSwitches()));
        layout->addWidget(framed("Ved kontroll av oppgjør", controlSwitches()));
        layout->addWidget(framed("Ved innlesing av oppgjør, still følgende spørsmål", questionSwitches()));
        auto* saveButton = defaultButton("Lagre", [this] { save(); });
        // With BareLese set the controls still react, but what they change is the form's own copy,
        // which is then dropped.
        saveButton->setEnabled(!goApp.BareLese);
        layout->addLayout(buttonRow({saveButton, blmbtnavbryt(*this)}));
        setMinimumWidth(fontMetrics().averageCharWidth() * 90);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The modifiers must be exactly Ctrl; with Shift held as well, the key goes on to blmform.
        // Other keys must be passed on too, or the form's usual key handling would stop working.
        if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::ControlModifier)
            perform(
                [this] { goApp.ui().notice("Systemdato: " + goApp.ProgramDato + ". Region: " + goApp.RegionNr, 3); });
        else
            blmform::keyPressEvent(event);
    }

private:
    // Ties a check box to a switch: the box starts with the value, and a click writes the new
    // state back through the reference. The reference is kept for as long as the box lives, so it
    // must be to a member such as those of m_switches, never to a local variable. A disabled box
    // shows its value and leaves it unchanged.
    static blmcheckbox* boxFor(bool& value, const QString& caption, bool enabled = true)
    {
        auto* box = new blmcheckbox(caption, value);
        box->setEnabled(enabled);
        box->onClick = [box, &value] { value = box->isChecked(); };
        return box;
    }

    blmlabel* explanation(const QString& text) const
    {
        blmlabel* label = blmlabel::wrapped(text);
        // One and a half times the font height, in whole pixels: a height of 16 gives an indent of
        // 24.
        label->setIndent(fontMetrics().height() * 3 / 2);
        return label;
    }

    QLayout* printSwitches()
    {
        auto* report = new blmoptiongroup({"Alltid", "Bare hvis regninger er avvist eller merknader er gitt"});
        // The switch is a bool but the group counts from 1: true is shown as 1 ("Alltid") and
        // false as 2, and the click handler translates back the same way.
        report->setValue(m_switches.autorapp ? 1 : 2);
        report->onClick = [this, report] { m_switches.autorapp = report->value() == 1; };

        auto* form = new QFormLayout;
        addField(form, "Oppgjørsrapport", report);
        form->addRow(boxFor(m_switches.autosamleregn, "Samleregninger per oppgjør"));
        form->addRow(boxFor(m_switches.autolist, "Liste over innleste oppgjør"));
        form->addRow(boxFor(m_switches.autoregn, "Regninger i del 2 (skal dokumenteres)"));
        return form;
    }

    QLayout* controlSwitches()
    {
        auto* column = new QVBoxLayout;
        column->addWidget(boxFor(m_switches.vismerknad, "Inkluder avviksmerknader per regning på oppgjørsrapporten"));
        // Can be changed in a workshop installation only; elsewhere the stored value is shown and
        // saved again as it is.
        column->addWidget(
            boxFor(m_switches.autokred, "Automatisk kreditering ved like regningsnummer og dato", goApp.isWorkshop()));
        column->addWidget(explanation("- Hvis valget IKKE markeres, vil regningen bli avvist"));
        column->addWidget(explanation(
            "- Hvis valget markeres, krediteres den tidligere regningen automatisk. Krediteringen må sendes "
            "til HUX i et eget krediteringsoppgjør, FØR oppgjøret med den korrekte regningen sendes."));
        return column;
    }

    QLayout* questionSwitches()
    {
        auto* column = new QVBoxLayout;
        column->addWidget(
            boxFor(m_switches.autougyldig, "Ugyldiggjør automatisk tidligere oppgjør", goApp.isWorkshop()));
        column->addWidget(explanation(
            "Hvis det ikke stilles spørsmål, vil ingen oppgjør automatisk bli ugyldiggjort pga likhet ved innlesing."));
        return column;
    }

    void save()
    {
        saveSwitches(goApp, m_switches);
        confirmSaved(goApp.ui());
        accept();
    }

    Oppsett m_switches;
};

// Edits the three parts that make up an invoice number and shows the number they would give next.
// The parts matter in automatic mode; choosing one of the other two modes empties and disables
// them.
class InvoiceNumberScreen : public blmform {
public:
    explicit InvoiceNumberScreen(TAMBUApp& application)
        : blmform(application, "Blmform1", "Påføring av fakturanummer")
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_mode);
        layout->addWidget(framed({}, numberParts()));
        layout->addWidget(
            new blmlabel("OBS ! Fakturanummer består av maks 15 tegn. Tegn til høyre for de første 15 ignoreres."));
        layout->addLayout(buttonRow({defaultButton("Lagre", [this] { save(); }), blmbtnavbryt(*this)}));

        // textEdited comes from the user's typing and not from setText() or clear(). That lets
        // modeChosen() empty the boxes without the preview being filled in again, and it is why
        // fill() has to call showPreview() itself.
        m_mode->onClick = [this] { modeChosen(); };
        for (const blmtextbox* box : {m_firstPart, m_lastUsed, m_lastPart})
            on(box, &QLineEdit::textEdited, [this] { showPreview(); });
        fill(readOppsett(goApp.db()));
    }

private:
    QLayout* numberParts()
    {
        auto* grid = new QGridLayout;
        grid->addWidget(blmlabel::bold("Del nr"), 0, 0);
        const auto addRow = [&](int row, const QString& part, const QString& label, blmtextbox* box) {
            grid->addWidget(new blmlabel(part), row, 0);
            grid->addWidget(labelFor(label, box), row, 1);
            grid->addWidget(box, row, 2);
        };
        addRow(1, "1", "Første del av fakturanr :", m_firstPart);
        addRow(2, "2", "Løpenr - sist brukte nr.Oppdateres for hvert oppgjør som sendes", m_lastUsed);
        addRow(3, "3", "Siste del av fakturanr :", m_lastPart);
        grid->addWidget(blmlabel::bold("Fakturanr :"), 4, 0);
        addRow(5, "1 + 2 + 3", "Fullstendig fakturanr påført neste oppgjør ", m_preview);
        return grid;
    }

    // A stored mode that is none of the three known ones is not passed to the option group, but it
    // leaves the parts enabled.
    void fill(const Oppsett& settings)
    {
        const bool partsUnused =
            settings.faktauto == invoiceNumberMode::unchanged || settings.faktauto == invoiceNumberMode::manual;
        if (partsUnused || settings.faktauto == invoiceNumberMode::automatic)
            m_mode->setValue(settings.faktauto);
        enableParts(!partsUnused);
        m_firstPart->setText(trimBlanks(settings.fakturadel1));
        m_lastUsed->setText(QString::number(settings.pafaktnr));
        m_lastPart->setText(trimBlanks(settings.fakturadel2));
        // Read back from the box rather than taken from the settings, so that save() later
        // compares two values that went through the same conversion.
        m_untouchedCounter = lastUsed();
        showPreview();
    }

    void enableParts(bool enabled)
    {
        for (blmtextbox* box : {m_firstPart, m_lastUsed, m_lastPart, m_preview})
            box->setEnabled(enabled);
    }

    // Choosing automatic mode just opens the boxes. The other modes also empty them and set the
    // counter to 0, so going back to automatic starts from empty parts, not from the stored ones.
    void modeChosen()
    {
        const bool automatic = m_mode->value() == invoiceNumberMode::automatic;
        enableParts(automatic);
        if (automatic)
            return;
        for (blmtextbox* box : {m_firstPart, m_lastPart, m_preview})
            box->clear();
        m_lastUsed->setText("0");
        // Without a remembered value no counter counts as untouched, so save() will write the 0.
        // With 41 stored, choosing manual mode and saving thus sets the stored counter to 0.
        m_untouchedCounter.reset();
    }

    std::int64_t lastUsed() const { return leadingNumber(m_lastUsed->text()); }

    void showPreview()
    {
        // The parts are trimmed as in save(), so the preview is built from the values that would
        // be stored.
        m_preview->setText(nextInvoiceNumber(m_firstPart->trimmedText(), lastUsed(), m_lastPart->trimmedText()));
    }

    void save()
    {
        // An untouched counter is passed as nothing, which leaves the stored one alone: it may
        // have moved on through a sending since the form opened. If the form opened with 41 and
        // the database has reached 42, changing the first part keeps 42, whereas typing 50 stores
        // 50. An empty m_untouchedCounter equals no number, so then the box's value is always
        // passed.
        const auto pafaktnr = lastUsed() == m_untouchedCounter ? std::nullopt : std::optional(lastUsed());
        const QString error = saveInvoiceNumberSettings(
            goApp, {m_mode->value(), m_firstPart->trimmedText(), m_lastPart->trimmedText(), pafaktnr});
        // Nothing has been stored at this point. The form stays open with the typed values, so the
        // user can correct them.
        if (!error.isEmpty()) {
            goApp.ui().message(error, " Feil i input ");
            return;
        }
        confirmSaved(goApp.ui());
        accept();
    }

    // The group's value is used directly as an invoiceNumberMode, both when it is filled and when
    // it is saved. The order of the captions must therefore follow the values of the modes.
    blmoptiongroup* m_mode = new blmoptiongroup({"Ingen endring", "Manuell påføring ved sending",
                                                 "Automatisk påføring ved sending ( OBS ! Kun hvis felt er blankt!)"});
    blmtextbox* m_firstPart = new blmtextbox(invoiceNumberWidth);
    blmtextbox* m_lastUsed = blmtextbox::number(invoiceNumberWidth);
    blmtextbox* m_lastPart = new blmtextbox(invoiceNumberWidth);
    blmtextbox* m_preview = blmtextbox::display({}, invoiceNumberWidth);
    std::optional<std::int64_t> m_untouchedCounter; ///< as it was read; nothing once a mode has reset it
};

} // namespace

void tamb8000(TAMBUApp& goApp)
{
    GeneralSettingsScreen(goApp).run();
}

void tamb8100(TAMBUApp& goApp)
{
    SwitchesScreen(goApp).run();
}

void tamb8200(TAMBUApp& goApp)
{
    InvoiceNumberScreen(goApp).run();
}

} // namespace tambu
