#pragma once

#include "platform/store.h"

// The items of the drop-down lists.

namespace tambu {

struct DepartmentKey {
    QString orgnummer;
    QString avdelingsnr;

    bool isEmpty() const { return orgnummer.isEmpty() && avdelingsnr.isEmpty(); }
    bool operator==(const DepartmentKey&) const = default;
};

struct DepartmentChoice {
    QString orgnummer;
    QString avdelingsnr;
    QString navn; ///< the workshop's

    /// Organisation number, "/", department number and name in 46 columns.
    QString text() const;
};

/// Every department of a registered workshop, by the workshop's name.
std::vector<DepartmentChoice> departmentChoices(Store& db);
/// Number, a blank and name of every office, in the table's order.
QStringList officeChoices(Store& db);
/// The numbers of the department's valid settlements, newest first.
QStringList settlementChoices(Store& db, const DepartmentKey& department);

} // namespace tambu
