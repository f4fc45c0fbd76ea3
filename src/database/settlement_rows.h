#pragma once

#include "database/countries.h"
#include "platform/table.h"
#include "platform/text.h"

namespace tambu {

/// The last approval, or withdrawal of one, of part 1 or of one country of part 2.
struct Approval {
    bool aksept = false;
    QString akseptsign;
    QDate akseptdato;

    static void fields(auto& approval, std::string_view suffix, auto& field)
    {
        field({"aksept_", 0, suffix}, approval.aksept);
        field({"akseptsign_", 12, suffix}, approval.akseptsign);
        field({"akseptdato_", 0, suffix}, approval.akseptdato);
    }

    bool operator==(const Approval&) const = default;
};

/// How far the run that read a settlement has come with it, in `innstatus`.
namespace readingStage {
inline constexpr int finished = 0;     ///< or read before runs recorded it
inline constexpr int toBackup = 1;     ///< stored; its file goes to the backup directory; its control and receipt wait
inline constexpr int toErrors = 2;     ///< stored with faults; its file goes to the error directory; its receipt waits
inline constexpr int fileToBackup = 3; ///< controlled and answered; only its file still goes to the backup directory
inline constexpr int fileToErrors = 4; ///< answered; only its file still goes to the error directory
inline constexpr int toPrint = 5;      ///< controlled, answered and filed; the run's prints of it wait
inline constexpr int toList = 6;       ///< answered and filed, without prints of its own; the run's report waits

inline bool hadFaults(int stage)
{
    return stage == toErrors || stage == fileToErrors;
}
} // namespace readingStage

/// A settlement: one department's claim for one month.
struct Oppgjoer {
    static constexpr auto table = "oppgjoer";

    int oppgjoerid = 0;
    QString oppgjoernr;
    QString orgnummer;
    QString avdelingsnr;
    QString trygdekontor;
    QString bankkonto;
    QDate senddato;
    QString regnfra;
    QString regntil;
    Amount egenandelbetaltdel1;
    Amount sumrefusjon;
    Amount sumnorge;
    Amount sumdel1;
    Amount sumdel2;
    QString fakturanr;
    QString versjonkontroll;
    QString versjonsend;
    QString kommpart;
    QString logsignatur;
    QDate logdato;
    bool signaturok = false;
    bool kontrollert = false;
    int antallregn = 0;
    int antallavvist = 0;
    int antallgodkjent = 0;
    bool merknad = false;
    QDate regndatofra;
    QDate regndatotil;
    QDate fristutfra;
    bool irladel1 = false;
    bool ugyldig = false;
    QString ugyldigkommentar;
    QDate ugyldigdato;
    bool kreditnota = false;
    bool kreditnotaauto = false;
    QString sendtstatus;
    QDate sendtok;
    QString edimelding;
    bool backupok = false;
    Amount sumdel1a;
    Amount sumdel2a;
    Amount egenandelbetaltdel1a;
    Amount sumkredd1;
    Amount sumkredd2;
    Amount sumkredd1a;
    Amount sumkredd2a;
    PerCountry<Amount> sum;           ///< `sum_s` ... `sum_slo`
    PerBookingCode<Amount> faktura;   ///< `fakturaop` ...: the whole settlement
    PerBookingCode<Amount> faktdel2;  ///< `faktdel2op` ...: part 2 alone
    PerBookingCode<Amount> fakturaa;  ///< `fakturaopa` ...: the activity aids' share of `faktura`
    PerBookingCode<Amount> faktdel2a; ///< `faktdel2opa` ...: their share of `faktdel2`
    Approval del1;                    ///< `aksept_del1` ...
    PerCountry<Approval> del2;        ///< `aksept_f` ...; stored for the countries with an approval of their own

