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

/// Stored with the reading, so that a file is never read without its faults in the log.
void logFaults(TAMBUApp& goApp, const ReadResult& read, const QString& path)
{
    if (read.errorText.isEmpty())
        return;
    const auto log = [&](const char* category, const QString& comment) {
        loggpgm(goApp, {category, comment, std::max(read.id, 0), goApp.CurrOrgNummer, goApp.CurrAvdelingsNr});
    };
    log("InnlesingsFeil", read.errorText);
    log("InnlesingsFeil2", shownPath(path));
}

/// Reads the row's file, and leaves its settlement current.
void lesinn(TAMBUApp& goApp, RunRow& row, const BeforeFiling& beforeFilingAlone)
{
    goApp.CurrOppgjoerId = goApp.CurrLoepeNr = 0;
    goApp.CurrOppgjoerNr = trimBlanks(row.file.oppgjoernr);
    goApp.setCurrentDepartment(trimBlanks(row.file.orgnummer), row.file.avdelingsnr);
    goApp.VisCurr();

    const QString path = joinPath(goApp.DirInn, row.file.name);
    {
        const WaitText wait(goApp.ui(), "Oppgjør leses inn fra fil " + shownPath(path) + " Vennligst vent...");
        row.read = lesavfil(
            goApp, path, [&](const ReadResult& read) { logFaults(goApp, read, path); }, beforeFilingAlone);
    }
    if (row.read.postponed)
        return;
    row.messages = row.read.errorText;
    if (!row.read.remark.isEmpty())
        row.addNote(row.read.remark);
    // The receipt of a file whose settlement got no number of its own names the file's.
    if (!row.read.number.isEmpty())
        goApp.CurrOppgjoerNr = row.read.number;
    goApp.CurrOppgjoerId = std::max(row.read.id, 0);
    goApp.VisCurr();
}

/// What a file that gave no settlement said of it.
Oppgjoer settlementInFile(const WaitingFile& file, const ReadResult& read)
{
    Oppgjoer inFile;
    inFile.orgnummer = file.orgnummer;
    inFile.avdelingsnr = file.avdelingsnr;
    inFile.oppgjoernr = file.oppgjoernr;
    inFile.senddato = file.senddato;
    inFile.sumrefusjon = file.sumrefusjon;
    inFile.kommpart = read.partner;
    return inFile;
}

/// Where a settlement file from the input directory is filed.
QStringList filedPaths(const TAMBUApp& goApp, const QString& name)
{
    return {joinPath(goApp.DirInnBu, name), joinPath(goApp.DirInnFeil, name)};
}

/// Whether a run has stored this file's reading, and has not yet filed it.
bool isReadAlready(Store& db, const QString& path, const QString& name)
{
    const std::optional<FileStamp> stamp = fileStamp(path);
    return stamp
        && db.value<bool>("SELECT 1 FROM oppgjoer WHERE innstatus <> ? AND innfil = ? AND innfilid = ?",
                          readingStage::finished, name, stamp->text());
}

/// The run's row of a settlement whose reading another run stored, as that run would have made it once it had filed
/// the file, and once it had controlled the settlement, where the control's last commit was made.
RunRow rowOfStoredReading(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    Store& db = goApp.db();
    const bool hadFaults = readingStage::hadFaults(settlement.innstatus);
    const QString faults = !hadFaults
        ? QString()
        : db.value<QString>("SELECT kommentar FROM logg WHERE kategori = 'InnlesingsFeil' AND oppgjoerid = ?"
                            " ORDER BY rowid DESC LIMIT 1",
                            settlement.oppgjoerid);
    RunRow row = {
        .file = {settlement.innfil,
                 settlement.orgnummer,
                 settlement.avdelingsnr,
                 {},
                 {},
                 settlement.oppgjoernr,
                 settlement.senddato,
                 settlement.sumrefusjon},
        .read = {.id = settlement.oppgjoerid,
                 .number = settlement.oppgjoernr,
                 .errorText = faults,
                 .refund = settlement.sumrefusjon,
                 .version = settlement.versjonkontroll,
                 .partner = settlement.kommpart,
                 .filed = true},
        .marked = hadFaults,
        .messages = faults,
    };
    if (hadFaults)
        return row;
    // Only the control's last commit stores the report.
    if (!db.value<bool>("SELECT 1 FROM oppgjrapp WHERE oppgjoerid = ?", settlement.oppgjoerid)) {
        // One that the tests before the control made invalid, and that has been answered, is not tested again.
        const QString refusal = refusalOf(settlement).refusal;
        if (settlement.innstatus != readingStage::toBackup && !refusal.isEmpty())
            row.mark(refusal);
        return row;
    }
    row.counts = {settlement.antallregn, settlement.antallavvist};
    if (const QString rejection = rejectionOf(goApp, settlement); !rejection.isEmpty())
        row.mark(rejection);
    else if (!settlement.kontrollert)
        row.mark(heldByAnother);
    return row;
}

