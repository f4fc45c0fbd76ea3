#pragma once

#include "frame/choices.h"

namespace tambu {

/// A row of the chooser's list.
struct ListedSettlement {
    int oppgjoerid = 0;
    QString orgnummer;
    QString avdelingsnr;
    QString navn; ///< empty when the workshop is not registered
    QString oppgjoernr;
    int antallregn = 0;
    int antallgodkjent = 0;
    Amount summert;
    QString sendtstatus;
    bool ugyldig = false;
    QString fakturanr;
    bool anyApproved = false;
    bool allApproved = false;

    QString levr() const { return DepartmentChoice{orgnummer, avdelingsnr, navn}.text(); }
    /// The approval state in six columns.
    QString godkjent() const { return allApproved ? "  Ja  " : anyApproved ? "Delvis" : " Nei  "; }
};

/// An empty criterion lets every settlement through.
struct SettlementFilter {
    DepartmentKey department;
    QString periodFrom;
    QString periodTo;
    QString sendState; ///< see matchesSendFilter()
    bool includesInvalid = true;

    bool periodIsReversed() const { return !periodTo.isEmpty() && periodFrom > periodTo; }
    bool operator==(const SettlementFilter&) const = default;
};

std::vector<ListedSettlement> listSettlements(Store& db, const SettlementFilter& filter);

/// The filter is "NEI" (not sent), "FEIL" (the last step failed), a whole state, or its beginning or its end with
/// "*" for the rest.
bool matchesSendFilter(const QString& sendtstatus, const QString& filter);

/// The error texts of the settlement's receipts, newest first.
QStringList ediMessageLines(Store& db, int oppgjoerid);

} // namespace tambu
