/*
 * Draws numbers in two ways. Ids and upload numbers come from counters in the settings row, which
 * are raised and read back in one transaction under the row's lock. Settlement numbers have no
 * counter: candidates are tried against the stored settlements until one is free.
 */
#include "frame/counters.h"

#include "frame/app.h"
#include "platform/text.h"

#include <thread>

namespace tambu {
namespace {

// With the default pause of one second, a row that stays locked costs at least 100 seconds before
// the caller gets `settingsRowLocked`.
constexpr int lockTries = 100;
constexpr int highestOppgjoerid = 9'999'999;

// The result of `draw` and the refusal of the lock share one int, so `draw` must not return -1 for
// anything else. The pause comes after the transaction has ended, so none is held open while
// waiting.
int drawFromSettings(TAMBUApp& goApp, const std::function<int(Store&)>& draw)
{
    for (int tries = 0; tries < lockTries; ++tries) {
        const int number = goApp.db().transaction([&] {
            const RecordLock lock = goApp.locks().lockSettings();
            return lock ? draw(goApp.db()) : settingsRowLocked;
        });
        if (number != settingsRowLocked)
            return number;
        goApp.ui().keepAlive();
        std::this_thread::sleep_for(goApp.environment().counterPause);
    }
    return settingsRowLocked;
}

// Settlements marked `ugyldig` count too, so their numbers are not given out again.
bool isTaken(Store& db, const QString& orgnummer, const QString& avdelingsnr, const QString& number)
{
    return db.value<bool>("SELECT 1 FROM oppgjoer WHERE orgnummer = ? AND avdelingsnr = ? AND oppgjoernr = ?",
                          orgnummer, avdelingsnr, number);
}

// Needs at least six characters. 202403 gives 20240301, 20240315A gives 20240315, and 2024037,
// with one character after the period, gives 20240300.
QString firstCandidate(const QString& proposal)
{
    if (proposal.size() == 6)
        return proposal + "01";
    const QString sequence = proposal.mid(6);
    const bool usable = leadingNumber(sequence) > 0 && trimBlanks(sequence).size() >= 2;
    return usable ? proposal.left(8) : proposal.left(6) + "00";
}

// The workshop's own system counts from 01, so a number that was taken is moved well out of its way.
QStringList otherSequences(const QString& period, const QString& proposal)
{
    QStringList numbers;
    const auto add = [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t sequence = first; sequence <= last; ++sequence)
            numbers << period + zeroFilled(sequence, 2);
    };
    if (trimBlanks(proposal).size() != 8) {
        add(2, 99);
        return numbers;
    }
    // 05 tries 45, then 72 to 99; the highest that is moved, 31, gives 71, just below that range.
    // The full round from 00 at the end repeats some numbers, which does no harm as the first free
    // one is taken.
    if (const std::int64_t sequence = leadingNumber(proposal.mid(6, 2)); sequence < 32) {
        add(sequence + 40, sequence + 40);
        add(72, 99);
    } else {
        add(32, 99);
    }
    add(0, 99);
    return numbers;
}

QStringList withLetters(const QString& number)
{
    QStringList numbers;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        numbers << leftAligned(number, 8) + QLatin1Char(letter);
    return numbers;
}

} // namespace

int nyoppgid(TAMBUApp& goApp)
{
    return drawFromSettings(goApp, [](Store& db) {
        // The last id drawn is 9999999. After that the condition matches no row, and the counter
        // stays where it is.
        if (db.execute("UPDATE oppsett SET oppgjoerid = oppgjoerid + 1 WHERE oppgjoerid < ?", highestOppgjoerid) == 0)
            return counterFull;
        return db.value<int>("SELECT oppgjoerid FROM oppsett");
    });
}

int nyedinr(TAMBUApp& goApp)
{
    return drawFromSettings(goApp, [](Store& db) {
        db.execute("UPDATE oppsett SET edinr = CASE WHEN edinr < 9999 THEN edinr + 1 ELSE 0 END");
        return db.value<int>("SELECT edinr FROM oppsett");
    });
}

// In test mode the plain number is never given, even when free; the result then carries a letter,
// as it does at the offices when the first candidate is taken.
QString NyOppgNr(TAMBUApp& goApp, const QString& orgnummer, const QString& avdelingsnr, const QString& proposal)
{
    if (trimBlanks(proposal).size() < 6)
        return {};
    const auto isFree = [&](const QString& number) { return !isTaken(goApp.db(), orgnummer, avdelingsnr, number); };

    const bool testMode = goApp.gnTestModus > 0;
    const QString first = firstCandidate(trimBlanks(proposal));
    if (!testMode && isFree(first))
        return first;
    const QStringList others =
        goApp.isWorkshop() && !testMode ? otherSequences(first.left(6), proposal) : withLetters(first);
    const auto found = std::find_if(others.begin(), others.end(), isFree);
    return found == others.end() ? QString() : *found;
}

QString keptOrNewNumber(TAMBUApp& goApp, const QString& orgnummer, const QString& avdelingsnr, const QString& number)
{
    // The number is tested as it came, since NyOppgNr() would first cut 20240315B to 20240315.
    return isTaken(goApp.db(), orgnummer, avdelingsnr, number) ? NyOppgNr(goApp, orgnummer, avdelingsnr, number)
                                                               : number;
}

} // namespace tambu