bool isWaitingForPrints(int stage)
{
    return stage == readingStage::toPrint || stage == readingStage::toList;
}

/// The run's row of a settlement whose reading another run finished but for its prints.
RunRow rowWaitingForPrints(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    RunRow row = rowOfStoredReading(goApp, settlement);
    row.marked = settlement.innstatus == readingStage::toList;
    // The faults of its file, which its stage no longer tells.
    if (const QString faults = goApp.db().value<QString>("SELECT kommentar FROM logg WHERE kategori = 'InnlesingsFeil'"
                                                         " AND oppgjoerid = ? ORDER BY rowid DESC LIMIT 1",
                                                         settlement.oppgjoerid);
        !faults.isEmpty()) {
        row.messages = row.read.errorText = faults;
    }
    return row;
}

bool samlerapp(TAMBUApp& goApp, const std::vector<RunRow>& uttab)
{
    const WaitText wait(goApp.ui(), "Vent litt, rapporten skrives ut...");
    return goApp.ui().print(tamr4200(goApp.gcVariant, uttab));
}

bool printPartTwoInvoices(TAMBUApp& goApp, const Oppgjoer& settlement)
{
    bool printed = true;
    struct Foreign {
        int lopenr;
        QString konvpas;
    };
    for (const Foreign& invoice : goApp.db().query<Foreign>(
             "SELECT lopenr, konvpas FROM regning WHERE oppgjoerid = ? AND godkjent AND konvpas <> '' ORDER BY lopenr",
             settlement.oppgjoerid)) {
        const auto country = indexOfCode(countries, invoice.konvpas);
        if (country && countries[*country].isInPartTwo(settlement.irladel1))
            printed = printInvoice(goApp, invoice.lopenr) && printed;
    }
    return printed;
}

/// False when a print failed.
bool printSettlement(TAMBUApp& goApp, const Oppsett& settings, int oppgjoerid)
{
    const auto settlement = findOppgjoer(goApp.db(), oppgjoerid);
    if (!settlement || !settlement->kontrollert)
        return true;
    const RecordLock lock = goApp.locks().lockSettlement(oppgjoerid);
    if (!lock)
        return true;
    goApp.SettCurr(oppgjoerid);
    bool printed = true;
    if (settings.autorapp || settlement->antallavvist > 0 || settlement->merknad)
        printed = tamb4110(goApp) && printed;
    if (settings.autosamleregn)
        printed = tamb4400(goApp, goApp.isLocalOffice() ? Output::Printer : Output::None) && printed;
    if (settings.autoregn)
        printed = printPartTwoInvoices(goApp, *settlement) && printed;
    return printed;
}

class Run {
public:
    Run(TAMBUApp& goApp, const RunHooks& hooks)
        : m_app(goApp)
        , m_hooks(hooks)
    {
    }

    /// Finishes what runs stored and did not finish: those whose workstation died, and those that the user ended
    /// before their files were filed. Another workstation's run that still goes on holds its settlements' locks.
    void takeOverUnfinished()
    {
        // Their files are looked for in the input directory, which a run from a diskette does not see.
        if (isOnDiskette(m_app.DirInn))
            return;
        Store& db = m_app.db();
        for (const int id : db.query<int>("SELECT oppgjoerid FROM oppgjoer WHERE innstatus <> ? ORDER BY oppgjoerid",
                                          readingStage::finished)) {
            if (m_aborted || m_app.ui().stopPressed())
                return;
            RecordLock lock = m_app.locks().lockSettlementIfFree(id);
            const std::optional<Oppgjoer> settlement = lock ? findOppgjoer(db, id) : std::nullopt;
            if (!settlement || settlement->innstatus == readingStage::finished)
                continue;
            lock.keep();
            bool filed = false;
            attempt(m_app, [&] { filed = fileStoredReading(*settlement); });
            // Where another workstation holds the file for a moment, a later run finishes the reading.
            if (!filed)
                continue;
            if (isWaitingForPrints(settlement->innstatus)) {
                m_app.SettCurr(id);
                keep(rowWaitingForPrints(m_app, *settlement));
                continue;
            }
            const bool isAnswered = settlement->innstatus == readingStage::fileToBackup
                || settlement->innstatus == readingStage::fileToErrors;
            RunRow row = rowOfStoredReading(m_app, *settlement);
            m_app.SettCurr(id);
            // Its prints may not have been made.
            if (isAnswered)
                attempt(m_app, [&] { markWaitingForPrints(row); });
            else
                finish(row);
            keep(std::move(row));
        }
    }

