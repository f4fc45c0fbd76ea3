/*
 * Describes the menus of the three editions as plain data. An entry names the function it runs and
 * the condition under which it is greyed; Program::fill() turns the entries into Qt actions, asks
 * the condition again whenever the menu opens, and runs the choice through Program::perform().
 * Entries that look the same in several editions are constants copied into the lists, while
 * moving() and tables() make those whose captions differ.
 */
#include "app/menus.h"

#include "admin/merge.h"
#include "admin/screens/detail_list_screen.h"
#include "admin/screens/lookup_screens.h"
#include "admin/screens/mass_deletion_screen.h"
#include "admin/screens/move_screen.h"
#include "admin/screens/override_code_screen.h"
#include "admin/screens/report_screen.h"
#include "admin/screens/settings_screens.h"
#include "admin/screens/settlement_chooser.h"
#include "admin/screens/workshop_register.h"
#include "app/wiring.h"
#include "control/reports/prints.h"
#include "exchange/screens/overview_screen.h"
#include "exchange/screens/send_dialog.h"
#include "invoices/screens/invoice_list.h"
#include "invoices/screens/print_dialog.h"
#include "invoices/screens/search_screen.h"

namespace tambu {
namespace {

using Items = std::vector<MenuItem>;

// Id 0 stands for no current settlement, as chooseSettlement() leaves it after a refusal. Actions
// that use CurrOppgjoerId without testing it rely on this condition.
bool noCurrent(const TAMBUApp& goApp)
{
    return goApp.CurrOppgjoerId == 0;
}

bool readOnly(const TAMBUApp& goApp)
{
    return goApp.BareLese;
}

bool noCurrentOrReadOnly(const TAMBUApp& goApp)
{
    return noCurrent(goApp) || readOnly(goApp);
}

// Keeps an entry greyed for good. An entry without an action needs this, because Program::fill()
// calls the action of a chosen entry without testing it for null.
bool always(const TAMBUApp&)
{
    return true;
}

// The list must not be empty: Program::fill() knows a submenu by its items, and would take one
// without them for an ordinary entry with a null action.
MenuItem popup(const QString& caption, Items items)
{
    return {.caption = caption, .items = std::move(items)};
}

// Known by its empty caption. It can be const without an initialiser because the members of
// MenuItem have defaults of their own.
const MenuItem separator;

const MenuItem invoiceList = {"&Vis regning", tamb3000, noCurrent};
// MenuItem holds a plain function pointer, to which a lambda converts only when it captures
// nothing. Whatever the action needs must therefore be reached through goApp.
const MenuItem invoicePrint = {"&Utskrift", [](TAMBUApp& goApp) { tamb3100(goApp); }, noCurrent};
const MenuItem invoiceSearch = {"&Søk", [](TAMBUApp& goApp) { tamb3200(goApp); }};

const MenuItem chooser = {"&Velg oppgjør", tamb4000};
const MenuItem controlReport = popup("&Oppgjørsrapport",
                                     {
                                         {"For valgte oppgjør", showControlReport, noCurrent},
                                         {"For flere oppgjør", tamb4121},
                                     });
const MenuItem automaticRun = {"&Automatisk innlesing og kontroll",
                               [](TAMBUApp& goApp) { tamb4200(goApp, runHooks(goApp)); }, readOnly};
// Has no condition, unlike the two runs around it, so it can also be chosen with read-only access.
const MenuItem unreadFiles = {"Vis &liste over uinnleste oppgjør",
                              [](TAMBUApp& goApp) { visliste(goApp, runHooks(goApp)); }};
const MenuItem disketteRun = {"Automatisk innlesing og kontroll fra diskett",
                              [](TAMBUApp& goApp) { runFromDiskette(goApp, runHooks(goApp)); }, readOnly};
// Needs both a current settlement and write access; either one missing greys it.
const MenuItem control = {"&Kontroller valgte oppgjør", controlCurrentSettlement, noCurrentOrReadOnly};
const MenuItem approval = {"&Godkjenn valgte oppgjør", approveCurrentSettlement, noCurrent};
const MenuItem combinedInvoice = {"&Skriv samleregning", [](TAMBUApp& goApp) { tamb4400(goApp); }, noCurrent};
const MenuItem detailList = {"Skriv &detaljliste", tamb4510, noCurrent};
// The id is read when the entry is chosen, not when the menu is built, so a later choice of
// settlement is followed. The condition keeps 0 out of the list.
const MenuItem sending = {"Sende valgte oppgjør til &HUX",
                          [](TAMBUApp& goApp) { tamb4600(goApp, {goApp.CurrOppgjoerId}); }, noCurrent};
const MenuItem massDeletion = {"Masseslett", tamb4900, readOnly};

// The editions differ in what they call the office number, hence the caption as a parameter;
// action and condition stay the same.
MenuItem moving(const QString& caption)
{
    return {caption, tamb4700, noCurrent};
}

const MenuItem workshops = popup("Ortopedisk &verksted", {{"Ortopedisk verksted-informasjon", tamb5000}});

// The caption of the office table is the only part that varies between the editions.
MenuItem tables(const QString& offices)
{
    return popup("&Tabeller",
                 {{"ICD-10 diagnoser", tamb6000}, {offices, tamb6250}, {"Kommune", tamb6300}, {"Produkt", tamb6400}});
}

const MenuItem generalSettings = {"&Faste data", tamb8000};
const MenuItem printSettings = {"&Automatisk utskrift/kontroll", tamb8100};
const MenuItem invoiceNumberSettings = {"&Påføring av fakturanummer", tamb8200};
const MenuItem overview = {"&List mottatte oppgjør", tamb4330};
const MenuItem overrideCode = {"Dagens nødkode", tamb8600};
const MenuItem backup = {"&Sikkerhetskopi", nullptr, always};
const MenuItem restore = {"Hent tilbake sikkerhetskopi", nullptr, always};
const MenuItem reindexing = {"&Reindekser databasen", [](TAMBUApp& goApp) { goApp.Reindekser(); }, readOnly};
const MenuItem officeInfo = {"HUX Midrakontoret", [](TAMBUApp& goApp) { goApp.ui().blm0500(); }};
const MenuItem merge = {"Fusjoner inn annen TAMBU-database", fusjon, readOnly};
const MenuItem outdated = {"Åpne for foreldede regninger", openForOutdatedInvoices};

// The workshop's menus are the only ones with sending to HUX, the invoice number settings and the
// opening for outdated invoices.
Items menylev()
{
    return {
        popup("&Regning", {invoiceList, invoicePrint, invoiceSearch}),
        popup("&Oppgjør",
              {chooser, controlReport, automaticRun, control, separator, combinedInvoice, detailList, separator,
               sending, separator, moving("Endre ortopedisk verksted/HUX kontornr"), massDeletion}),
        workshops,
        tables("HUX lokalt"),
        popup("&Diverse",
              {generalSettings, printSettings, invoiceNumberSettings, separator, reindexing, separator, merge,
               separator, outdated}),
    };
}

// The head office has neither the invoice search nor the merge, and its list of received
// settlements stands last under "Diverse".
Items menyblm()
{
    return {
        popup("&Regning", {invoiceList, invoicePrint}),
        popup("&Oppgjør",
              {chooser, controlReport, automaticRun, control, separator, combinedInvoice, detailList, separator,
               moving("Endre ortopedisk verksted/TK"), massDeletion}),
        workshops,
        tables("Trygdekontor"),
        popup("&Diverse", {generalSettings, printSettings, separator, reindexing, separator, overview}),
    };
}

// The local office alone has approval, the list of unread files, the run from diskette and the
// override code.
Items menytk()
{
    return {
        popup("&Regning", {invoiceList, invoicePrint, invoiceSearch}),
        popup("&Oppgjør",
              {chooser, controlReport, automaticRun, unreadFiles, disketteRun, control, separator, approval,
               combinedInvoice, detailList, separator, moving("Endre ortopedisk verksted/Ktr.nr"), massDeletion}),
        workshops,
        tables("HUX lokalt"),
        popup("&Diverse",
              {overview, separator, backup, restore, reindexing, separator, overrideCode, separator, printSettings,
               separator, officeInfo, separator, merge}),
    };
}

} // namespace

// Whatever is neither Workshop nor LocalOffice gets the head office's menus, so a new edition
// needs a branch of its own here. The result is a fresh copy, and callers that keep entries beyond
// it must copy them.
std::vector<MenuItem> menuOf(Edition edition)
{
    return edition == Edition::Workshop ? menylev() : edition == Edition::LocalOffice ? menytk() : menyblm();
}

} // namespace tambu
