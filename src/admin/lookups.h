#pragma once

#include "database/rows.h"

// The searches in the reference tables. They give the rows in the tables' own order; the screens sort them.

namespace tambu {

// In these three, "*" alone finds every row, and a "*" at the end means nothing.

std::vector<Icd10> findDiagnoses(Store& db, const QString& code);

enum class SearchBy { Name, Number };

struct NumberAndName {
    QString number;
    QString name;
};

std::vector<NumberAndName> findOffices(Store& db, SearchBy kind, const QString& text);
std::vector<NumberAndName> findMunicipalities(Store& db, SearchBy kind, const QString& text);

struct ProductSearch {
    QString number; ///< the first digits; any "*" is dropped
    QString name;   ///< the beginning; counts only when no number is given
    QDate validOn;  ///< empty for all products
};

std::vector<Produkt> findProducts(Store& db, const ProductSearch& search);

} // namespace tambu
