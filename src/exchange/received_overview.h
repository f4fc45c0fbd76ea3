#pragma once

#include "frame/app.h"
#include "frame/choices.h"

// How many settlements each department has delivered, month by month.
namespace tambu {

enum class SettlementType { Both = 0, Normal = 1, Credit = 2 };

struct OverviewRequest {
    QString fraoppgj; ///< YYYYMM
    QString tiloppgj;
    SettlementType oppgjvalg = SettlementType::Normal;
    DepartmentKey department = {}; ///< empty for all
};

struct PeriodRangeError {
    MessageBox message;
    bool concernsFrom = true; ///< else the period at the end of the range
};

std::optional<PeriodRangeError> checkPeriodRange(const OverviewRequest& request, QDate today);

struct OverviewRow {
    QString orgnummer;
    QString avdelingsnr;
    QString navn;
    QString avdelingsnavn;
    std::vector<int> ant = {}; ///< a count for each month of the overview

    QString leverandor() const { return orgnummer + '/' + avdelingsnr; }
    QString leverandornavn() const { return navn + ' ' + avdelingsnavn; }
};

struct ReceivedOverview {
    OverviewRequest request;
    std::vector<QDate> oppgjper = {};       ///< the first day of each month counted; at most twelve
    std::vector<OverviewRow> tmpcurs = {};  ///< every department of the workshops that delivered
    std::vector<OverviewRow> tmpcurs5 = {}; ///< one department of each that did not; none when a department is chosen
    int antpk = 0;                          ///< departments that delivered
    int antsh = 0;                          ///< workshops among them

    bool tommemed() const { return !tmpcurs5.empty(); }
};

/// Counts the valid settlements of a range that has passed checkPeriodRange().
ReceivedOverview countReceived(Store& db, const OverviewRequest& request);

/// Prints or previews the overview, or saves it as a spreadsheet under `path`, with ".xlsx" when that has no ending.
void skrivut(TAMBUApp& goApp, const OverviewRequest& request, Output output, const QString& path = {});

} // namespace tambu