    void processFiles(const std::vector<WaitingFile>& files)
    {
        for (const WaitingFile& file : files) {
            if (m_aborted || m_app.ui().stopPressed())
                return;
            // Another workstation that runs at the same moment reads the files that it holds, or has filed them
            // since this one listed them. The claim lasts until the file has left the input directory. When the
            // directory itself has gone, that is nobody's work, and the reading says so.
            const QString path = joinPath(m_app.DirInn, file.name);
            const auto claim = FileClaim::take(path, filedPaths(m_app, file.name));
            if (!claim && isDirectory(m_app.DirInn))
                continue;
            // The run that takes over its settlement files it.
            if (claim && isReadAlready(m_app.db(), path, file.name))
                continue;
            RunRow row{file, {.number = file.oppgjoernr}};
            processFile(row);
            if (!row.read.postponed)
                keep(std::move(row));
        }
    }

    bool hasRows() const { return !m_uttab.empty(); }

    void print()
    {
        const Oppsett settings = readOppsett(m_app.db());
        const bool isListed = !settings.autolist || m_uttab.empty() || samlerapp(m_app, m_uttab);
        // A reading is finished only when its prints are made: one whose run dies among them, or whose print fails, is
        // left to the next run, which makes them again.
        for (const RunRow& row : m_uttab) {
            bool isPrinted = isListed;
            if (!row.marked && !m_aborted) {
                bool made = false;
                isPrinted =
                    attempt(m_app, [&] { made = printSettlement(m_app, settings, row.read.id); }) && made && isPrinted;
            }
            if (isPrinted && row.read.hasSettlement())
                attempt(m_app, [&] { markPrinted(row.read.id); });
        }
    }

private:
    void processFile(RunRow& row)
    {
        const bool wasRead = attempt(m_app, [&] {
            lesinn(m_app, row, [&](const ReadResult& read) { return answerFileAlone(row.file, read); });
        });
        if (row.read.postponed)
            return;
        m_aborted = row.read.aborted;
        if (!wasRead)
            row.mark("Innlesingen ble ikke fullført på grunn av en feil");
        else if (!row.read.errorText.isEmpty())
            row.marked = !m_aborted || !row.read.hasSettlement();
        else if (!row.read.hasSettlement())
            row.mark("Filen inneholder ikke noe oppgjør");
        if (m_aborted)
            row.addNote("Innlesing avbrutt av bruker");
        // The next run files it, and controls and answers it, rather than reading it again.
        if (!m_aborted || !row.read.hasSettlement())
            finish(row);
    }

    /// The control, unless it is committed, and at the local office the receipt; then only the prints wait. A reading
    /// whose receipt is not written and recorded is answered by a later run.
    void finish(RunRow& row)
    {
        int receiptError = 0;
        if (row.read.hasSettlement() && !row.marked && !row.counts && !m_aborted
            && !attempt(m_app, [&] { receiptError = examine(row); }))
            row.mark("Kontrollen ble ikke fullført på grunn av en feil");
        if (!row.read.hasSettlement())
            return;
        bool isAnswered = true;
        if (answersHere()) {
            isAnswered = false;
            attempt(m_app, [&] { isAnswered = m_hooks.respons(m_app, settlementOf(row), receiptError); });
        }
        if (!isAnswered)
            return;
        if (row.read.filed)
            attempt(m_app, [&] { markWaitingForPrints(row); });
        else
            attempt(m_app, [&] { markFinished(row.read.id, false); });
    }

