/*
 * Builds linked rows in memory and stores them in the order that their keys need: addSettlement()
 * gives the settlement its id, and addInvoice() stamps that id on the invoice and its lines. The
 * functions that build rows touch no database, so a test changes a field before it stores the row.
 */
#include "support/fixtures.h"

#include "frame/counters.h"

namespace tambu::test {

Oppgjoer validSettlement()
{
    Oppgjoer settlement;
    settlement.oppgjoernr = "20250201";
    settlement.orgnummer = "999999999";
    settlement.avdelingsnr = "00001";
    settlement.trygdekontor = "2340";
    settlement.bankkonto = "99990000001";
    settlement.senddato = QDate(2025, 3, 3);
    settlement.versjonkontroll = gcVersjon;
    return settlement;
}

// The requisition number and the invoice id both follow `lopenr`: validInvoice(2) gets 5002 and
// "1002", so two invoices with different numbers share neither.
Regning validInvoice(int lopenr)
{
    return {
        .lopenr = lopenr,
        .rekvisisjonsnr = 5000 + lopenr,
        .regnid = QString::number(1000 + lopenr),
        .foedselsnr = "01417010153", // 40 added to the month: a help number, which no real person is given for good
        .etternavn = "TESTPERSON",
        .fornavn = "EN",
        .kjoenn = "M",
        .kommune = "4601",
        .diagnose = "S88",
        .aarsakbehov = "A",
        .yrkesskade = 2,
        .opprtkdato = QDate(2024, 12, 2),
        .fullmaktvarighet = 10,
        .bestillingsdato = QDate(2025, 1, 6),
        .tkvedtakdato = QDate(2024, 12, 2),
        .tkvedtaktknr = "2340",
        .leveringsdato = QDate(2025, 2, 10),
        .legeid = 1234567,
        .typesoknad = "L",
        .rekvirertav = 1,
        .typearbeid = 1,
        .konvelektronisk = "K",
        .sumrefusjon = 1000_kr,
        .alder = 55,
    };
}

// The amounts agree: 400 for materials and 1 hour at 600 make the 1 000 of `sumvarelin`, which is
// also the `sumrefusjon` of validInvoice().
Varelinj validLine()
{
    return {
        .linjenr = 1,
        .artikkelnr = 121000,
        .iso9999 = 62409,
        .antall = 1,
        .sumvarelin = 1000_kr,
        .materialkost = 400_kr,
        .arbeidstimer1 = 1_kr,
        .timepris1 = 600_kr,
        .egenbetalingtype = "I",
    };
}

int addSettlement(TAMBUApp& goApp, Oppgjoer settlement)
{
    Store& db = goApp.db();
    db.transaction([&] {
        // Workshop and department are looked up apart, since a known workshop may get a new
        // department. A department that is already registered keeps its first account and office.
        if (!findLeverandoer(db, settlement.orgnummer))
            db.insert(Leverandoer{settlement.orgnummer, "TESTVERKSTED"});
        if (!findAvdeling(db, settlement.orgnummer, settlement.avdelingsnr)) {
            db.insert(Avdeling{settlement.orgnummer, settlement.avdelingsnr, "TESTAVDELING", settlement.bankkonto,
                               settlement.trygdekontor, QDate(2010, 1, 1)});
        }
        // Replaces whatever id the caller set.
        settlement.oppgjoerid = nyoppgid(goApp);
        db.insert(settlement);
    });
    return settlement.oppgjoerid;
}

void addInvoice(TAMBUApp& goApp, int oppgjoerid, Regning invoice, std::vector<Varelinj> lines)
{
    invoice.oppgjoerid = oppgjoerid;
    int linjenr = 0;
    // Lines are numbered from 1 in the order given, so three copies of validLine() are stored as
    // 1, 2 and 3.
    for (Varelinj& line : lines) {
        line.oppgjoerid = oppgjoerid;
        line.lopenr = invoice.lopenr;
        line.linjenr = ++linjenr;
    }
    Store& db = goApp.db();
    db.transaction([&] {
        db.insert(invoice);
        db.insertAll(lines);
        db.execute("UPDATE oppgjoer SET antallregn = antallregn + 1 WHERE oppgjoerid = ?", oppgjoerid);
    });
}

} // namespace tambu::test
