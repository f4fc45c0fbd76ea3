/*
 * Lays out the result of an invoice search as a landscape report in two blocks: the criteria that
 * were asked and a table of the hits. criteriaFields() turns the typed criteria into labelled
 * texts and drops the empty ones, while hitTable() makes one row for each hit. The table widens by
 * four columns when the hits are lines. No search is run here, so the caller must hand over the
 * same criteria that gave the result.
 */
#include "invoices/reports/hit_list.h"

#include "control/rules/invoice_codes.h"
#include "platform/text.h"

namespace tambu {
namespace {

// An open end leaves its word out too: 200401 and 200412 give "fra 200401 til 200412", an empty
// start gives "til 200412" once the leading blank is trimmed, and two empty ends give an empty
// text, which criteriaFields() drops.
QString rangeText(const QString& from, const QString& to)
{
    return trimBlanks(QString((from.isEmpty() ? "" : "fra " + from) + (to.isEmpty() ? "" : " til " + to)));
}

// Prints the dates as they were typed, not as they were parsed.
QString rangeText(const DateRange& range)
{
    return rangeText(range.from.text, range.to.text);
}

QString applicationText(const QString& typesoknad)
{
    // The print has its own spelling of this one.
    return typesoknad == "L" ? "Førstegangs søknad fra lege"
                             : textOfCode(applicationTypes, typesoknad, "Alle typer søknader");
}

Report::Fields criteriaFields(const SearchCriteria& criteria, const QString& pcApotek)
{
    std::vector<Report::Field> fields = {
        {"Ortopedisk verksted", pcApotek},
        {"Oppgjør", criteria.oppgjoernr},
        {"Oppgjørsperiode", rangeText(criteria.periodFrom, criteria.periodTo)},
        {"Fødselsnr", criteria.foedselsnr},
        {"Etternavn", criteria.etternavn},
        {"Fornavn", criteria.fornavn},
        {"Legens ID", criteria.legeid},
        {"Leveringsdato", rangeText(criteria.leveringsdato)},
        {"Opprinnelig vedtak", rangeText(criteria.opprtkdato)},
        {"Vedtaksdato", rangeText(criteria.tkvedtakdato)},
        {"Type arbeid", textOfCode(workTypes, criteria.typearbeid, "Alle typer arbeid")},
        {"Type søknad", applicationText(criteria.typesoknad)},
        {"Årsak til behov", textOfCode(causesOfNeed, criteria.aarsakbehov, "Alle typer behovsårsak")},
        {"Yrkesskade", criteria.yrkesskade ? "Ja" : ""},
        {"Bare godkjente regninger", criteria.onlyApproved ? "Ja" : "Nei"},
        {"Egenbetaling", criteria.egenbetalingtype},
        {"ISO 9999", criteria.iso9999},
        {"Artikkelnr", criteria.artikkelnr},
    };
    // An unticked "Yrkesskade" vanishes here because its value is empty, whereas approval prints
    // "Nei" and so stays.
    std::erase_if(fields, [](const Report::Field& field) { return field.value.isEmpty(); });
    return {"Søkekriterier", fields};
}

Report::Table hitTable(const SearchResult& result)
{
    Report::Table table{"Antall regninger funnet: " + QString::number(result.hits.size()),
                        {{"LegeId"},
                         {"Fødselsnr"},
                         {"Navn"},
                         {"Oppr.vedt"},
                         {"Lev.dato"},
                         {"Org.nr/avd"},
                         {"Oppgj. nr"},
                         {"Løpenr", true},
                         {"Rekv.nr", true},
                         {"Egenbet.", true},
                         {"Refusjon", true}},
                        {}};
    // These four headings and the four cells added below hang on the same flag and must stay in
    // step, giving 15 columns or 11.
    if (result.hasLines)
        table.columns.insert(table.columns.end(), {{"Art.nr"}, {"ISO 9999"}, {"Type"}, {"Linjens egenbet.", true}});

    for (const Hit& hit : result.hits) {
        // The cells match the headings by position alone, and as they are all texts the compiler
        // won't notice two that are swapped.
        QStringList cells = {QString::number(hit.legeid),
                             hit.foedselsnr,
                             hit.navn,
                             dateText(hit.opprtkdato),
                             dateText(hit.leveringsdato),
                             hit.orgavd,
                             hit.oppgjoernr,
                             QString::number(hit.lopenr),
                             QString::number(hit.rekvisisjonsnr),
                             hit.sumegenbet.groupedText(),
                             hit.refusjon.groupedText()};
        if (result.hasLines) {
            cells << zeroFilled(hit.artikkelnr, 6) << zeroFilled(hit.iso9999, 6) << hit.egenbetalingtype
                  << hit.egenbetaling.groupedText();
        }
        table.rows.push_back({cells});
    }
    return table;
}

} // namespace

Report tamr3200(const SearchResult& result, const SearchCriteria& criteria, const QString& pcApotek)
{
    return {.layout = "tamr3200",
            .title = "Søk etter regninger",
            .landscape = true,
            .blocks = {criteriaFields(criteria, pcApotek), hitTable(result)}};
}

} // namespace tambu
