#pragma once

#include "frame/app.h"
#include "frame/choices.h"

// The register of workshops and their departments. Its rows are made by the settlement file reader; here they are
// given their dates, moved and deleted. Each change talks to the user itself.

namespace tambu {

struct ListedDepartment {
    QString orgnummer;
    QString navn;
    QString avdelingsnr;
    QString avdelingsnavn;
};

/// Every department of a registered workshop.
std::vector<ListedDepartment> listDepartments(Store& db);

struct DepartmentChange {
    DepartmentKey opened;
    DepartmentKey target; ///< when it is another, the department moves there with all its settlements
    QDate fradato;
    QDate tildato;
};

/// Stores all of the change or none of it; true when it was stored.
bool saveDepartment(TAMBUApp& goApp, const DepartmentChange& change);

/// With all its departments; refused while it has a settlement.
void deleteWorkshop(TAMBUApp& goApp, const QString& orgnummer);
/// The workshop goes with its last department; refused while the department has a settlement.
void deleteDepartment(TAMBUApp& goApp, const DepartmentKey& department);

} // namespace tambu
