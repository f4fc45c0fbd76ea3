#include "exchange/receipt_upload.h"

#include "frame/counters.h"
#include "frame/logs.h"
#include "platform/file_claim.h"
#include "platform/files.h"
#include "platform/ftp_client.h"
#include "platform/text.h"

#include <QRegularExpression>

namespace tambu {
namespace {

const QString waitingReceipts = "*.tmp";
const QString unfinishedReceipts = "*.tm0";
constexpr qint64 largestReceipt = 1 << 20;

void logFailure(TAMBUApp& goApp, const QString& kommentar)
{
    loggpgm(goApp, {"FTP-send, feil", kommentar});
}

QString stemOf(const QString& name)
{
    return name.left(name.size() - waitingReceipts.size() + 1);
}

/// A receipt that a dead workstation wrote and did not rename is uploaded when its number was committed: its settlement
/// then records it, or, for a file that gave no settlement, the settings do, or it bears the last number drawn (the
/// next run uploads before it writes). Any other was never counted as written, and the reading that it was for is
/// answered again.
void finishUnfinishedReceipts(TAMBUApp& goApp)
{
    const std::vector<FileEntry> files = listFiles(goApp.DirUtOk, unfinishedReceipts);
    if (files.empty())
        return;
    const Oppsett office = readOppsett(goApp.db());
    const QString lastDrawn = trimBlanks(office.tknr) + zeroFilled(office.ftpmeldnr, 4);
    for (const FileEntry& file : files) {
        const QString path = joinPath(goApp.DirUtOk, file.name);
        const QString stem = stemOf(file.name);
        const QString finished = joinPath(goApp.DirUtOk, stem + ".tmp");
        // The one who writes it holds it until it has its finished name.
        const std::optional<FileClaim> claim = FileClaim::take(path, {finished});
        if (!claim)
            continue;
        if (stem == lastDrawn || recordsReceipt(office.kvittinnfil, stem)
            || goApp.db().queryOne<int>("SELECT oppgjoerid FROM oppgjoer WHERE kvittfil = ?", stem)) {
            if (!renameFile(path, finished))
                logFailure(goApp, "Feil v/rename til " + finished);
        } else {
            removeFile(path);
        }
    }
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

/// The server stores the file with line ends of its own.
bool isSameReceipt(QByteArray local, QByteArray remote)
{
    return local.replace('\r', "") == remote.replace('\r', "");
}

enum class OnServer {
    Missing,
    Delivered,  ///< as .txt, which the agency takes
    Unfinished, ///< as .tmp, where it still waits to be renamed
    Unknown,    ///< the server did not say
};

/// A file that bears an upload name may have got across under it before a workstation that died could delete it.
OnServer lookOnServer(FtpClient& client, const QString& tknr, const QString& name, const QByteArray& bytes, int& code)
{
    static const QRegularExpression digits("^\\d{4}\\.tmp$", QRegularExpression::CaseInsensitiveOption);
    if (!name.startsWith(tknr.rightJustified(4, u'0')) || !digits.match(name.mid(4)).hasMatch())
        return OnServer::Missing;
    for (const auto& [serverName, found] :
         {std::pair(stemOf(name) + ".txt", OnServer::Delivered), std::pair(name, OnServer::Unfinished)}) {
        QByteArray remote;
        code = client.download(serverName, remote);
        if (code == 0 && isSameReceipt(bytes, remote))
            return found;
        if (code < 0 && code != FtpClient::missingFile)
            return OnServer::Unknown;
    }
    code = 0;
    return OnServer::Missing;
}

bool sendReceipt(TAMBUApp& goApp, FtpClient& client, const QString& tknr, const QString& listedName,
                 const QStringList& otherNames)
{
    // Held through the renaming until the file is deleted, so that a workstation that lists it under either name passes
    // it over, and draws no number for it.
    const QString listedPath = joinPath(goApp.DirUtOk, listedName);
    const std::optional<FileClaim> claim = FileClaim::take(listedPath, otherNames);
    if (!claim)
        return false;

    const std::optional<QByteArray> bytes = readFile(listedPath, largestReceipt);
    int code = 0;
    switch (bytes ? lookOnServer(client, tknr, listedName, *bytes, code) : OnServer::Missing) {
    case OnServer::Delivered:
        removeFile(listedPath);
        return true;
    case OnServer::Unfinished:
        if (client.rename(listedName, stemOf(listedName) + ".txt") == 0) {
            removeFile(listedPath);
            return true;
        }
        // Left as it is there, where the agency does not take it, and sent again.
        break;
    case OnServer::Unknown:
        logFailure(goApp, "Feil " + QString::number(code) + " v/overføring av " + listedName);
        return false;
    case OnServer::Missing:
        break;
    }

    const int number = nyedinr(goApp);
    if (number == settingsRowLocked)
        return false;

    const QString stem = tknr.rightJustified(4, u'0') + zeroFilled(number, 4);
    const QString name = stem + ".tmp";
    const QString path = joinPath(goApp.DirUtOk, name);
    if (uppern(name) != uppern(listedName) && !renameFile(listedPath, path)) {
        logFailure(goApp, "Feil v/rename til " + path);
        return false;
    }

    // The agency takes only .txt, so ours is the only copy that counts until the server has renamed its own.
    code = client.upload(name);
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
    finishUnfinishedReceipts(goApp);
    const std::vector<FileEntry> receipts = listFiles(goApp.DirUtOk, waitingReceipts);
    if (receipts.empty())
        return;

    FtpClient client(patience, [&goApp] { goApp.ui().keepAlive(); });
    if (const QString failure = prepare(client, goApp); !failure.isEmpty()) {
        logFailure(goApp, failure);
        return;
    }
    const QString tknr = trimBlanks(readOppsett(goApp.db()).tknr);
    // A receipt that a dead workstation left under two names, half way from one to the other, is sent under one.
    QStringList names;
    for (const FileEntry& receipt : receipts)
        names += joinPath(goApp.DirUtOk, receipt.name);
    int sent = 0;
    for (const FileEntry& receipt : receipts) {
        if (sendReceipt(goApp, client, tknr, receipt.name, names))
            ++sent;
    }
    if (sent > 0)
        loggpgm(goApp, {"FTP-sending", "Antall applik.kvitt.-filer sendt ok: " + QString::number(sent)});
}

} // namespace tambu
