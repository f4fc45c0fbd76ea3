#include "exchange/receipt_reader.h"

#include "database/send_state.h"
#include "exchange/receipt.h"
#include "frame/app.h"
#include "frame/error_handler.h"
#include "platform/file_claim.h"
#include "platform/files.h"

#include <QCryptographicHash>

#include <set>

namespace tambu {
namespace {

/// Far beyond any real receipt, and still read in a moment at every start.
constexpr qint64 largestReceipt = 4 << 20;

/// The width of `kvittering`, and what parts its records, which no file name holds.
constexpr qsizetype receiptRecordsWidth = 300;
const QChar recordSeparator = u'/';

/// Of several settlements that went out under the same number, the last one sent.
std::optional<int> settlementOf(Store& db, const Receipt& receipt)
{
    if (receipt.orgnummer.size() != 9 || receipt.oppgjoernr.size() != 8)
        return std::nullopt;
    return db.queryOne<int>("SELECT oppgjoerid FROM oppgjoer WHERE orgnummer = ? AND avdelingsnr = ?"
                            " AND substr(oppgjoernr, 1, 8) = ? ORDER BY sendtok DESC, oppgjoerid DESC",
                            receipt.orgnummer, receipt.avdelingsnr, receipt.oppgjoernr);
}

/// What the settlement keeps of a receipt that it has been given, so that a receipt whose deletion a workstation did
/// not live to make is known again at the next start: its contents and the name that it bore.
QString receiptRecord(const QString& name, QByteArrayView bytes)
{
    constexpr qsizetype digestLength = 12;
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(digestLength).toHex();
    return QString::fromLatin1(digest) + u' ' + name.left(receiptRecordsWidth - 2 * digestLength - 1);
}

/// The newest first. Older records give way to keep within the field, and several are kept since a settlement's
/// receipts need not come in the order of the listing: a text receipt that arrives later is entered before an XML one.
QString withRecord(const QString& records, const QString& record)
{
    QStringList kept = records.split(recordSeparator, Qt::SkipEmptyParts);
    kept.prepend(record);
    while (kept.size() > 1 && kept.join(recordSeparator).size() > receiptRecordsWidth)
        kept.removeLast();
    return kept.join(recordSeparator);
}

bool SettStatus(TAMBUApp& goApp, int id, const Receipt& receipt, const QString& record)
{
    const RecordLock lock = goApp.locks().lockSettlement(id);
    if (!lock)
        return false;
    Store& db = goApp.db();
    return db.transaction([&] {
        std::optional<Oppgjoer> row = findOppgjoer(db, id);
        if (!row)
            return false;
        // Entered already by a workstation that died before it could delete the file.
        if (row->kvittering.split(recordSeparator).contains(record))
            return true;
        row->kvittering = withRecord(row->kvittering, record);
        row->sendtstatus = withSendMark(row->sendtstatus, sendPosition::sendt + receipt.stage,
                                        receipt.rejected ? markFailed : markDone);
        if (receipt.rejected)
            row->edimelding = receipt.text + (row->edimelding.isEmpty() ? "" : "\n\n") + row->edimelding;
        db.update(*row, "WHERE oppgjoerid = ?", id);
        return true;
    });
}

/// It must not be applied again at the next start. Where the directory allows no deleting, the file is left empty.
void dispose(const TAMBUApp& goApp, const QString& path)
{
    if (!removeFile(path) && !emptyFile(path))
        writeErrorLog(goApp, Failure(errorNumber::accessDenied, "Klarer ikke slette fil " + shownPath(path)));
}

/// The receipts of a settlement are entered in the order of the listing, which every workstation sees alike: an earlier
/// rejection entered after the acceptance would undo it. Of several workstations that start together, each goes on
/// only while the files before it are free or gone, which they are once entered. At the first that another holds, it
/// stops, and the holder goes on from there.
class ReceiptPass {
public:
    explicit ReceiptPass(TAMBUApp& goApp)
        : m_goApp(goApp)
    {
    }

    /// False when another workstation holds one of the files.
    bool apply(const QString& pattern, std::optional<Receipt> (*parse)(QByteArrayView))
    {
        for (const FileEntry& file : listFiles(m_goApp.DirUtOk, pattern)) {
            const QString path = joinPath(m_goApp.DirUtOk, file.name);
            if (!isWritableFile(path))
                continue;
            std::optional<FileClaim> claim = FileClaim::take(path);
            if (!claim) {
                if (fileExists(path))
                    return false;
                continue;
            }
            const std::optional<QByteArray> bytes = readFile(path, largestReceipt);
            if (const std::optional<Receipt> receipt = bytes ? parse(*bytes) : std::nullopt)
                enter(*receipt, receiptRecord(file.name, *bytes), path, std::move(*claim));
        }
        return true;
    }

private:
    void enter(const Receipt& receipt, const QString& record, const QString& path, FileClaim claim)
    {
        std::optional<int> id;
        bool entered = false;
        attempt(m_goApp, [&] {
            id = settlementOf(m_goApp.db(), receipt);
            entered = id && !m_waiting.contains(*id) && SettStatus(m_goApp, *id, receipt, record);
            if (entered)
                dispose(m_goApp, path);
        });
        if (id && !entered) {
            // The later receipts of its settlement wait with it, and no other workstation enters it before them.
            m_waiting.insert(*id);
            m_held.push_back(std::move(claim));
        }
    }

    TAMBUApp& m_goApp;
    std::set<int> m_waiting; ///< settlements with a receipt that waits for the next start
    std::vector<FileClaim> m_held;
};

} // namespace

void lesmeld(TAMBUApp& goApp)
{
    ReceiptPass pass(goApp);
    if (pass.apply("*.ok*", parseTextReceipt))
        pass.apply("*.xml", parseXmlReceipt);
}

} // namespace tambu