    // What a run, a sending or a receipt has recorded of its files, so that a workstation that dies before it has
    // moved them leaves work that the next one can finish once, and never does twice.
    QString innfil;     ///< the settlement file's name in the input directory, while its reading is unfinished
    QString innfilid;   ///< that file's size and time, as the reading found them
    int innstatus = 0;  ///< a readingStage
    QString sendfil;    ///< the name, without its ending, of the last send file recorded as handed over
    QString kvittering; ///< the contents digests and names of the latest receipts entered at the workshop
    QString kvittfil;   ///< the name, without its ending, of the local office's receipt of this reading

    QString period() const { return oppgjoernr.left(6); }
    Amount total() const { return sumdel1 + sumdel2; }
    /// Position 1 to 5 of the send state: 'X' done, '-' failed, blank not yet.
    QChar sendMark(int position) const { return position <= sendtstatus.size() ? sendtstatus[position - 1] : u' '; }

    static void fields(auto& row, auto&& field)
    {
        field({"oppgjoerid"}, row.oppgjoerid);
        field({"oppgjoernr", 9}, row.oppgjoernr);
        field({"orgnummer", 9}, row.orgnummer);
        field({"avdelingsnr", 5}, row.avdelingsnr);
        field({"trygdekontor", 4}, row.trygdekontor);
        field({"bankkonto", 11}, row.bankkonto);
        field({"senddato"}, row.senddato);
        field({"regnfra", 10}, row.regnfra);
        field({"regntil", 10}, row.regntil);
        field({"egenandelbetaltdel1"}, row.egenandelbetaltdel1);
        field({"sumrefusjon"}, row.sumrefusjon);
        field({"sumnorge"}, row.sumnorge);
        field({"sumdel1"}, row.sumdel1);
        field({"sumdel2"}, row.sumdel2);
        field({"fakturanr", 15}, row.fakturanr);
        field({"versjonkontroll", 5}, row.versjonkontroll);
        field({"versjonsend", 5}, row.versjonsend);
        field({"kommpart", 16}, row.kommpart);
        field({"logsignatur", 12}, row.logsignatur);
        field({"logdato"}, row.logdato);
        field({"signaturok"}, row.signaturok);
        field({"kontrollert"}, row.kontrollert);
        field({"antallregn"}, row.antallregn);
        field({"antallavvist"}, row.antallavvist);
        field({"antallgodkjent"}, row.antallgodkjent);
        field({"merknad"}, row.merknad);
        field({"regndatofra"}, row.regndatofra);
        field({"regndatotil"}, row.regndatotil);
        field({"fristutfra"}, row.fristutfra);
        field({"irladel1"}, row.irladel1);
        field({"ugyldig"}, row.ugyldig);
        field({"ugyldigkommentar", 50}, row.ugyldigkommentar);
        field({"ugyldigdato"}, row.ugyldigdato);
        field({"kreditnota"}, row.kreditnota);
        field({"kreditnotaauto"}, row.kreditnotaauto);
        field({"sendtstatus", 5}, row.sendtstatus);
        field({"sendtok"}, row.sendtok);
        field({"edimelding"}, row.edimelding);
        field({"backupok"}, row.backupok);
        field({"sumdel1a"}, row.sumdel1a);
        field({"sumdel2a"}, row.sumdel2a);
        field({"egenandelbetaltdel1a"}, row.egenandelbetaltdel1a);
        field({"sumkredd1"}, row.sumkredd1);
        field({"sumkredd2"}, row.sumkredd2);
        field({"sumkredd1a"}, row.sumkredd1a);
        field({"sumkredd2a"}, row.sumkredd2a);
        for (std::size_t i = 0; i < countries.size(); ++i)
            field({"sum_", 0, countries[i].code}, row.sum[i]);
        for (std::size_t i = 0; i < bookingCodes.size(); ++i) {
            field({"faktura", 0, bookingCodes[i].code}, row.faktura[i]);
            field({"faktdel2", 0, bookingCodes[i].code}, row.faktdel2[i]);
            if (bookingCodes[i].hasActivityAidShare) {
                const std::string suffix = std::string(bookingCodes[i].code) + 'a';
                field({"faktura", 0, suffix}, row.fakturaa[i]);
                field({"faktdel2", 0, suffix}, row.faktdel2a[i]);
            }
        }
        Approval::fields(row.del1, "del1", field);
        for (std::size_t i = 0; i < countries.size(); ++i) {
            if (countries[i].hasOwnApproval())
                Approval::fields(row.del2[i], countries[i].code, field);
        }
        field({"innfil", 254}, row.innfil);
        field({"innfilid", 40}, row.innfilid);
        field({"innstatus"}, row.innstatus);
        field({"sendfil", 254}, row.sendfil);
        field({"kvittering", 300}, row.kvittering);
        field({"kvittfil", 20}, row.kvittfil);
    }

