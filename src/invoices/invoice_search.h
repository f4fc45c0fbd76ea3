#pragma once

#include "frame/choices.h"

namespace tambu {

/// The date is empty when the text is no date.
struct TypedDate {
    QString text = {};
    QDate date = {};
};

/// Both ends count, and either may be left open.
struct DateRange {
    TypedDate from = {};
    TypedDate to = {};
};

/// What an invoice must meet to be found. Texts are as typed, without blanks at their ends; an empty one asks nothing.
struct SearchCriteria {
    DepartmentKey department = {};
    QString oppgjoernr = {};
    QString periodFrom = {};
    QString periodTo = {};

    QString foedselsnr = {}; ///< of this and the two names, the beginning is enough
    QString etternavn = {};
    QString fornavn = {};
    QString legeid = {};
    DateRange leveringsdato = {};
    DateRange opprtkdato = {};
    DateRange tkvedtakdato = {};
    QString typearbeid = {}; ///< this and the next two are codes, as stored
    QString typesoknad = {};
    QString aarsakbehov = {};
    bool yrkesskade = false;
    bool onlyApproved = false;

    QString egenbetalingtype = {};
    QString iso9999 = {};
    QString artikkelnr = {};

    bool concernsLines() const { return !egenbetalingtype.isEmpty() || !iso9999.isEmpty() || !artikkelnr.isEmpty(); }
    /// Whether anything is asked besides approval, which alone would leave nearly every invoice.
    bool narrowsTheSearch() const;
};

/// An invoice that was found or, when the criteria concern lines, one matching line of it.
struct Hit {
    std::int64_t legeid = 0;
    QString foedselsnr;
    QString navn;
    QDate opprtkdato;
    QDate leveringsdato;
    std::int64_t rekvisisjonsnr = 0;
    int lopenr = 0;
    Amount refusjon;
    QString oppgjoernr;
    Amount sumegenbet;
    QString orgavd;
    int oppgjoerid = 0;
    int yrkesskade = 0;
    QDate tkvedtakdato;

    int artikkelnr = 0;
    QString egenbetalingtype;
    Amount egenbetaling;
    int iso9999 = 0;
};

struct SearchResult {
    std::vector<Hit> hits;
    bool hasLines = false; ///< the hits are lines, so their last four members are filled
};

/// Searches all valid settlements. The hits come in no particular order.
SearchResult searchInvoices(Store& db, const SearchCriteria& criteria);

struct SearchQuery {
    std::string text;
    SqlValues values;
};

/// The short statements that searchInvoices() runs, for those who want to know their plans.
void forEachSearchQuery(Store& db, const SearchCriteria& criteria,
                        const std::function<void(const SearchQuery&)>& visit);

} // namespace tambu
