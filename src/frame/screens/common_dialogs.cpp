#include "frame/screens/common_dialogs.h"

#include "frame/office_info.h"
#include "frame/override_code.h"
#include "frame/region.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/window_manager.h"

#include <QBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

namespace tambu {
namespace {

class Notice : public QDialog {
public:
    explicit Notice(const QString& text)
        : QDialog(topWindow())
    {
        setObjectName("notice");
        setWindowTitle(gcSystem);
        // Closing it does what a key does.
        keepInSight(*this, {.close = true, .move = true});
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(layout->contentsMargins() * 2);
        layout->addWidget(new blmlabel(text));
    }

protected:
    void keyPressEvent(QKeyEvent*) override { accept(); }
    void mousePressEvent(QMouseEvent*) override { accept(); }
};

/// One label for each line, named lblLinje1 and so on; those that the caller left out take no room.
QVBoxLayout* lineLabels(const QStringList& lines, int count)
{
    auto* layout = new QVBoxLayout;
    layout->setSpacing(2);
    for (int i = 0; i < count; ++i) {
        auto* label = new blmlabel(lines.value(i));
        label->setObjectName("lblLinje" + QString::number(i + 1));
        if (lines.value(i).isEmpty())
            label->hide();
        layout->addWidget(label);
    }
    return layout;
}

bool askForOverrideCode(TAMBUApp& goApp, blmform& form, const QStringList& lines, const QStringList& explanation,
                        blmtextbox* txtNodkode)
{
    auto* cmdOk = defaultButton("Aksepter kode", [&] {
        if (isOverrideCode(txtNodkode->text(), goApp.today())) {
            form.accept();
            return;
        }
        goApp.ui().okmeld("Ugyldig kode");
        txtNodkode->setFocus();
    });

    auto* layout = new QVBoxLayout(&form);
    layout->setSpacing(layout->spacing() * 2);
    layout->addLayout(lineLabels(lines, 6));
    layout->addWidget(new blmlabel(explanation.join(u'\n')));
    layout->addLayout(inRow({labelFor("Nødkode", txtNodkode), txtNodkode, nullptr}));
    layout->addLayout(buttonRow({cmdOk, blmbtnavbryt(form, [&] { form.done(QDialog::Rejected); })}));
    txtNodkode->setObjectName("txtNodkode");
    txtNodkode->setFocus();
    return form.run();
}

} // namespace

bool showMessageBox(const MessageBox& box)
{
    using Buttons = MessageBox::Buttons;
    QMessageBox window(topWindow());
    // Every box has an answer for Esc, the last button, which its close button gives too.
    keepInSight(window, {.close = true, .move = true});
    window.setWindowTitle(box.title);
    window.setTextFormat(Qt::PlainText);
    window.setText(splitLines(box.text).join(u'\n'));
    // A short text would otherwise leave no room for the title. A long one would be cut to this width.
    const int leastWidth = window.fontMetrics().averageCharWidth() * 30;
    if (auto* text = window.findChild<QLabel*>("qt_msgbox_label"); text && text->sizeHint().width() < leastWidth)
        text->setMinimumWidth(leastWidth);
    window.setIcon(box.questionIcon ? QMessageBox::Question : QMessageBox::NoIcon);

    const auto addButton = [&](QMessageBox::StandardButton which, const QString& caption) {
        QPushButton* button = window.addButton(which);
        button->setText(caption);
        button->setIcon({});
        return button;
    };
    const bool yesNo = box.buttons == Buttons::YesNo;
    QPushButton* first = yesNo ? addButton(QMessageBox::Yes, "&Ja") : addButton(QMessageBox::Ok, "OK");
    QPushButton* last = first;
    if (box.buttons != Buttons::Ok)
        last = yesNo ? addButton(QMessageBox::No, "&Nei") : addButton(QMessageBox::Cancel, "Avbryt");
    window.setDefaultButton(box.secondIsDefault ? last : first);
    window.setEscapeButton(last);
    const int answer = window.exec();
    return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}

void showNotice(const QString& text, std::optional<std::chrono::seconds> time)
{
    Notice notice(text);
    if (time)
        QTimer::singleShot(*time, &notice, &QDialog::accept);
    notice.exec();
}

bool blm0040(TAMBUApp& goApp, const Question& question)
{
    blmform form(goApp, "BLM0040", {}, {.closable = false, .movable = false});
    auto* cmdOk = new blmcommandbutton(question.first.isEmpty() ? "Ok" : question.first, [&] { form.accept(); });
    auto* cmdAvbryt = new blmcommandbutton(question.second.isEmpty() ? "Avbryt" : question.second,
                                           [&] { form.done(QDialog::Rejected); });

    auto* layout = new QVBoxLayout(&form);
    layout->setSpacing(layout->spacing() * 2);
    layout->addLayout(lineLabels(question.lines, 3));
    layout->addLayout(buttonRow({cmdOk, cmdAvbryt}));
    if (question.defaultButton == 1 || question.defaultButton == 2)
        (question.defaultButton == 1 ? cmdOk : cmdAvbryt)->setFocus();
    return form.run();
}

bool blm0050(TAMBUApp& goApp, const QStringList& lines)
{
    blmform form(goApp, "BLM0050", {}, {.closable = false, .movable = false});
    const QStringList explanation = {
        "Du har prøvd å utføre en operasjon som normalt ikke er tilgjengelig",
        "Hvis du har gyldig grunn kan du likevel gjennomføre ved å registrere",
        "gyldig nødkode. Denne kan du få oppgitt fra",
        "HUX, og nødkoden er gyldig ut dagen.",
    };
    return askForOverrideCode(goApp, form, lines, explanation, new blmtextbox(4));
}

bool okkode(TAMBUApp& goApp, const QStringList& lines)
{
    blmform form(goApp, "okkode", "Melding", {.logsUsage = false});
    // A message window rather than a screen, which the user may move; Esc and its close button answer "Avbryt".
    keepInSight(form, {.close = true, .move = true});
    const QStringList explanation = {
        "Du har prøvd å utføre en operasjon som normalt ikke er",
        "tilgjengelig. Hvis du har gyldig grunn kan du likevel",
        "gjennomføre ved å registrere gyldig nødkode. Denne kan du få",
        "oppgitt fra HUX, og nødkoden er gyldig ut dagen.",
    };
    auto* entry = blmtextbox::number(4);
    entry->setText("0");
    return askForOverrideCode(goApp, form, lines, explanation, entry);
}

Output blm0200(TAMBUApp& goApp, OutputChoices choices)
{
    blmform form(goApp, "BLM0200", "Valg av utskrift");
    Output lcValg = Output::None;
    const auto choice = [&](const QString& caption, Output output, bool enabled) {
        auto* button = new blmcommandbutton(caption, [&lcValg, &form, output] {
            lcValg = output;
            form.accept();
        });
        button->setEnabled(enabled);
        return button;
    };
    auto* buttons = inRow({choice("Til skjerm", Output::Screen, choices.screen),
                           choice("Til skriver", Output::Printer, choices.printer),
                           choice("Til fil", Output::File, choices.file), blmbtnavbryt(form)});
    (new QVBoxLayout(&form))->addWidget(framed({}, buttons));
    form.run();
    return lcValg;
}

QString blm0030(TAMBUApp& goApp, const QString& defaultResult)
{
    blmform form(goApp, "BLM0030");
    QString lcDest = defaultResult;
    auto* layout = new QFormLayout(&form);
    auto* directoryBox = addField(layout, "Katalog :", new blmtextbox);
    directoryBox->setToolTip("Full path / sti til sted filen skal lagres (inkl. disk)");
    directoryBox->setText(goApp.isLocalOffice() && goApp.Regionvis ? goApp.LagreTilStasjon : goApp.DirStd);
    directoryBox->setMinimumWidth(form.fontMetrics().averageCharWidth() * 55);
    auto* nameBox = addField(layout, "Filnavn :", new blmtextbox);
    nameBox->setToolTip("Fullt filenavn");

    const auto refuse = [&](const QString& message, QWidget* box) {
        goApp.ui().message(message, "   Feil input");
        box->setFocus();
    };
    const auto confirm = [&] {
        const QString directory = directoryBox->trimmedText().isEmpty() ? goApp.DirStd : directoryBox->trimmedText();
        if (!isDirectory(directory)) {
            refuse("Katalog " + directory + " finnes ikke", directoryBox);
        } else if (nameBox->trimmedText().isEmpty()) {
            refuse("Intet filenavn oppgitt", nameBox);
        } else {
            lcDest = joinPath(directory, nameBox->trimmedText());
            form.accept();
        }
    };
    const auto cancel = [&] {
        lcDest.clear();
        form.reject();
    };
    layout->addRow(buttonRow({blmbtnok(form, confirm), blmbtnavbryt(form, cancel)}));
    nameBox->setFocus();
    form.run();
    return lcDest;
}

ErrorChoice blm0300(TAMBUApp& goApp, const QString& error, const QString& details, const QString& location)
{
    blmform form(goApp, "KIRU0300", gcSystem, {.logsUsage = false});
    auto* layout = new QFormLayout(&form);
    const auto addText = [&](const QString& label, const QString& text, int lines) {
        auto* field = addField(layout, label, new QPlainTextEdit(text));
        field->setReadOnly(true);
        field->setTabChangesFocus(true);
        field->setMinimumWidth(form.fontMetrics().averageCharWidth() * 70);
        field->setFixedHeight(form.fontMetrics().lineSpacing() * (lines + 1));
    };
    addText("Feilmelding", error, 3);
    addText("Detaljer", details, 4);
    addText("Plassering", location, 1);

    ErrorChoice result = ErrorChoice::Abort;
    const auto choose = [&](ErrorChoice choice) {
        return [&result, &form, choice] {
            result = choice;
            form.accept();
        };
    };
    auto* retry = defaultButton("Prøv igjen", choose(ErrorChoice::Retry));
    layout->addRow(buttonRow({retry, new blmcommandbutton("Overse", choose(ErrorChoice::Ignore)), blmbtnavbryt(form)}));
    retry->setFocus();
    form.run();
    return result;
}

void blm0500(TAMBUApp& goApp)
{
    blmform form(goApp, "BLM0500", "Informasjon om kontornr");
    auto* layout = new QFormLayout(&form);
    auto* number = addField(layout, "Kontornummer:", new blmtextbox(4));
    auto* name = addField(layout, "Navn", new blmtextbox(30));
    auto* telephone = addField(layout, "Telefonnummer:", new blmtextbox(8));
    const Oppsett settings = readOppsett(goApp.db());
    number->setText(trimBlanks(settings.tknr));
    name->setText(trimBlanks(settings.tknavn));
    telephone->setText(trimBlanks(settings.tktelefon));

    number->onLeave = [&goApp, number, name, before = number->trimmedText()]() mutable {
        if (std::exchange(before, number->trimmedText()) == number->trimmedText())
            return;
        if (const auto office = findTrkontor(goApp.db(), number->trimmedText()))
            name->setText(office->tknavn);
    };
    auto* save = defaultButton("Lagre", [&] {
        const QString fault =
            saveOfficeInfo(goApp, {number->trimmedText(), name->trimmedText(), telephone->trimmedText()});
        if (!fault.isEmpty()) {
            goApp.ui().message(fault, " Feil i input ");
            return;
        }
        goApp.ui().message("Data lagret i databasen", " ");
        form.accept();
    });
    save->setEnabled(!goApp.BareLese);
    layout->addRow(buttonRow({save, blmbtnavbryt(form)}));
    form.run();
}

QString blm0700(TAMBUApp& goApp)
{
    blmform form(goApp, "BLM0700", "Valg av oppgjørsregion");
    QStringList names;
    for (const Region& region : regions)
        names << region.name;
    auto* options = new blmoptiongroup(names);
    options->setValue(0);
    const auto confirm = [&] {
        if (options->value() == 0)
            goApp.ui().message("Du må velge en region før du kan gå videre.");
        else
            form.accept();
    };

    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(labelFor("Velg oppgjørsregion:", options));
    layout->addWidget(options);
    layout->addLayout(buttonRow({blmbtnok(form, confirm), blmbtnavbryt(form)}));
    form.setMinimumWidth(form.fontMetrics().averageCharWidth() * 45);
    return form.run() ? regions.at(static_cast<std::size_t>(options->value() - 1)).number : QString();
}

} // namespace tambu
