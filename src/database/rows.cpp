/*
 * Finds register and settlement rows by their keys, and handles the short text that records which
 * file was answered with which receipt. The lookups that return an optional leave it empty when no
 * row matches, while readOppsett() falls back on a default row. answeredFileRecord() sets the
 * format that recordsAnswerTo() and recordsReceipt() take apart, so the three must change
 * together.
 */
#include "database/rows.h"

namespace tambu {

Oppsett readOppsett(Store& db)
{
    return db.find<Oppsett>("").value_or(Oppsett());
}

std::optional<Oppgjoer> findOppgjoer(Store& db, int oppgjoerid)
{
    return db.find<Oppgjoer>("WHERE oppgjoerid = ?", oppgjoerid);
}

void markReadingAnswered(Store& db, int oppgjoerid)
{
    // The WHERE clause admits two stages, so ELSE applies to toBackup alone. A settlement at
    // another stage is left as it is.
    db.execute("UPDATE oppgjoer SET innstatus = CASE innstatus WHEN ? THEN ? ELSE ? END"
               " WHERE oppgjoerid = ? AND innstatus IN (?, ?)",
               readingStage::toErrors, readingStage::fileToErrors, readingStage::fileToBackup, oppgjoerid,
               readingStage::toBackup, readingStage::toErrors);
}

QString answeredFileRecord(const QString& receipt, const Oppgjoer& inFile)
{
    // Receipt K1 for file a.txt with id 7 gives K1, a tab and a.txt/7. The receipt itself must
    // hold no tab, as the first one ends it.
    return receipt + u'\t' + inFile.innfil + u'/' + inFile.innfilid;
}

bool recordsAnswerTo(const QString& record, const Oppgjoer& inFile)
{
    return !record.isEmpty() && record.section(u'\t', 1) == inFile.innfil + u'/' + inFile.innfilid;
}

bool recordsReceipt(const QString& record, const QString& receipt)
{
    // Without the first test an empty record would match an empty receipt.
    return !record.isEmpty() && record.section(u'\t', 0, 0) == receipt;
}

std::optional<Regning> findRegning(Store& db, int oppgjoerid, int lopenr)
{
    return db.find<Regning>("WHERE oppgjoerid = ? AND lopenr = ?", oppgjoerid, lopenr);
}

std::vector<Varelinj> linesOf(Store& db, int oppgjoerid, int lopenr)
{
    // rowid settles the order of lines that share a linjenr.
    return db.select<Varelinj>("WHERE oppgjoerid = ? AND lopenr = ? ORDER BY linjenr, rowid", oppgjoerid, lopenr);
}

std::optional<Leverandoer> findLeverandoer(Store& db, const QString& orgnummer)
{
    return db.find<Leverandoer>("WHERE orgnummer = ?", orgnummer);
}

std::optional<Avdeling> findAvdeling(Store& db, const QString& orgnummer, const QString& avdelingsnr)
{
    return db.find<Avdeling>("WHERE orgnummer = ? AND avdelingsnr = ?", orgnummer, avdelingsnr);
}

std::optional<Trkontor> findTrkontor(Store& db, const QString& tknr)
{
    return db.find<Trkontor>("WHERE tknr = ?", tknr);
}

std::optional<Produkt> findProdukt(Store& db, int artikkelnr, QDate day)
{
    // Where periods overlap, the row stored first comes first. If `day` is bound as NULL, the
    // first comparison fails, so just articles without gyldigfra match, whatever their gyldigtil.
    return db.find<Produkt>("WHERE artikkelnr = ? AND (gyldigfra IS NULL OR gyldigfra <= ?)"
                            " AND (gyldigtil IS NULL OR gyldigtil >= coalesce(?, '')) ORDER BY rowid",
                            artikkelnr, day, day);
}

} // namespace tambu
