#include "exchange/office_receipt.h"

#include "database/record_locks.h"
#include "database/rows.h"
#include "frame/logs.h"
#include "platform/code_page.h"
#include "platform/file_claim.h"
#include "platform/files.h"
#include "platform/text.h"

#include <QFile>
#include <QSet>

#include <unistd.h>

namespace tambu {
namespace {

constexpr int receiptNumbers = 10'000;
constexpr int outdatedProgram = 71;
const QString unfinishedEnding = ".tm0";
const QString finishedEnding = ".tmp";

QString receiptLine(std::initializer_list<std::pair<int, QString>> widthsAndTexts)
{
    QStringList fields;
    for (const auto& [width, text] : widthsAndTexts)
        fields << leftAligned(text, width);
    return fields.join(u'_') + "\r\n";
}

QByteArray tkkvittering(const TAMBUApp& goApp, const Oppsett& office, const Oppgjoer& settlement, int errorNumber)
{
    const int status = errorNumber == outdatedProgram ? -outdatedProgram : 0;
    return toCodePage(receiptLine({{2, "ID"},
                                   {5, gcSystem},
                                   {9, goApp.CurrOrgNummer},
                                   {5, goApp.CurrAvdelingsNr},
                                   {8, goApp.CurrOppgjoerNr},
                                   {6, rightAligned(settlement.antallregn, 6)},
                                   {11, rightAligned(settlement.sumrefusjon.fileText(), 11)},
                                   {8, compactDateText(settlement.senddato)},
                                   {16, settlement.kommpart}})
                      + receiptLine({{2, "TK"}, {4, office.tknr}, {30, office.tknavn}, {8, office.tktelefon}})
                      + receiptLine({{2, "ST"}, {3, rightAligned(status, 3)}, {8, compactDateText(goApp.today())}}));
}

QString receiptName(const Oppsett& office, int number)
{
    return trimBlanks(office.tknr) + zeroFilled(number % receiptNumbers, 4);
}

/// The first number after the last one used that no file bears, finished or not.
std::optional<int> freeNumber(const QString& directory, const Oppsett& office)
{
    QSet<QString> taken;
    for (const FileEntry& file : listFiles(directory))
        taken.insert(uppern(file.name));
    for (int number = office.ftpmeldnr + 1; number <= office.ftpmeldnr + receiptNumbers; ++number) {
        const QString name = receiptName(office, number);
        if (!taken.contains(uppern(name + finishedEnding)) && !taken.contains(uppern(name + unfinishedEnding)))
            return number % receiptNumbers;
    }
    return std::nullopt;
}

/// Makes the file and claims it. An upload that begins meanwhile may take it for one that a dead workstation left, and
/// remove it before it is held.
std::optional<FileClaim> newFile(const QString& path)
{
    for (int tries = 0; tries < 3; ++tries) {
        if (!createNewFile(path))
            return std::nullopt;
        if (std::optional<FileClaim> claim = FileClaim::take(path))
            return claim;
    }
    return std::nullopt;
}

/// Into the file just made, which keeps the claim on it, and on disk before the commit that says it is complete.
bool writeInto(const QString& path, const QByteArray& bytes)
{
    QFile file;
    if (!openFile(file, path, QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
}

/// The log's comment is short, and it is the end of a path that tells files apart.
QString endOfPath(const QString& path, qsizetype length, const QString& beforeWhole = {})
{
    return path.size() <= length ? beforeWhole + path : "..." + path.right(length);
}

void log(TAMBUApp& goApp, const QString& kategori, const QString& kommentar)
{
    loggpgm(goApp,
            {.kategori = kategori,
             .kommentar = kommentar,
             .orgnummer = goApp.CurrOrgNummer,
             .avdelingsnr = goApp.CurrAvdelingsNr,
             .regnid = goApp.CurrOppgjoerNr});
}

void reportFailure(TAMBUApp& goApp, const QString& message, const QString& logText, const QString& path)
{
    goApp.ui().okmeld(message);
    log(goApp, "Kvitt.meld.feil", logText + endOfPath(path, 27, " "));
}

} // namespace

bool respons(TAMBUApp& goApp, const Oppgjoer& settlement, int errorNumber)
{
    if (goApp.IngenRespons)
        return true;

    const Oppsett office = readOppsett(goApp.db());
    const auto pathOf = [&](int number, const QString& ending) {
        return joinPath(goApp.DirUtOk, receiptName(office, number) + ending);
    };
    while (!isReadableDirectory(goApp.DirUtOk)) {
        if (!goApp.ui().confirm("Har ikke tilgang til fil " + pathOf(office.ftpmeldnr + 1, finishedEnding)
                                + " Vil du prøve igjen?"))
            return false;
    }
    const auto number = freeNumber(goApp.DirUtOk, office);
    if (!number) {
        reportFailure(goApp, "Klarer ikke skrive kvittering. Alle filnavn er i bruk i " + goApp.DirUtOk,
                      "Ingen ledige f.navn:", goApp.DirUtOk);
        return false;
    }

    // The upload takes any .tmp it sees, so the file gets that name only when it is complete and recorded. Until then
    // it is held, and the upload passes over it; one that nobody holds was left by a workstation that died.
    const QString name = receiptName(office, *number);
    const QString unfinished = pathOf(*number, unfinishedEnding);
    const QString finished = pathOf(*number, finishedEnding);
    const bool isSettlement = settlement.oppgjoerid > 0;
    RecordLock lock;
    if (isSettlement)
        lock = goApp.locks().lockSettlement(settlement.oppgjoerid);
    const std::optional<FileClaim> claim = isSettlement && !lock ? std::nullopt : newFile(unfinished);
    const bool written = claim && writeInto(unfinished, tkkvittering(goApp, office, settlement, errorNumber));
    if (claim && !written)
        removeFile(unfinished);

    // The number is used, written or not. The settlement's record of its receipt marks its reading answered, and lets
    // whoever finds the .tm0 that a dead workstation left know that it is to be uploaded.
    Store& db = goApp.db();
    db.transaction([&] {
        db.execute("UPDATE oppsett SET ftpmeldnr = ?", *number);
        if (written && !isSettlement)
            db.execute("UPDATE oppsett SET kvittinnfil = ?", answeredFileRecord(name, settlement));
        if (written && isSettlement) {
            db.execute("UPDATE oppgjoer SET kvittfil = '' WHERE kvittfil = ? AND oppgjoerid <> ?", name,
                       settlement.oppgjoerid);
            db.execute("UPDATE oppgjoer SET kvittfil = ? WHERE oppgjoerid = ?", name, settlement.oppgjoerid);
            markReadingAnswered(db, settlement.oppgjoerid);
        }
    });

    if (!written) {
        reportFailure(goApp, "Klarer ikke skrive til fil " + unfinished, "Feil v/skriving:", unfinished);
        return false;
    }
    // The upload gives the recorded receipt its name, when this workstation has let it go.
    if (!renameFile(unfinished, finished))
        reportFailure(goApp, "Klarer ikke endre filnavn " + unfinished + " til " + finished,
                      "Feil v/endre f.navn:", finished);
    else
        log(goApp, "Kvitt.melding", endOfPath(finished, 47));
    return true;
}

} // namespace tambu
