#include "control/file/send_file.h"

#include "control/credit/credited_flags.h"
#include "control/file/settlement_file.h"
#include "frame/app.h"
#include "frame/error_handler.h"
#include "platform/code_page.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace tambu {
namespace {

constexpr int highestEdinr = 9999;

QString drawSendNumber(TAMBUApp& goApp)
{
    Store& db = goApp.db();
    const QDate today = goApp.today();
    int edinr = 0;
    changeSettings(goApp, [&] {
        const Oppsett settings = readOppsett(db);
        edinr = settings.edidato == today ? std::min(settings.edinr + 1, highestEdinr) : 1;
        db.execute("UPDATE oppsett SET edidato = ?, edinr = ?", today, edinr);
    });
    return today.toString("MMdd") + zeroFilled(edinr, 4);
}

/// The current settlement with today's send date; nothing when it or its department is gone.
std::optional<Oppgjoer> stampSettlement(TAMBUApp& goApp, const SendPaths& paths)
{
    Store& db = goApp.db();
    if (!findAvdeling(db, goApp.CurrOrgNummer, goApp.CurrAvdelingsNr))
        return std::nullopt;
    changeSettlement(goApp, goApp.CurrOppgjoerId, [&] {
        db.execute("UPDATE oppgjoer SET senddato = ?, versjonsend = ? WHERE oppgjoerid = ?", goApp.today(), gcVersjon,
                   goApp.CurrOppgjoerId);
        // The name is free again because the EDI program has taken the file that bore it. Were it still recorded, a
        // start after a kill would hand over under it a file whose sending is not.
        db.execute("UPDATE oppgjoer SET sendfil = '' WHERE sendfil = ?", paths.name());
    });
    return findOppgjoer(db, goApp.CurrOppgjoerId);
}

/// Nothing when the user pressed Esc.
std::optional<std::vector<Invoice>> approvedInvoices(TAMBUApp& goApp, const QString& sendPath)
{
    const auto countLine = [](std::size_t count) {
        return "pågår. Antall regninger skrevet:" + rightAligned(static_cast<std::int64_t>(count), 5);
    };
    StatusWindow status(goApp.ui(), {"Skriving av regninger til fil " + sendPath, countLine(0)});

    Store& db = goApp.db();
    const int id = goApp.CurrOppgjoerId;
    std::map<int, std::vector<Varelinj>> linesByInvoice;
    for (Varelinj& line : db.select<Varelinj>("WHERE oppgjoerid = ? ORDER BY lopenr, linjenr, rowid", id))
        linesByInvoice[line.lopenr].push_back(std::move(line));

    std::vector<Invoice> invoices;
    for (const Regning& invoice : db.select<Regning>("WHERE oppgjoerid = ? AND godkjent ORDER BY lopenr", id)) {
        invoices.push_back({invoice, std::move(linesByInvoice[invoice.lopenr])});
        status.setLine(1, countLine(invoices.size()));
        if (goApp.ui().escapePressed())
            return std::nullopt;
    }
    return invoices;
}

bool addsUp(const std::vector<Invoice>& invoices, const Oppgjoer& settlement)
{
    Amount sum;
    for (const Invoice& invoice : invoices)
        sum += invoice.regning.sumrefusjon;
    return std::ssize(invoices) == settlement.antallregn - settlement.antallavvist && sum == settlement.sumrefusjon
        && sum == settlement.total();
}

/// Made anew and for its owner alone, since the temp directory may be shared and the file holds the password.
bool savePrivateFile(const QString& path, const QByteArray& bytes)
{
    QFile file(resolvePath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written)
        file.remove();
    return written;
}

// The EDI program takes any .qdx it sees, so the file gets that name only when the sending is recorded, and the
// record names the file, so that a start after a kill between the two can finish the rename.
bool release(TAMBUApp& goApp, const SendPaths& paths, const std::function<void()>& recordHandOver)
{
    Store& db = goApp.db();
    const int id = goApp.CurrOppgjoerId;
    std::optional<Oppgjoer> before;
    auto withdraw = qScopeGuard([&] { removeFile(paths.unfinished); });
    db.transaction([&] {
        before = findOppgjoer(db, id);
        recordHandOver();
        db.execute("UPDATE oppgjoer SET sendfil = ? WHERE oppgjoerid = ?", paths.name(), id);
    });
    withdraw.dismiss();
    if (renameFile(paths.unfinished, paths.finished))
        return true;
    // Nothing went out, and the unfinished file stays only until the next start, as its name is no longer recorded.
    // An earlier sending's name is not given back: its file is out, and the name may be another's by now.
    if (!before)
        return false;
    db.transaction([&] {
        db.execute(
            "UPDATE oppgjoer SET sendtstatus = ?, sendtok = ?, sendfil = '' WHERE oppgjoerid = ? AND sendfil = ?",
            before->sendtstatus, before->sendtok, id, paths.name());
    });
    return false;
}

bool handOver(TAMBUApp& goApp, const QByteArray& bytes, const SendPaths& paths,
              const std::function<void()>& recordHandOver)
{
    const QString temporary = goApp.temporarySendFile();
    if (!savePrivateFile(temporary, bytes))
        return false;
    // Written into the file that reserves the name, which the sender holds for as long as it sends.
    if (!fillFile(temporary, paths.unfinished)) {
        goApp.ui().message("Klarte ikke å kopiere til " + paths.unfinished + "\nOppgjøret ligger på fil " + temporary);
        return false;
    }
    removeFile(temporary);
    if (!release(goApp, paths, recordHandOver)) {
        goApp.ui().message("Klarte ikke å endre navnet fra \n" + paths.unfinished + " til " + paths.finished
                           + "\nOppgjøret ligger på fil " + paths.unfinished);
        return false;
    }
    return true;
}

} // namespace

QString SendPaths::name() const
{
    return QFileInfo(unfinished).completeBaseName();
}

QString unsendableTextError(const QString& what, const QString& entry)
{
    if (fromCodePage(toCodePage(entry)) == entry)
        return {};
    return what + " inneholder tegn som ikke kan sendes. Bruk bare vesteuropeiske bokstaver og tegn.";
}

HandOver skrivfil(TAMBUApp& goApp, const SendPaths& paths, const EdiCredentials& credentials,
                  const std::function<void()>& recordHandOver)
{
    // What a failed copy left behind holds a password.
    removeFile(goApp.temporarySendFile());

    const std::optional<Oppgjoer> settlement = stampSettlement(goApp, paths);
    const QString sendNumber = drawSendNumber(goApp);
    if (!settlement)
        return HandOver::Failed;
    std::optional<std::vector<Invoice>> invoices = approvedInvoices(goApp, paths.finished);
    if (!invoices)
        return HandOver::Aborted;
    if (!addsUp(*invoices, *settlement)) {
        demandNewControl(goApp.db(), settlement->oppgjoerid);
        return HandOver::Unbalanced;
    }

    const std::optional<QByteArray> bytes = settlementFileBytes({
        .oppgjoer = *settlement,
        .navn = goApp.CurrLeverandoerNavn,
        .avdelingsnavn = goApp.CurrAvdelingsNavn,
        .invoices = std::move(*invoices),
        .ediformatnr = std::max(readOppsett(goApp.db()).ediformatnr, 0),
        .ediHeader = EdiHeader{sendNumber, credentials.certificateId, credentials.password},
    });
    return bytes && handOver(goApp, *bytes, paths, recordHandOver) ? HandOver::Done : HandOver::Failed;
}

} // namespace tambu
