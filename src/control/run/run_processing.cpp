#include "control/run/run_processing.h"

#include "control/reports/prints.h"
#include "control/reports/run_summary.h"
#include "control/rules/settlement_rules.h"
#include "control/run/admission.h"
#include "frame/error_handler.h"
#include "frame/logs.h"
#include "platform/file_claim.h"
#include "platform/files.h"
#include "platform/text.h"

#include <QScopeGuard>

namespace tambu {
namespace {

/// Reads the row's file, and leaves its settlement current.
void lesinn(TAMBUApp& goApp, RunRow& row)
{
    goApp.CurrOppgjoerId = goApp.CurrLoepeNr = 0;
    goApp.CurrOppgjoerNr = trimBlanks(row.file.oppgjoernr);
    goApp.setCurrentDepartment(trimBlanks(row.file.orgnummer), row.file.avdelingsnr);
    goApp.VisCurr();

    const QString path = joinPath(goApp.DirInn, row.file.name);
    {
        const WaitText wait(goApp.ui(), "Oppgjør leses inn fra fil " + shownPath(path) + " Vennligst vent...");
        row.read = lesavfil(goApp, path);
    }
    row.messages = row.read.errorText;
    if (!row.read.remark.isEmpty())
        row.addNote(row.read.remark);
    // The receipt of a file whose settlement got no number of its own names the file's.
    if (!row.read.number.isEmpty())
        goApp.CurrOppgjoerNr = row.read.number;
    goApp.CurrOppgjoerId = std::max(row.read.id, 0);
    goApp.VisCurr();

    if (!row.read.errorText.isEmpty()) {
        const auto log = [&](const char* category, const QString& comment) {
            loggpgm(goApp, {category, comment, goApp.CurrOppgjoerId, goApp.CurrOrgNummer, goApp.CurrAvdelingsNr});
        };
        log("InnlesingsFeil", row.read.errorText);
        log("InnlesingsFeil2", shownPath(path));
    }
}

void samlerapp(TAMBUApp& goApp, const std::vector<RunRow>& uttab)
{
    const WaitText wait(goApp.ui(), "Vent litt, rapporten skrives ut...");
    goApp.ui().print(tamr4200(goApp.gcVariant, uttab));
}

void printPartTwoInvoices(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    struct Foreign {
        int lopenr;
        QString konvpas;
    };
    for (const Foreign& invoice : goApp.db().query<Foreign>(
             "SELECT lopenr, konvpas FROM regning WHERE oppgjoerid = ? AND godkjent AND konvpas <> '' ORDER BY lopenr",
             settlement.oppgjoerid)) {
        const auto country = indexOfCode(countries, invoice.konvpas);
        if (country && countries[*country].isInPartTwo(settlement.irladel1))
            tamb3100(goApp, invoice.lopenr);
    }
}

void printSettlement(TAMBUApp& goApp, const Oppsett& settings, int oppgjoerid)
{
    const auto settlement = findOppgjoer(goApp.db(), oppgjoerid);
    if (!settlement || !settlement->kontrollert)
        return;
    const RecordLock lock = goApp.locks().lockSettlement(oppgjoerid);
    if (!lock)
        return;
    goApp.SettCurr(oppgjoerid);
    if (settings.autorapp || settlement->antallavvist > 0 || settlement->merknad)
        tamb4110(goApp);
    if (settings.autosamleregn)
        tamb4400(goApp, goApp.isLocalOffice() ? Output::Printer : Output::None);
    if (settings.autoregn)
        printPartTwoInvoices(goApp, *settlement);
}

class Run {
public:
    Run(TAMBUApp& goApp, const RunHooks& hooks)
        : m_app(goApp)
        , m_hooks(hooks)
    {
    }

    void processFiles(const std::vector<WaitingFile>& files)
    {
        for (const WaitingFile& file : files) {
            if (m_aborted || m_app.ui().stopPressed())
                return;
            // Another workstation that runs at the same moment reads the files that it holds, or has filed them
            // since this one listed them. The claim lasts until the file has left the input directory. When the
            // directory itself has gone, that is nobody's work, and the reading says so.
            const auto claim = FileClaim::take(joinPath(m_app.DirInn, file.name));
            if (!claim && isDirectory(m_app.DirInn))
                continue;
            RunRow& row = m_uttab.emplace_back(RunRow{file, {.number = file.oppgjoernr}});
            processFile(row);
            row.leverandoerNavn = m_app.CurrLeverandoerNavn;
            row.avdelingsNavn = m_app.CurrAvdelingsNavn;
        }
    }

