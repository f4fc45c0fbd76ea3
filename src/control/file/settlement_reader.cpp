#include "control/file/settlement_reader.h"

#include "control/file/invoice.h"
#include "control/file/register_update.h"
#include "control/file/settlement_parser.h"
#include "frame/app.h"
#include "frame/counters.h"
#include "platform/files.h"

#include <QFile>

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

/// The work of the transaction. The parser has given its first rows, and with them the header.
ReadResult storeSettlement(TAMBUApp& goApp, SettlementParser parser, InvoiceRows& firstRows)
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

    Oppgjoer settlement = parser.header()->oppgjoer;
    settlement.oppgjoerid = result.id;
    settlement.oppgjoernr = result.number;
    settlement.logsignatur = goApp.BrukerId;
    settlement.logdato = goApp.today();
    goApp.db().insert(settlement);
    result.errorText = parser.errorText();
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

/// Whatever fails here leaves the file where it is; an earlier file of the same name is never lost.
bool fileAway(const TAMBUApp& goApp, const QString& path, const QString& directory)
{
    const QString target = joinPath(directory, HentFilNavn(path));
    if (fileExists(target) && !renameFile(target, unusedBackupPath(goApp, directory)))
        return false;
    return isOnDiskette(path) ? copyFile(path, target) : moveFile(path, target);
}

} // namespace

ReadResult lesavfil(TAMBUApp& goApp, const QString& path)
{
    Ui& ui = goApp.ui();
    const QString directory = HentKat(path).isEmpty() ? goApp.DirInn : HentKat(path);
    if (!isDirectory(directory) && !isOnDiskette(directory)) {
        ui.message("Katalog for innlesning finnes ikke: " + directory);
        return unreadable("Klarer ikke lese fra disk/diskettstasjon.");
    }

    const QString countLabel = "Regninger lest inn:";
    StatusWindow status(ui, {"Innlesing av oppgjør " + leftAligned(goApp.CurrOppgjoerNr, 9) + " pågår.", countLabel});
    const QString source = joinPath(directory, HentFilNavn(path));
    QFile file;
    if (!openPatiently(ui, file, source))
        return unreadable("Klarer ikke lese fra fil " + shownPath(path));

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
        result = goApp.db().transaction([&] { return storeSettlement(goApp, parser, rows); });
        takeCurrentNames(goApp, *parser.header());
    }
    file.close();

    result.aborted = ui.escapePressed();
    if (parser.header() && !result.hasSettlement())
        ui.message(result.errorText);
    // A settlement that got no id may get one in a later run. One whose number will not do never gets one, so its
    // file goes with the other faulty files.
    if (!result.aborted && result.id >= 0)
        result.filed = fileAway(goApp, source, result.errorText.isEmpty() ? goApp.DirInnBu : goApp.DirInnFeil);
    return result;
}

} // namespace tambu
