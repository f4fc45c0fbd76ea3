/*
 * Builds the rows of the event log and the usage log and inserts them through attempt(). Each row
 * is complete before attempt() starts, so a repeated insert stores the original time and not that
 * of the retry.
 */
#include "frame/logs.h"

#include "frame/app.h"
#include "frame/error_handler.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace tambu {
namespace {

// Joins four fields with line breaks, hashes them and reduces the first eight bytes to a number
// below 1,000,000,000,000. Reading them as big-endian gives the same result on every machine. A
// change to the order or the date format would no longer match rows already stored.
std::int64_t checkNumber(const Loggbruk& row)
{
    const QStringList values = {row.brukerid, row.datotid.toString(u"yyyyMMddHHmmss"), row.funksjon,
                                QString::number(row.oppgjoerid)};
    const QByteArray digest = QCryptographicHash::hash(values.join(u'\n').toUtf8(), QCryptographicHash::Sha256);
    return static_cast<std::int64_t>(qFromBigEndian<quint64>(digest.constData()) % 1'000'000'000'000);
}

} // namespace

void loggpgm(TAMBUApp& goApp, const Event& event)
{
    // Read once, so that date and time cannot fall on different sides of midnight.
    const QDateTime now = goApp.now();
    const Logg row = {
        .dato = now.date(),
        .tid = now.time().toString(Qt::ISODate),
        .sign = goApp.BrukerId,
        .kategori = event.kategori,
        .kommentar = event.kommentar,
        .oppgjoerid = event.oppgjoerid,
        .orgnummer = event.orgnummer,
        .avdelingsnr = event.avdelingsnr,
        .lopenr = event.lopenr,
        .regnid = event.regnid,
    };
    attempt(goApp, [&] { goApp.db().insert(row); });
}

void loggbruk(TAMBUApp& goApp, const QString& funksjon)
{
    if (!goApp.tablesAreOpen())
        return;
    // The start's own row names the user; a dialog that the start opens does not.
    const bool namesUser = goApp.hasStarted() || funksjon == u"PSTART";
    Loggbruk row = {
        .brukerid = namesUser ? goApp.BrukerId : QString(),
        .datotid = goApp.now(),
        .funksjon = funksjon,
        .oppgjoerid = goApp.CurrOppgjoerId,
    };
    // Comes after the other fields are set, since it is computed from them.
    row.sjekksum = checkNumber(row);
    attempt(goApp, [&] { goApp.db().insert(row); });
}

} // namespace tambu
