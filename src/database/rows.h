#pragma once

#include "database/register_rows.h"
#include "database/settlement_rows.h"
#include "database/system_rows.h"
#include "platform/store.h"

namespace tambu {

// The look-ups by key that every folder needs.

Oppsett readOppsett(Store& db);
std::optional<Oppgjoer> findOppgjoer(Store& db, int oppgjoerid);
/// Moves an unfinished reading on to where its control and receipt are done, and at most its file still waits.
void markReadingAnswered(Store& db, int oppgjoerid);
/// How the settings record the receipt, named without its ending, of a file that gave no settlement (`kvittinnfil`).
/// The settlement that the file's own fields name stands for the file, and bears its name and stamp (`innfil`,
/// `innfilid`).
QString answeredFileRecord(const QString& receipt, const Oppgjoer& inFile);
bool recordsAnswerTo(const QString& record, const Oppgjoer& inFile);
bool recordsReceipt(const QString& record, const QString& receipt);
std::optional<Regning> findRegning(Store& db, int oppgjoerid, int lopenr);
/// In the order of their line numbers.
std::vector<Varelinj> linesOf(Store& db, int oppgjoerid, int lopenr);
std::optional<Leverandoer> findLeverandoer(Store& db, const QString& orgnummer);
std::optional<Avdeling> findAvdeling(Store& db, const QString& orgnummer, const QString& avdelingsnr);
std::optional<Trkontor> findTrkontor(Store& db, const QString& tknr);
/// The first row of the article that is valid on that day.
std::optional<Produkt> findProdukt(Store& db, int artikkelnr, QDate day);

} // namespace tambu
