/*
 * Prints or previews the papers of the settlement that goApp.CurrOppgjoerId points at. The public
 * functions log the use, read the rows, build a Report and hand it to the Ui. The control report
 * goes another way: its finished text is fetched from oppgjrapp, split into title, subtitle and
 * listing, and flagged there once it has been printed. Where there is nothing to print, the
 * functions for the automatic run return true, so that false is left for a print that failed.
 */
#include "control/reports/prints.h"

#include "control/reports/combined_invoice.h"
#include "control/reports/single_invoice.h"
#include "frame/logs.h"

namespace tambu {

namespace {

/// None of these prints goes to a file; the automatic run passes that code for the printer.
bool meansPrinter(Output output)
{
    return output == Output::Printer || output == Output::File;
}

bool printWhileWaiting(Ui& ui, const Report& report)
{
    const WaitText wait(ui, printingText);
    return ui.print(report);
}

// Called inside a snapshot by showInvoice(), because the invoice, its lines and the article names
// come from separate queries and have to fit together.
std::optional<InvoicePrint> readInvoice(const TAMBUApp& goApp, int lopenr)
{
    Store& db = goApp.db();
    const auto invoice = findRegning(db, goApp.CurrOppgjoerId, lopenr);
    if (!invoice)
        return std::nullopt;

    InvoicePrint print{*invoice, {}};
    for (const Varelinj& line : linesOf(db, invoice->oppgjoerid, lopenr)) {
        // Article number 0 is not looked up. The delivery date goes into the search, so the name
        // is the one of that day; a line whose article isn't found is still printed, with an empty
        // name.
        const auto article =
            line.artikkelnr == 0 ? std::nullopt : findProdukt(db, line.artikkelnr, invoice->leveringsdato);
        print.lines.push_back({line, article ? article->artnavn : QString()});
    }
    return print;
}

/// Tells the user why when there is none.
std::optional<QString> storedReport(TAMBUApp& goApp)
{
    const auto settlement = findOppgjoer(goApp.db(), goApp.CurrOppgjoerId);
    if (!settlement) {
        goApp.ui().okmeld("Finner ikke oppgjøret i databasen.");
        return std::nullopt;
    }
    // Checked before the text is fetched, so that a report is not handed out for a settlement that
    // doesn't count as controlled.
    if (!settlement->kontrollert) {
        goApp.ui().okmeld("Oppgjøret er ikke kontrollert. ", "Rapport kan derfor ikke skrives ut!");
        return std::nullopt;
    }
    auto text =
        goApp.db().queryOne<QString>("SELECT rapport FROM oppgjrapp WHERE oppgjoerid = ?", settlement->oppgjoerid);
    if (!text)
        goApp.ui().okmeld("Finner ikke oppgjørsrapporten.");
    return text;
}

struct ReportLines {
    QString rapptab1; ///< the title
    QString rapptab2; ///< who made the report, and when
    QStringList tmprapp;
};

// The text "A\nB\nC\n" splits into four parts, the last one empty; dropping it leaves title A,
// subtitle B and one listing line C. An empty text gives one empty part, so there is something to
// remove, and value() and mid() then yield empty results instead of failing.
ReportLines splitReport(Ui& ui, const QString& text)
{
    const WaitText wait(ui, "Vent litt, rapporten hentes");
    QStringList lines = text.split(u'\n');
    lines.removeLast(); // only what a line feed ends is a line
    ReportLines report{lines.value(0), lines.value(1), lines.mid(2)};
    // ControlReport stores finding lines of up to 253 characters, so the end of a long one is cut
    // here, for the screen as well as for the printer.
    for (QString& line : report.tmprapp)
        line.truncate(controlReportWidth);
    return report;
}

Report tamr4110(const ReportLines& lines)
{
    return {.layout = "tamr4110",
            .title = lines.rapptab1.trimmed(),
            .subtitle = lines.rapptab2.trimmed(),
            .landscape = true,
            .blocks = {Report::Listing{.lines = lines.tmprapp, .width = controlReportWidth}}};
}

// The flag is set only after the print succeeded; a failed one leaves the row as it was. `text`
// must be the stored text unchanged, since the update also compares it.
bool printControlReport(TAMBUApp& goApp, const QString& text)
{
    if (!printWhileWaiting(goApp.ui(), tamr4110(splitReport(goApp.ui(), text))))
        return false;
    // Another workstation may have controlled the settlement anew meanwhile, and that report is not printed.
    goApp.db().execute("UPDATE oppgjrapp SET utskrevet = 1 WHERE oppgjoerid = ? AND rapport = ?", goApp.CurrOppgjoerId,
                       text);
    return true;
}

std::optional<CombinedInvoice> readCombinedInvoice(Store& db, const Oppgjoer& settlement)
{
    const auto workshop = findLeverandoer(db, settlement.orgnummer);
    const auto department = findAvdeling(db, settlement.orgnummer, settlement.avdelingsnr);
    // The workshop and the department are required, whereas a missing office only leaves its name
    // empty.
    if (!workshop || !department)
        return std::nullopt;
    const auto office = findTrkontor(db, settlement.trygdekontor);
    return CombinedInvoice{settlement, workshop->navn, department->avdelingsnavn, office ? office->tknavn : QString()};
}

} // namespace

namespace {

/// Nothing when the settlement has no such invoice, else whether its print, if any, was made.
std::optional<bool> showInvoice(TAMBUApp& goApp, int lopenr, Output destination)
{
    loggbruk(goApp, "PTAMBU3100");
    const auto invoice = goApp.db().snapshot([&] { return readInvoice(goApp, lopenr); });
    if (!invoice)
        return std::nullopt;

    const Report report = tamr3100(goApp, *invoice);
    // Only Output::Printer prints here. Output::File leads to the preview, unlike in the functions
    // that ask meansPrinter().
    if (destination == Output::Printer)
        return printWhileWaiting(goApp.ui(), report);
    goApp.ui().preview(report);
    return true;
}

} // namespace

bool tamb3100(TAMBUApp& goApp, int lopenr, Output destination)
{
    // Tells whether the invoice exists; a print that failed still gives true.
    return showInvoice(goApp, lopenr, destination).has_value();
}

bool printInvoice(TAMBUApp& goApp, int lopenr)
{
    // A missing invoice counts as success here, so only a failed print gives false.
    return showInvoice(goApp, lopenr, Output::Printer).value_or(true);
}

void tamb4110(TAMBUApp& goApp, const PrintHooks& hooks, std::optional<Output> output)
{
    loggbruk(goApp, "PTAMBU4110");
    const auto text = storedReport(goApp);
    if (!text)
        return;

    Ui& ui = goApp.ui();
    if (!output)
        output = ui.okspm({{"Hvor vil du ha utskriften?"}, "Skriver", "Skjerm"}) ? Output::Printer : Output::Screen;
    // Applies also when the caller gave Output::Printer, but not for Output::File, which prints
    // without the setup.
    if (goApp.isLocalOffice() && output == Output::Printer)
        ui.printerSetup();

    if (output == Output::Screen)
        hooks.tamb4130(goApp, splitReport(ui, *text).tmprapp);
    else if (meansPrinter(*output))
        printControlReport(goApp, *text);
}

bool tamb4110(TAMBUApp& goApp)
{
    loggbruk(goApp, "PTAMBU4110");
    const auto text = storedReport(goApp);
    return !text || printControlReport(goApp, *text);
}

bool tamb4400(TAMBUApp& goApp, std::optional<Output> output)
{
    loggbruk(goApp, "PTAMBU4400");
    const auto settlement = findOppgjoer(goApp.db(), goApp.CurrOppgjoerId);
    // Without a settlement the local office goes on to the message below, while the others return
    // silently.
    if (!settlement && !goApp.isLocalOffice())
        return true;

    Ui& ui = goApp.ui();
    const auto invoice = settlement ? readCombinedInvoice(goApp.db(), *settlement) : std::nullopt;
    if (!invoice) {
        ui.okmeld("Feil: finner ingen data");
        return true;
    }
    if (!output) {
        output = ui.blm0200({.file = false});
        // The setup belongs to the user's own choice; an output given by the caller goes straight
        // to the print.
        if (output == Output::Printer)
            ui.printerSetup();
    }

    const Report report = goApp.isLocalOffice() ? tamr4401(goApp, *invoice) : tamr4400(goApp, *invoice);
    if (output == Output::Screen)
        ui.preview(report);
    else if (meansPrinter(*output))
        return printWhileWaiting(ui, report);
    return true;
}

} // namespace tambu
