#include "exchange/receipt_upload.h"

#include "frame/counters.h"
#include "frame/logs.h"
#include "platform/file_claim.h"
#include "platform/files.h"
#include "platform/ftp_client.h"
#include "platform/text.h"

namespace tambu {
namespace {

const QString waitingReceipts = "*.tmp";

void logFailure(TAMBUApp& goApp, const QString& kommentar)
{
    loggpgm(goApp, {"FTP-send, feil", kommentar});
}

/// Gives what went wrong; empty when the client is ready to send.
QString prepare(FtpClient& client, const TAMBUApp& goApp)
{
    if (const int code = client.start(); code < 0)
        return "Kan ikke starte FTP-klient, feil: " + QString::number(code);
    if (const int code = client.logIn(goApp.gcFTPServer, goApp.gcFTPUser, goApp.gcFTPPassword); code < 0)
        return "Innloggingsfeil FTP-klient, feil: " + QString::number(code);
    if (const int code = client.setServerDirectory(goApp.gcFTPDirectory); code < 0)
        return "Ugyld. til-katalog, feil: " + QString::number(code) + ' ' + goApp.gcFTPDirectory;
    client.useAsciiMode();
    if (const int code = client.setLocalDirectory(goApp.DirUtOk); code < 0)
        return "Ugyld. fra-katalog, feil: " + QString::number(code) + ' ' + goApp.DirUtOk;
    return {};
}

bool sendReceipt(TAMBUApp& goApp, FtpClient& client, const QString& tknr, const QString& listedName)
{
    // Held through the renaming until the file is deleted, so that a workstation that lists it under either name passes
    // it over, and draws no number for it.
    const std::optional<FileClaim> claim = FileClaim::take(joinPath(goApp.DirUtOk, listedName));
    if (!claim)
        return false;
    const int number = nyedinr(goApp);
    if (number == settingsRowLocked)
        return false;

    const QString stem = tknr.rightJustified(4, u'0') + zeroFilled(number, 4);
    const QString name = stem + ".tmp";
    const QString path = joinPath(goApp.DirUtOk, name);
    if (uppern(name) != uppern(listedName) && !renameFile(joinPath(goApp.DirUtOk, listedName), path)) {
        logFailure(goApp, "Feil v/rename til " + path);
        return false;
    }

    // The agency takes only .txt, so ours is the only copy that counts until the server has renamed its own.
    int code = client.upload(name);
    if (code == 0)
        code = client.rename(name, stem + ".txt");
    if (code < 0) {
        logFailure(goApp, "Feil " + QString::number(code) + " v/overføring av " + name);
        return false;
    }
    removeFile(path);
    return true;
}

} // namespace

void ftpsend(TAMBUApp& goApp, std::chrono::milliseconds patience)
{
    if (goApp.IngenRespons)
        return;
    if (!isReadableDirectory(goApp.DirUtOk)) {
        logFailure(goApp, "Klarer ikke lese fra " + joinPath(goApp.DirUtOk, waitingReceipts));
        return;
    }
    const std::vector<FileEntry> receipts = listFiles(goApp.DirUtOk, waitingReceipts);
    if (receipts.empty())
        return;

    FtpClient client(patience, [&goApp] { goApp.ui().keepAlive(); });
    if (const QString failure = prepare(client, goApp); !failure.isEmpty()) {
        logFailure(goApp, failure);
        return;
    }
    const QString tknr = trimBlanks(readOppsett(goApp.db()).tknr);
    int sent = 0;
    for (const FileEntry& receipt : receipts) {
        if (sendReceipt(goApp, client, tknr, receipt.name))
            ++sent;
    }
    if (sent > 0)
        loggpgm(goApp, {"FTP-sending", "Antall applik.kvitt.-filer sendt ok: " + QString::number(sent)});
}

} // namespace tambu