    bool operator==(const Oppgjoer&) const = default;
};

/// An invoice: one delivery to one patient.
struct Regning {
    static constexpr auto table = "regning";

    int oppgjoerid = 0;
    int lopenr = 0;
    int rekvisisjonsnr = 0;
    QString regnid;
    QString foedselsnr;
    int sekel = 0;
    QString etternavn;
    QString fornavn;
    QString kjoenn;
    QString kommune;
    int arbnorge = 0;
    QString konvpas;
    QString eosdok;
    QString diagnose;
    QString aarsakbehov;
    int yrkesskade = 0;
    QDate opprtkdato;
    int fullmaktvarighet = 0;
    QDate bestillingsdato;
    QDate tkvedtakdato;
    QString tkvedtaktknr;
    QDate leveringsdato;
    std::int64_t legeid = 0;
    QString typesoknad;
    int rekvirertav = 0;
    int typearbeid = 0;
    QString konvelektronisk;
    Amount sumrefusjon;
    int alder = 0;
    bool godkjent = false;
    bool kreditnota = false;
    bool kreditert = false;
    bool samlekred = false;
    Amount sumegenbet;

    bool isNewAid() const { return typearbeid == 1; }
    QString patientName() const { return trimBlanks(etternavn) + ", " + fornavn; }

    static void fields(auto& row, auto&& field)
    {
        field({"oppgjoerid"}, row.oppgjoerid);
        field({"lopenr"}, row.lopenr);
        field({"rekvisisjonsnr"}, row.rekvisisjonsnr);
        field({"regnid", 10}, row.regnid);
        field({"foedselsnr", 11}, row.foedselsnr);
        field({"sekel"}, row.sekel);
        field({"etternavn", 35}, row.etternavn);
        field({"fornavn", 35}, row.fornavn);
        field({"kjoenn", 1}, row.kjoenn);
        field({"kommune", 4}, row.kommune);
        field({"arbnorge"}, row.arbnorge);
        field({"konvpas", 3}, row.konvpas);
        field({"eosdok", 4}, row.eosdok);
        field({"diagnose", 6}, row.diagnose);
        field({"aarsakbehov", 1}, row.aarsakbehov);
        field({"yrkesskade"}, row.yrkesskade);
        field({"opprtkdato"}, row.opprtkdato);
        field({"fullmaktvarighet"}, row.fullmaktvarighet);
        field({"bestillingsdato"}, row.bestillingsdato);
        field({"tkvedtakdato"}, row.tkvedtakdato);
        field({"tkvedtaktknr", 4}, row.tkvedtaktknr);
        field({"leveringsdato"}, row.leveringsdato);
        field({"legeid"}, row.legeid);
        field({"typesoknad", 1}, row.typesoknad);
        field({"rekvirertav"}, row.rekvirertav);
        field({"typearbeid"}, row.typearbeid);
        field({"konvelektronisk", 1}, row.konvelektronisk);
        field({"sumrefusjon"}, row.sumrefusjon);
        field({"alder"}, row.alder);
        field({"godkjent"}, row.godkjent);
        field({"kreditnota"}, row.kreditnota);
        field({"kreditert"}, row.kreditert);
        field({"samlekred"}, row.samlekred);
        field({"sumegenbet"}, row.sumegenbet);
    }

