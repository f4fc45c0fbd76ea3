/*
 * Checks the fields of one invoice against fixed codes, dates and reference data, and words each
 * breach as a finding. The invoice is not changed, and a breach does not stop the later checks, so
 * one invoice can collect many. checkIdAndDelivery covers id and delivery date; checkContents
 * takes the rest, with a helper for each subject. Whether a breach rejects is settled by Findings,
 * which turns rejections into remarks for an office.
 */
#include "control/rules/invoice_rules.h"

#include "control/rules/identity_number.h"
#include "platform/text.h"

namespace tambu {
namespace {

constexpr int firstDeliveryYear = 2003;
constexpr int longestAuthority = 20; ///< years
constexpr qsizetype fullIdentityLength = 11;
constexpr qsizetype birthDateLength = 6;
const QDate earliestDate(1900, 1, 1);
const QDate lastDayOfOldAidCodes(2007, 3, 31);

bool isOneOf(QStringView code, std::initializer_list<QStringView> codes)
{
    return std::ranges::find(codes, code) != codes.end();
}

bool isNordic(QStringView country)
{
    return isOneOf(country, {u"DK", u"FIN", u"IS", u"S"});
}

bool isDocumentCode(QStringView code)
{
    return isOneOf(code,
                   {u"EHIC", u"E106", u"E110", u"E111", u"E112", u"N112", u"E119", u"E123", u"N123", u"E128", u"PASS",
                    u"A", u"QVU"});
}

void checkDelivery(const Regning& invoice, const ControlBasis& basis, Findings& findings)
{
    const QDate delivered = invoice.leveringsdato;
    // The age counts from claimableFrom and not from the delivery, and the day d6mndr itself still
    // passes. Credit notes are told by the sign, as regnktrl sets the flag from the sum only after
    // this check.
    if (claimableFrom(invoice) < basis.d6mndr && !basis.foreldede && !invoice.sumrefusjon.isNegative())
        findings.avvisnln("Over 6 måneder gammel: " + dateText(claimableFrom(invoice)));
    // An empty QDate sorts before every real one, so an empty ldokfra never rejects, while ldoktil
    // needs its validity test or an open end would reject everything.
    if (delivered < basis.ldokfra)
        findings.avvisnln("Regn. er datert før oppgjørsretten startet " + dateText(basis.ldokfra));
    else if (basis.ldoktil.isValid() && delivered > basis.ldoktil)
        findings.avvisnln("Regn. er datert etter at oppgjørsretten er opphørt " + dateText(basis.ldoktil));
    if (delivered < invoice.bestillingsdato)
        findings.avvisnln("Leveringsdato før bestillingsdato: " + dateText(invoice.bestillingsdato));
}

void checkPatient(const Regning& invoice, Findings& findings)
{
    const QString number = trimBlanks(invoice.foedselsnr);
    const bool isBirthDate = number.size() == birthDateLength;
    if (number.isEmpty()) {
        findings.avvisnln("Pasientens fødselsnummer mangler ");
    } else if (!sjekkfnr(invoice.foedselsnr, false, invoice.sekel)) {
        // The century is shown when sjekkfnr read the date with it: 310203 with sekel 20 appears
        // as 31020320.
        const QString century = isBirthDate && invoice.sekel > 0 ? zeroFilled(invoice.sekel, 2) : QString();
        findings.avvisnln("Pasientens føds.nr ugyldig: " + number + century);
    }
    if (!isOneOf(invoice.kjoenn, {u"K", u"M"}))
        findings.avvisnln("Pasientens kjønn ikke angitt");
    // A birth date of six characters must come with its century. sjekkfnr reads it as 19 when none
    // is given, so the gap shows only here, and only when the age is known.
    if (invoice.alder < 0)
        findings.avvisnln("Klarer ikke å beregne alder på pasienten");
    else if (isBirthDate && (invoice.sekel < 18 || invoice.sekel > 20))
        findings.avvisnln("Ugyldig fødselsårhundre: " + rightAligned(invoice.sekel, 2));
    if (number.size() < fullIdentityLength && (invoice.etternavn.isEmpty() || invoice.fornavn.isEmpty()))
        findings.avvisnln("Pas. navn må angis når ikke fullt føds.nr er gitt");
}

void checkResidence(const Regning& invoice, const ReferenceData& reference, Findings& findings)
{
    const bool worksInNorway = invoice.arbnorge == 1;
    // Only a patient with neither country, document nor work in Norway must have a municipality.
    // An invalid arbnorge such as 2 counts as no work here and is rejected below.
    if (!worksInNorway && invoice.konvpas.isEmpty() && invoice.eosdok.isEmpty()) {
        if (invoice.kommune.isEmpty())
            findings.avvisnln("Bostedskommune ikke angitt");
        else if (!reference.hasMunicipality(invoice.kommune))
            findings.avvisnln("Ugyldig bostedskommune: " + invoice.kommune);
    }
    if (invoice.arbnorge != 0 && !worksInNorway)
        findings.avvisnln("Arb.taker i Norge: Ugyldig kode: " + QString::number(invoice.arbnorge));
    if (worksInNorway && (!invoice.kommune.isEmpty() || !invoice.konvpas.isEmpty()))
        findings.avvisnln("Arb.taker i Norge: Ugyldig bokommune/konv.pas");
}

void checkConvention(const Regning& invoice, Findings& findings)
{
    const bool worksInNorway = invoice.arbnorge == 1;
    // False for an unknown country code too, which therefore does not by itself demand a document.
    const bool hasCountry = !invoice.konvpas.isEmpty() && indexOfCode(countries, invoice.konvpas);
    if (!invoice.konvpas.isEmpty() && !hasCountry)
        findings.avvisnln("Ugyldig landkode konvensjonspasient: " + invoice.konvpas);

    const QString document = trimBlanks(invoice.eosdok);
    if (document.isEmpty() && (worksInNorway || (hasCountry && !isNordic(invoice.konvpas))))
        findings.avvisnln("Manglende dokumentasjon for EØS/konvensjonspasient");
    // The first breach ends the chain, so PASS for someone working in Norway is reported as the
    // wrong code and the country is not looked at.
    if (!document.isEmpty() && !isDocumentCode(document))
        findings.avvisnln("Ugyldig kode for dok. for EØS/konv.pasient: " + document);
    else if (worksInNorway && document != u"A")
        findings.avvisnln("Arb.tak. i Norge: Feil dokumentasjonskode: " + document);
    else if (document == u"PASS" && !isOneOf(invoice.konvpas, {u"GB", u"U"}))
        findings.avvisnln("Ugyldig bruk av dokumentkode: " + document);
}

void checkNeed(const Regning& invoice, const ReferenceData& reference, Findings& findings)
{
    if (invoice.diagnose.isEmpty())
        findings.avvisnln("Diagnosekode mangler");
    else if (!reference.sjekkdiag(invoice.diagnose))
        findings.avvisnln("Ugyldig diagnosekode: " + invoice.diagnose);

    // The accepted letters repeat those of causesOfNeed in invoice_codes.h, and a new code has to
    // go into both.
    if (invoice.aarsakbehov.isEmpty())
        findings.avvisnln("Årsakskode til behov mangler");
    else if (!isOneOf(invoice.aarsakbehov, {u"A", u"P", u"Y", u"D", u"F", u"S", u"X"}))
        findings.avvisnln("Ugyldig årsakskode til behov: " + invoice.aarsakbehov);

    if (invoice.yrkesskade == 0)
        findings.avvisnln("Verdi for yrkesskade mangler");
    else if (invoice.yrkesskade != 1 && invoice.yrkesskade != 2)
        findings.avvisnln("Ugyldig kode for yrkesskade: " + QString::number(invoice.yrkesskade));
}

void checkOrderDates(const Regning& invoice, QDate today, Findings& findings)
{
    // Empty dates pass, as checkAuthority decides whether they are required; 1 January 1900 and
    // today are both allowed.
    const auto isImpossible = [&](QDate date) { return date.isValid() && (date < earliestDate || date > today); };
    if (isImpossible(invoice.opprtkdato))
        findings.avvisnln("Opprinnelige vedtaksdato ugyldig: " + dateText(invoice.opprtkdato));
    if (isImpossible(invoice.bestillingsdato))
        findings.avvisnln("Bestillingsdato ugyldig: " + dateText(invoice.bestillingsdato));
}

/// A renewal may be ordered on the doctor's authority for some years after the first decision.
void checkAuthority(const Regning& invoice, Findings& findings)
{
    const int years = invoice.fullmaktvarighet;
    // B and P are the applications from the patient, and only they need the earlier decision, the
    // years and the order date.
    if (isOneOf(invoice.typesoknad, {u"B", u"P"})) {
        if (invoice.opprtkdato.isNull())
            findings.avvisnln("Opprinnelige vedtaksdato mangler");
        if (years == 0)
            findings.avvisnln("Verdi for fullmaktvarighet mangler");
        if (invoice.bestillingsdato.isNull())
            findings.avvisnln("Bestillingsdato mangler");
        // A decision of 10 March 2005 with 3 years covers orders up to and including 10 March
        // 2008. An empty order date sorts first, so it is reported as missing and not as late too.
        if (invoice.opprtkdato.isValid() && years > 0 && invoice.opprtkdato.addYears(years) < invoice.bestillingsdato)
            findings.avvisnln("Legens fullmakt er foreldet");
    }
    // Applies to all types, so 0 is allowed here and left to the test above.
    if (years < 0 || years > longestAuthority)
        findings.avvisnln("Ugyldig verdi for fullmaktens varighet: " + QString::number(years));
}

void checkDecision(const Regning& invoice, const ControlBasis& basis, const ReferenceData& reference,
                   Findings& findings)
{
    const QDate decided = invoice.tkvedtakdato;
    // Only a new aid needs a decision date, but one that is given is tested for other work too.
    if (decided.isNull()) {
        if (invoice.isNewAid())
            findings.avvisnln("Vedtaksdato mangler");
    } else if (decided.addYears(1) < invoice.leveringsdato) {
        // With a decision of 1 June 2006 the last delivery date that passes is 1 June 2007.
        findings.avvisnln(basis.wording("Trygdekontor vedtaksdato foreldet ", "HUX lokalts vedtaksdato foreldet ")
                          + dateText(decided));
    } else if (decided > basis.today) {
        findings.avvisnln(basis.wording("Trygdekontor vedtaksdato ugyldig ", "HUX lokalts vedtaksdato ugyldig ")
                          + dateText(decided));
    }

    const QString& office = invoice.tkvedtaktknr;
    if (office.isEmpty() && invoice.isNewAid())
        findings.avvisnln(basis.wording("Trygdekontornr for trygdevedtak mangler", "HUX-kontornr for vedtak mangler"));
    if (!office.isEmpty() && !reference.hasOffice(office))
        findings.avvisnln(basis.wording("Ugyldig trygdekontornr: ", "Ugyldig HUX-kontornr: ") + office);
}

void checkDoctor(const Regning& invoice, Findings& findings)
{
    const std::int64_t id = invoice.legeid;
    if (id == 0) {
        if (invoice.isNewAid())
            findings.avvisnln("Rekvirerende leges ID mangler");
        // Without this return, 0 would fall under the lower limit and be rejected for other work
        // than new aids.
        return;
    }
    const auto text = [&] { return "Rekvirerende leges ID ugyldig: " + QString::number(id); };
    const bool isPlaceholder = id == 9'999'999 || id == 99'999'999;
    // 123456 is too short and rejected, 1234567 passes, and 123456789 or one of the two
    // placeholders gets only a remark, which leaves the invoice approved.
    if (std::abs(id) < 1'000'000)
        findings.avvisnln(text());
    else if (std::abs(id) > 99'999'999 || isPlaceholder)
        findings.avviksln(text());
}

void checkRequest(const Regning& invoice, Findings& findings)
{
    if (invoice.typesoknad.isEmpty() && invoice.isNewAid())
        findings.avvisnln("Type søknad mangler");
    // The same letters as applicationTypes in invoice_codes.h, so the two must change together.
    if (!invoice.typesoknad.isEmpty() && !isOneOf(invoice.typesoknad, {u"L", u"F", u"B", u"A", u"P"}))
        findings.avvisnln("Type søknad ugyldig: " + invoice.typesoknad);

    if (invoice.rekvirertav == 0 && invoice.isNewAid())
        findings.avvisnln("Kode for \"rekvirert av\" mangler");
    if (invoice.rekvirertav < 0 || invoice.rekvirertav > 9)
        findings.avvisnln("Kode for \"rekvirert av\" ugyldig: " + QString::number(invoice.rekvirertav));
}

void checkClaim(const Regning& invoice, Findings& findings)
{
    if (invoice.typearbeid == 0)
        findings.avvisnln("Kode for type arbeid mangler");
    else if (invoice.typearbeid < 1 || invoice.typearbeid > 4)
        findings.avvisnln("Kode for type arbeid ugyldig: " + QString::number(invoice.typearbeid));

    const QString& kind = invoice.konvelektronisk;
    // F and L pass for a delivery on 31 March 2007 and fail from 1 April.
    const bool isOldCode = isOneOf(kind, {u"F", u"L"}) && invoice.leveringsdato <= lastDayOfOldAidCodes;
    if (kind.isEmpty())
        findings.avvisnln("Kode for konv./elektron. hj.midd. mangler");
    else if (!isOneOf(kind, {u"K", u"E"}) && !isOldCode)
        findings.avvisnln("Kode for konv./elektron. hj.midd. ugyldig: " + kind);

    if (invoice.sumrefusjon.isZero())
        findings.avvisnln("Sum refusjon for regningen mangler");
}

} // namespace

void checkIdAndDelivery(const Regning& invoice, const ControlBasis& basis, Findings& findings)
{
    if (invoice.regnid.isEmpty())
        findings.avvisnln("Regningsnummer mangler");

    // checkDelivery runs only for a plausible date, so a missing or absurd one gives a single
    // rejection and not a string of them.
    if (invoice.leveringsdato.isNull())
        findings.avvisnln("Leveringsdato mangler/ugyldig");
    else if (invoice.leveringsdato.year() < firstDeliveryYear || invoice.leveringsdato > basis.today)
        findings.avvisnln("Ugyldig leveringsdato: " + dateText(invoice.leveringsdato));
    else
        checkDelivery(invoice, basis, findings);
}

void checkContents(const Regning& invoice, const ControlBasis& basis, const ReferenceData& reference,
                   Findings& findings)
{
    // The helpers do not depend on each other; their order is the order in which the findings are
    // listed.
    checkPatient(invoice, findings);
    checkResidence(invoice, reference, findings);
    checkConvention(invoice, findings);
    checkNeed(invoice, reference, findings);
    checkOrderDates(invoice, basis.today, findings);
    checkAuthority(invoice, findings);
    checkDecision(invoice, basis, reference, findings);
    checkDoctor(invoice, findings);
    checkRequest(invoice, findings);
    checkClaim(invoice, findings);
}

} // namespace tambu
