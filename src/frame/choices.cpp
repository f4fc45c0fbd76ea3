/*
 * Reads the items of the drop-down lists from the database, anew on every call and with no state
 * kept between calls. The queries do the sorting and drop repeats.
 */
#include "frame/choices.h"

#include "platform/text.h"

namespace tambu {

QString DepartmentChoice::text() const
{
    return leftAligned(orgnummer, 9) + u'/' + leftAligned(avdelingsnr, 5) + u' ' + leftAligned(navn, 30);
}

std::vector<DepartmentChoice> departmentChoices(Store& db)
{
    // The connection must know the collation `norsk`, or SQLite refuses the whole query.
    return db.query<DepartmentChoice>("SELECT DISTINCT orgnummer, avdelingsnr, navn"
                                      " FROM leverandoer JOIN avdeling USING (orgnummer)"
                                      " ORDER BY navn COLLATE norsk, orgnummer, avdelingsnr");
}

QStringList officeChoices(Store& db)
{
    const auto items = db.query<QString>("SELECT printf('%-4s %s', tknr, tknavn) FROM trkontor ORDER BY rowid");
    return {items.begin(), items.end()};
}

QStringList settlementChoices(Store& db, const DepartmentKey& department)
{
    // A key that is still incomplete, such as an organisation number of eight characters, gives an
    // empty list without a query.
    if (trimBlanks(department.orgnummer).size() != 9 || trimBlanks(department.avdelingsnr).isEmpty())
        return {};
    const auto items = db.query<QString>("SELECT DISTINCT oppgjoernr FROM oppgjoer"
                                         " WHERE orgnummer = ? AND avdelingsnr = ? AND NOT ugyldig"
                                         " ORDER BY oppgjoernr DESC",
                                         department.orgnummer, department.avdelingsnr);
    return {items.begin(), items.end()};
}

} // namespace tambu