    bool operator==(const Regning&) const = default;
};

/// A line of an invoice.
struct Varelinj {
    static constexpr auto table = "varelinj";

    int oppgjoerid = 0;
    int lopenr = 0;
    int linjenr = 0;
    int artikkelnr = 0;
    int iso9999 = 0;
    int antall = 0;
    Amount sumvarelin;
    Amount materialkost;
    Amount fastpris;
    Amount underleverandor;
    Amount arbeidstimer1;
    Amount timepris1;
    Amount arbeidstimer2;
    Amount timepris2;
    Amount faststonadsbelop;
    QString egenbetalingtype;
    Amount egenbetaling;

    static void fields(auto& row, auto&& field)
    {
        field({"oppgjoerid"}, row.oppgjoerid);
        field({"lopenr"}, row.lopenr);
        field({"linjenr"}, row.linjenr);
        field({"artikkelnr"}, row.artikkelnr);
        field({"iso9999"}, row.iso9999);
        field({"antall"}, row.antall);
        field({"sumvarelin"}, row.sumvarelin);
        field({"materialkost"}, row.materialkost);
        field({"fastpris"}, row.fastpris);
        field({"underleverandor"}, row.underleverandor);
        field({"arbeidstimer1"}, row.arbeidstimer1);
        field({"timepris1"}, row.timepris1);
        field({"arbeidstimer2"}, row.arbeidstimer2);
        field({"timepris2"}, row.timepris2);
        field({"faststonadsbelop"}, row.faststonadsbelop);
        field({"egenbetalingtype", 1}, row.egenbetalingtype);
        field({"egenbetaling"}, row.egenbetaling);
    }

    bool operator==(const Varelinj&) const = default;
};

/// The stored control report of a settlement.
struct Oppgjrapp {
    static constexpr auto table = "oppgjrapp";

    int oppgjoerid = 0;
    QString rapport;
    int antlinjer = 0;
    bool utskrevet = false;

    static void fields(auto& row, auto&& field)
    {
        field({"oppgjoerid"}, row.oppgjoerid);
        field({"rapport"}, row.rapport);
        field({"antlinjer"}, row.antlinjer);
        field({"utskrevet"}, row.utskrevet);
    }

    bool operator==(const Oppgjrapp&) const = default;
};

/// The link from a credit note to the invoice it credits.
struct Kredit {
    static constexpr auto table = "kredit";

    int kreditnotaoid = 0;
    int kreditnotalopenr = 0;
    int kreditertoid = 0;
    int kreditertlopenr = 0;
    QDate dato;
    Amount sum;
    int soeknr = 0;
    bool ugyldig = false;
    // While the control that made the credit has not finished: the invoice of the settlement under control that it was
    // made for, the credit note itself or the invoice that used the credited one's id again. Its last commit clears
    // them, so that a control that takes over from one that died tells its own credits from earlier ones.
    int foroppgjoer = 0;
    int forlopenr = 0;

    static void fields(auto& row, auto&& field)
    {
        field({"kreditnotaoid"}, row.kreditnotaoid);
        field({"kreditnotalopenr"}, row.kreditnotalopenr);
        field({"kreditertoid"}, row.kreditertoid);
        field({"kreditertlopenr"}, row.kreditertlopenr);
        field({"dato"}, row.dato);
        field({"sum"}, row.sum);
        field({"soeknr"}, row.soeknr);
        field({"ugyldig"}, row.ugyldig);
        field({"foroppgjoer"}, row.foroppgjoer);
        field({"forlopenr"}, row.forlopenr);
    }

    bool operator==(const Kredit&) const = default;
};

} // namespace tambu