    void print()
    {
        const Oppsett settings = readOppsett(m_app.db());
        if (settings.autolist && !m_uttab.empty())
            samlerapp(m_app, m_uttab);
        if (m_aborted)
            return;
        for (const RunRow& row : m_uttab) {
            if (!row.marked)
                attempt(m_app, [&] { printSettlement(m_app, settings, row.read.id); });
        }
    }

private:
    void processFile(RunRow& row)
    {
        const bool wasRead = attempt(m_app, [&] { lesinn(m_app, row); });
        m_aborted = row.read.aborted;
        if (!wasRead)
            row.mark("Innlesingen ble ikke fullført på grunn av en feil");
        else if (!row.read.errorText.isEmpty())
            row.marked = !m_aborted || !row.read.hasSettlement();
        else if (!row.read.hasSettlement())
            row.mark("Filen inneholder ikke noe oppgjør");
        if (m_aborted)
            row.addNote("Innlesing avbrutt av bruker");

        int receiptError = 0;
        if (row.read.hasSettlement() && !row.marked && !m_aborted
            && !attempt(m_app, [&] { receiptError = examine(row); }))
            row.mark("Kontrollen ble ikke fullført på grunn av en feil");
        // A file that gave no settlement is answered once it has been filed: one that stays is read again later.
        const bool isDone = row.read.hasSettlement() || row.read.filed;
        if (isDone && m_app.isLocalOffice() && !isOnDiskette(m_app.DirInn))
            attempt(m_app, [&] { m_hooks.respons(m_app, answeredSettlement(row), receiptError); });
    }

    /// The settlement that the file gave, or else what the file said of it.
    Oppgjoer answeredSettlement(const RunRow& row) const
    {
        if (row.read.hasSettlement())
            return settlementOf(row);
        Oppgjoer inFile;
        inFile.orgnummer = row.file.orgnummer;
        inFile.avdelingsnr = row.file.avdelingsnr;
        inFile.oppgjoernr = row.file.oppgjoernr;
        inFile.senddato = row.file.senddato;
        inFile.sumrefusjon = row.file.sumrefusjon;
        inFile.kommpart = row.read.partner;
        return inFile;
    }

    /// Returns the error number for the receipt.
    int examine(RunRow& row)
    {
        const Admission admission = admitSettlement(m_app, settlementOf(row));
        if (!admission.note.isEmpty())
            row.addNote(admission.note);
        if (admission.refusal.isEmpty())
            control(row);
        else
            row.mark(admission.refusal);
        return admission.receiptError;
    }

    void control(RunRow& row)
    {
        RecordLock lock = m_app.locks().lockSettlement(row.read.id);
        if (!lock) {
            row.mark(heldByAnother);
            return;
        }
        lock.keep();
        const ControlResult result = tamb4250(m_app, row.read.id, ControlMode::Automatic, m_hooks.control);
        m_aborted = result.aborted;
        const Oppgjoer settlement = settlementOf(row);
        if (!result.rejectionText.isEmpty())
            row.mark(result.rejectionText);
        else if (!settlement.kontrollert && !m_aborted)
            row.mark(heldByAnother);
        row.counts = {settlement.antallregn, settlement.antallavvist};
    }

    Oppgjoer settlementOf(const RunRow& row) const
    {
        auto settlement = findOppgjoer(m_app.db(), row.read.id);
        if (!settlement)
            throw Failure(errorNumber::unknown, "Finner ikke oppgjøret i databasen.");
        return std::move(*settlement);
    }

    TAMBUApp& m_app;
    const RunHooks& m_hooks;
    std::vector<RunRow> m_uttab;
    bool m_aborted = false;
};

} // namespace

void utfoerktrl(TAMBUApp& goApp, const RunHooks& hooks, const std::vector<WaitingFile>& files)
{
    const auto letGo = qScopeGuard([&] {
        goApp.SettCurr(0);
        goApp.locks().releaseAll();
    });
    goApp.SettCurr(0);
    Run run(goApp, hooks);
    run.processFiles(files);
    if (goApp.isLocalOffice())
        uploadReceipts(goApp, hooks);
    goApp.SettCurr(0);
    run.print();
}

void uploadReceipts(TAMBUApp& goApp, const RunHooks& hooks)
{
    attempt(goApp, [&] { hooks.ftpsend(goApp); });
}

} // namespace tambu