    /// Files the settlement file of a stored reading, unless it has left the input directory already. False when it
    /// stays there.
    bool fileStoredReading(const Oppgjoer& settlement) const
    {
        const QString path = joinPath(m_app.DirInn, settlement.innfil);
        if (settlement.innfil.isEmpty() || !isReadAlready(m_app.db(), path, settlement.innfil))
            return true;
        // A claim finishes a filing that a workstation left half done, where the file system moves by a link and an
        // unlink, and gets nothing.
        const auto claim = FileClaim::take(path, filedPaths(m_app, settlement.innfil));
        if (!claim)
            return !isReadAlready(m_app.db(), path, settlement.innfil);
        return fileReadSettlement(m_app, path, readingStage::hadFaults(settlement.innstatus));
    }

    /// A file that could not be filed is filed by a later run, which does nothing else with it.
    void markFinished(int oppgjoerid, bool isFiled) const
    {
        if (!isFiled) {
            markReadingAnswered(m_app.db(), oppgjoerid);
            return;
        }
        m_app.db().execute("UPDATE oppgjoer SET innstatus = ?, innfil = '', innfilid = '' WHERE oppgjoerid = ?",
                           readingStage::finished, oppgjoerid);
    }

    /// The file's name stays for the run's report.
    void markWaitingForPrints(const RunRow& row) const
    {
        m_app.db().execute("UPDATE oppgjoer SET innstatus = ?, innfilid = '' WHERE oppgjoerid = ?",
                           row.marked ? readingStage::toList : readingStage::toPrint, row.read.id);
    }

    void markPrinted(int oppgjoerid) const
    {
        m_app.db().execute("UPDATE oppgjoer SET innstatus = ?, innfil = ''"
                           " WHERE oppgjoerid = ? AND innstatus IN (?, ?)",
                           readingStage::finished, oppgjoerid, readingStage::toPrint, readingStage::toList);
    }

    void keep(RunRow row)
    {
        row.leverandoerNavn = m_app.CurrLeverandoerNavn;
        row.avdelingsNavn = m_app.CurrAvdelingsNavn;
        m_uttab.push_back(std::move(row));
    }

    bool answersHere() const { return m_app.isLocalOffice() && !isOnDiskette(m_app.DirInn); }

    /// A file that gave no settlement is answered before it is filed, since nothing stored tells of it afterwards; one
    /// whose receipt is not written stays to be read again. The receipt's commit records the file, which a run that
    /// dies before the filing leaves to be filed, and not answered again.
    bool answerFileAlone(const WaitingFile& file, const ReadResult& read)
    {
        if (!answersHere())
            return true;
        Oppgjoer inFile = settlementInFile(file, read);
        inFile.innfil = file.name;
        inFile.innfilid = fileStamp(joinPath(m_app.DirInn, file.name)).value_or(FileStamp()).text();
        if (recordsAnswerTo(readOppsett(m_app.db()).kvittinnfil, inFile))
            return true;
        bool isAnswered = false;
        attempt(m_app, [&] { isAnswered = m_hooks.respons(m_app, inFile, 0); });
        return isAnswered;
    }

    /// Returns the error number for the receipt.
    int examine(RunRow& row)
    {
        // A run that died after the tests had made the settlement invalid is not followed by a second test.
        const Oppgjoer settlement = settlementOf(row);
        const Admission admission = settlement.ugyldig ? refusalOf(settlement) : admitSettlement(m_app, settlement);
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

bool utfoerktrl(TAMBUApp& goApp, const RunHooks& hooks, const std::vector<WaitingFile>& files)
{
    const auto letGo = qScopeGuard([&] {
        goApp.SettCurr(0);
        goApp.locks().releaseAll();
    });
    goApp.SettCurr(0);
    Run run(goApp, hooks);
    run.takeOverUnfinished();
    run.processFiles(files);
    if (goApp.isLocalOffice())
        uploadReceipts(goApp, hooks);
    goApp.SettCurr(0);
    run.print();
    return run.hasRows();
}

bool hasUnfinishedReadings(TAMBUApp& goApp)
{
    return goApp.db().value<bool>("SELECT 1 FROM oppgjoer WHERE innstatus <> ?", readingStage::finished);
}

void uploadReceipts(TAMBUApp& goApp, const RunHooks& hooks)
{
    attempt(goApp, [&] { hooks.ftpsend(goApp); });
}

} // namespace tambu
