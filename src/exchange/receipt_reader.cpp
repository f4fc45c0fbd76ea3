#include "exchange/receipt_reader.h"

#include "database/send_state.h"
#include "exchange/receipt.h"
#include "frame/app.h"
#include "frame/error_handler.h"
#include "platform/files.h"

namespace tambu {
namespace {

/// Far beyond any real receipt, and still read in a moment at every start.
constexpr qint64 largestReceipt = 4 << 20;

/// Of several settlements that went out under the same number, the last one sent.
std::optional<int> settlementOf(Store& db, const Receipt& receipt)
{
    if (receipt.orgnummer.size() != 9 || receipt.oppgjoernr.size() != 8)
        return std::nullopt;
    return db.queryOne<int>("SELECT oppgjoerid FROM oppgjoer WHERE orgnummer = ? AND avdelingsnr = ?"
                            " AND substr(oppgjoernr, 1, 8) = ? ORDER BY sendtok DESC, oppgjoerid DESC",
                            receipt.orgnummer, receipt.avdelingsnr, receipt.oppgjoernr);
}

bool SettStatus(TAMBUApp& goApp, const Receipt& receipt)
{
    Store& db = goApp.db();
    const std::optional<int> id = settlementOf(db, receipt);
    const RecordLock lock = id ? goApp.locks().lockSettlement(*id) : RecordLock();
    if (!lock)
        return false;
    return db.transaction([&] {
        std::optional<Oppgjoer> row = findOppgjoer(db, *id);
        if (!row)
            return false;
        row->sendtstatus = withSendMark(row->sendtstatus, sendPosition::sendt + receipt.stage,
                                        receipt.rejected ? markFailed : markDone);
        if (receipt.rejected)
            row->edimelding = receipt.text + (row->edimelding.isEmpty() ? "" : "\n\n") + row->edimelding;
        db.update(*row, "WHERE oppgjoerid = ?", *id);
        return true;
    });
}

/// It must not be applied again at the next start. Where the directory allows no deleting, the file is left empty.
void dispose(const TAMBUApp& goApp, const QString& path)
{
    if (!removeFile(path) && !emptyFile(path))
        writeErrorLog(goApp, Failure(errorNumber::accessDenied, "Klarer ikke slette fil " + shownPath(path)));
}

void applyReceipts(TAMBUApp& goApp, const QString& pattern, std::optional<Receipt> (*parse)(QByteArrayView))
{
    for (const FileEntry& file : listFiles(goApp.DirUtOk, pattern)) {
        const QString path = joinPath(goApp.DirUtOk, file.name);
        if (!isWritableFile(path))
            continue;
        const std::optional<QByteArray> bytes = readFile(path, largestReceipt);
        const std::optional<Receipt> receipt = bytes ? parse(*bytes) : std::nullopt;
        attempt(goApp, [&] {
            if (receipt && SettStatus(goApp, *receipt))
                dispose(goApp, path);
        });
    }
}

} // namespace

void lesmeld(TAMBUApp& goApp)
{
    applyReceipts(goApp, "*.ok*", parseTextReceipt);
    applyReceipts(goApp, "*.xml", parseXmlReceipt);
}

} // namespace tambu
