#include "control/file/settlement_reader.h"

#include "control/file/invoice.h"
#include "control/file/register_update.h"
#include "control/file/settlement_parser.h"
#include "frame/app.h"
#include "frame/counters.h"
#include "platform/files.h"

#include <QFile>

#include <thread>

namespace tambu {
namespace {

/// Far more than a month's work. It is fetched before the transaction, so that a slow disk holds up nobody else.
constexpr qsizetype bytesReadAhead = 4'000'000;

QString HentKat(const QString& path)
{
    const qsizetype separator = nativePath(path).lastIndexOf(u'/');
    return trimBlanks(path.left(separator >= 0 ? separator : path.indexOf(u':') + 1));
}

QString HentFilNavn(const QString& path)
{
    const qsizetype separator = nativePath(path).lastIndexOf(u'/');
    return path.mid((separator >= 0 ? separator : path.indexOf(u':')) + 1);
}

ReadResult unreadable(const QString& message)
{
    ErrorText errors;
    errors.add(ErrorText::noLine, message);
    return {.errorText = errors.text()};
}

bool openPatiently(Ui& ui, QFile& file, const QString& path)
{
    if (openFile(file, path, QIODevice::ReadOnly))
        return true;
    ui.notice("Oppgjør leses inn fra fil " + shownPath(path) + " Vennligst vent...", 3);
    return openFile(file, path, QIODevice::ReadOnly);
}

void storeRows(Store& db, int oppgjoerid, InvoiceRows& rows)
{
    for (Regning& invoice : rows.invoices)
        invoice.oppgjoerid = oppgjoerid;
    for (Varelinj& line : rows.lines)
        line.oppgjoerid = oppgjoerid;
    db.insertAll(rows.invoices);
    db.insertAll(rows.lines);
}

/// What the reading found of the file before it began.
struct ReadFile {
    QString name;
    FileStamp stamp;
};

/// Another program still writes the file, or another workstation holds every settlement: nothing of the reading is
/// kept, and the file waits for a later run.
struct LeftAlone {};

/// The work of the transaction. The parser has given its first rows, and with them the header.
ReadResult storeSettlement(TAMBUApp& goApp, SettlementParser parser, InvoiceRows& firstRows, const ReadFile& file)
{
    const Oppgjoer inFile = parser.header()->oppgjoer;
    updateRegisters(goApp, *parser.header());

    ReadResult result{.number = inFile.oppgjoernr,
                      .refund = inFile.sumrefusjon,
                      .version = inFile.versjonkontroll,
                      .partner = inFile.kommpart};
    result.id = nyoppgid(goApp);
    if (!result.hasSettlement()) {
        result.errorText = "Avbryter innlesning pga manglende intern oppgjørs-id";
        return result;
    }
    // Until the run has finished with the settlement, its lock tells the others that this workstation is still at it.
    RecordLock lock = goApp.locks().lockSettlementIfFree(result.id);
    if (!lock)
        throw LeftAlone();
    lock.keep();
    result.number = NyOppgNr(goApp, inFile.orgnummer, inFile.avdelingsnr, inFile.oppgjoernr);
    if (result.number.isEmpty()) {
        result.id = 0;
        result.errorText = "Avbryter innlesning pga manglende oppgjørsnr";
        return result;
    }
    if (goApp.isWorkshop() && inFile.oppgjoernr.size() >= 8 && !result.number.startsWith(inFile.oppgjoernr))
        result.remark = "Oppgjørsnr finnes fra før. Det er endret fra " + inFile.oppgjoernr + " til " + result.number;

    storeRows(goApp.db(), result.id, firstRows);
    while (!parser.atEnd()) {
        InvoiceRows rows = parser.readRows();
        storeRows(goApp.db(), result.id, rows);
    }

    result.errorText = parser.errorText();
    Oppgjoer settlement = parser.header()->oppgjoer;
    settlement.oppgjoerid = result.id;
    settlement.oppgjoernr = result.number;
    settlement.logsignatur = goApp.BrukerId;
    settlement.logdato = goApp.today();
    settlement.innfil = file.name;
    settlement.innfilid = file.stamp.text();
    settlement.innstatus = result.errorText.isEmpty() ? readingStage::toBackup : readingStage::toErrors;
    goApp.db().insert(settlement);
    return result;
}

void takeCurrentNames(TAMBUApp& goApp, const SettlementHeader& header)
{
    if (header.oppgjoer.orgnummer.isEmpty())
        return;
    if (!header.navn.isEmpty())
        goApp.CurrLeverandoerNavn = header.navn;
    if (!header.avdelingsnavn.isEmpty())
        goApp.CurrAvdelingsNavn = header.avdelingsnavn;
}

QString unusedBackupPath(const TAMBUApp& goApp, const QString& directory)
{
    for (qint64 tick = goApp.now().toMSecsSinceEpoch();; ++tick) {
        QString path = joinPath(directory, zeroFilled(tick % 100'000'000, 8) + ".REN");
        if (!fileExists(path))
            return path;
    }
}

/// A move to another disk copies the file and then removes it, and a workstation that died in between left both.
bool isCopyOf(const QString& path, const QString& original)
{
    constexpr qint64 largestFile = qint64{1} << 30;
    const auto stamp = fileStamp(path);
    if (!stamp || !fileStamp(original) || stamp->size != fileStamp(original)->size)
        return false;
    const std::optional<QByteArray> bytes = readFile(path, largestFile);
    return bytes && bytes == readFile(original, largestFile);
}

/// Whatever fails here leaves the file where it is; an earlier file of the same name is never lost.
bool fileAway(const TAMBUApp& goApp, const QString& path, const QString& directory)
{
    const QString target = joinPath(directory, HentFilNavn(path));
    if (!isOnDiskette(path) && isCopyOf(target, path))
        return removeFile(path);
    if (fileExists(target) && !renameFile(target, unusedBackupPath(goApp, directory)))
        return false;
    return isOnDiskette(path) ? copyFile(path, target) : moveFile(path, target);
}

/// Another program may still be writing a file that was written just now, with pauses between its lines. Such a file
/// is watched for a moment; false when it changed meanwhile. The file system's clock may differ from ours, so a time
/// ahead of it counts as just now.
bool staysQuiet(TAMBUApp& goApp, const QString& path, const FileStamp& stamp)
{
    using namespace std::chrono;
    const milliseconds quiet = goApp.environment().quietFile;
    const auto modified = time_point<system_clock, nanoseconds>(nanoseconds(stamp.modified));
    const auto watchedUntil = std::min(modified + quiet, system_clock::now() + quiet);
    if (system_clock::now() >= watchedUntil)
        return true;
    while (system_clock::now() < watchedUntil) {
        goApp.ui().keepAlive();
        std::this_thread::sleep_for(std::min(milliseconds(50), quiet));
    }
    return fileStamp(path) == stamp;
}

} // namespace

bool fileReadSettlement(const TAMBUApp& goApp, const QString& path, bool hadFaults)
{
    return fileAway(goApp, path, hadFaults ? goApp.DirInnFeil : goApp.DirInnBu);
}

ReadResult lesavfil(TAMBUApp& goApp, const QString& path, const RecordOfReading& record,
                    const BeforeFiling& beforeFilingAlone)
{
    const auto recorded = [&](ReadResult result) {
        if (record)
            record(result);
        return result;
    };
    Ui& ui = goApp.ui();
    const QString directory = HentKat(path).isEmpty() ? goApp.DirInn : HentKat(path);
    if (!isDirectory(directory) && !isOnDiskette(directory)) {
        ui.message("Katalog for innlesning finnes ikke: " + directory);
        return recorded(unreadable("Klarer ikke lese fra disk/diskettstasjon."));
    }

    const QString source = joinPath(directory, HentFilNavn(path));
    const std::optional<FileStamp> stamp = fileStamp(source);
    if (stamp && !staysQuiet(goApp, source, *stamp))
        return {.postponed = true};

    const QString countLabel = "Regninger lest inn:";
    StatusWindow status(ui, {"Innlesing av oppgjør " + leftAligned(goApp.CurrOppgjoerNr, 9) + " pågår.", countLabel});
    QFile file;
    if (!openPatiently(ui, file, source))
        return recorded(unreadable("Klarer ikke lese fra fil " + shownPath(path)));

    ui.escapePressed(); // an earlier press was not meant for this file
    LineReader lines(file, [&] { ui.keepAlive(); });
    lines.readAhead(bytesReadAhead);
    SettlementParser parser(std::move(lines), goApp.gcVariant, [&](int count) {
        if (isWorthShowing(count))
            status.setLine(1, countLabel + rightAligned(count, 6));
    });
    InvoiceRows rows = parser.readRows();

    ReadResult result{.errorText = parser.errorText()};
    if (parser.header()) {
        const ReadFile read{HentFilNavn(source), stamp.value_or(FileStamp())};
        try {
            result = goApp.db().transaction([&] {
                ReadResult stored = storeSettlement(goApp, parser, rows, read);
                // All of it has been read now, so one that has changed or grown meanwhile is still being written.
                if (fileStamp(source) != stamp)
                    throw LeftAlone();
                return recorded(stored);
            });
        } catch (const LeftAlone&) {
            return {.postponed = true};
        }
        takeCurrentNames(goApp, *parser.header());
    } else {
        result = recorded(result);
    }
    file.close();

    result.aborted = ui.escapePressed();
    if (parser.header() && !result.hasSettlement())
        ui.message(result.errorText);
    // A settlement that got no id may get one in a later run. One whose number will not do never gets one, so its
    // file goes with the other faulty files.
    if (!result.aborted && result.id >= 0
        && (result.hasSettlement() || !beforeFilingAlone || beforeFilingAlone(result)))
        result.filed = fileReadSettlement(goApp, source, !result.errorText.isEmpty());
    return result;
}

} // namespace tambu
