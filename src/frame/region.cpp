/*
 * Works out the user's region from the ident or, failing that, from the directory service, and
 * matches it against the table of regions. Without a match the user is asked or the ini file
 * decides, and group membership then settles whether data may be changed. When a region is found,
 * the write right is left as it was.
 */
#include "frame/region.h"

#include "frame/app.h"
#include "platform/text.h"

namespace tambu {
namespace {

constexpr auto writeGroup = "0000-GA-Tambu_Skriv";
constexpr auto defaultRegion = "2340";

/// What the ident or the directory service tells of where the user works.
struct UserKeys {
    QString regionKey;
    QString countyKey;
    QStringList memberOf;
};

void trace(TAMBUApp& goApp, const QString& text)
{
    // Steps are shown only in test mode 2; the numbers in the texts tell the places apart.
    if (goApp.TestModus == 2)
        goApp.ui().notice(text, 3);
}

// The old idents are three initials and the number of the user's office.
bool isOldForm(const QString& ident)
{
    return ident.size() == 7 && !isDigit(ident[1]) && !isDigit(ident[2]) && isDigits(ident.mid(3));
}

UserKeys keysOfUser(TAMBUApp& goApp)
{
    if (const QString ident = trimBlanks(goApp.BrukerId); isOldForm(ident)) {
        trace(goApp, "1: lcregnr: " + ident.mid(3, 3));
        // ABC0312 gives the region key "031" and the county key "03", and the county leads to
        // 2310. ABC2340 gives "234", which matches region 2340 by its first three digits.
        return {ident.mid(3, 3), ident.mid(3, 2), {}};
    }

    const DirectoryUser user = goApp.environment().lookUpUser(goApp.environment().loginName);
    if (user.failedStep != 0) {
        goApp.ui().message("Klarer ikke identifiserer din region ut fra\rdin brukerident via LDAP : "
                           + leftAligned(goApp.BrukerId, 8) + "\rLogg på med gyldig ident.\r"
                           + (user.distinguishedName.isEmpty() ? QString() : "ID: " + user.distinguishedName)
                           + " Feilposisjon: " + QString::number(user.failedStep));
        // The empty keys lead to the fallback, but the memberships are passed on because the write
        // right still depends on them.
        return {{}, {}, user.memberOf};
    }
    const QString regionKey = trimBlanks(user.streetAddress.left(4));
    trace(goApp, "2: lcregnr: " + regionKey);
    return {regionKey, {}, user.memberOf};
}

QString regionOf(const UserKeys& keys, const QString& ownOffice)
{
    // The office named in the ini file comes before the table and need not be a region in it.
    if (keys.regionKey == ownOffice)
        return ownOffice;
    // Regions with fewer than five counties leave null pointers at the end of the array, so each
    // is tested before it is compared.
    const auto isUsersCounty = [&](const char* county) { return county && keys.countyKey == county; };
    for (const Region& region : regions) {
        if (keys.regionKey == QString(region.number).left(3) || std::ranges::any_of(region.counties, isUsersCounty))
            return region.number;
    }
    return {};
}

} // namespace

void findRegionAndWriteRight(TAMBUApp& goApp)
{
    const UserKeys keys = keysOfUser(goApp);
    if (!keys.regionKey.isEmpty()) {
        trace(goApp, "3: lcregnr: " + keys.regionKey);
        goApp.RegionNr = regionOf(keys, goApp.RegionFraInifil);
        if (!goApp.RegionNr.isEmpty())
            return;
    }

    if (goApp.Regionvis) {
        // An empty answer means that no region was chosen, and is passed on through `Avbryt`.
        goApp.RegionNr = goApp.ui().blm0700();
        goApp.Avbryt = goApp.RegionNr.isEmpty();
    } else {
        if (keys.regionKey.isEmpty())
            trace(goApp, "6: lcregnr: " + goApp.RegionNr);
        else if (goApp.RegionFraInifil.isEmpty())
            trace(goApp, "4: RegionNr settes til 2340");
        // The number from the ini file applies if there is one, else 2340.
        goApp.RegionNr = goApp.RegionFraInifil.isEmpty() ? defaultRegion : goApp.RegionFraInifil;
    }
    // A user from outside the region may change data only as a member of the group.
    goApp.BareLese = keys.memberOf.filter(writeGroup).isEmpty();
}

} // namespace tambu
