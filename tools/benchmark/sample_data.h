#pragma once

#include "support/workstation.h"

namespace tambu::benchmark {

/// Files of one department, with valid invoices of two lines each. Patients, doctors, dates and articles vary, and
/// are the same every time.
struct Batch {
    int files = 0;
    int invoicesPerFile = 0;
    /// The files are this month's, and from the fifty-first on the next month's.
    QDate month = QDate(2025, 1, 1);

    int invoices() const { return files * invoicesPerFile; }
};

/// The first invoice of every file is this patient's, who has none in the history.
inline const QString soughtNumber = "01417010153";
inline const QString soughtSurname = "SØKT TESTPERSON";

void writeFiles(const test::Installation& installation, const Batch& batch);

/// Repeats the stored settlements in each of that many earlier months, with other patients and invoice ids.
void addHistory(const test::Installation& installation, int months);

QString databaseOf(const test::Installation& installation);
void copyDatabase(const test::Installation& from, const test::Installation& to);

} // namespace tambu::benchmark
