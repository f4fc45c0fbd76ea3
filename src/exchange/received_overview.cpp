/*
 * Counts received settlements per department and month, and hands the result on as printed
 * reports, previews or a spreadsheet. A request is meant to pass checkPeriodRange() first, since
 * the counting relies on two valid months in order. skrivut() then lets countReceived() build a
 * ReceivedOverview from two queries, one for the registered departments and one for the
 * settlements, and the chosen output reads that overview alone. Nothing is kept between calls.
 */
#include "exchange/received_overview.h"

#include "exchange/reports/received_settlements.h"
#include "frame/settlement_conditions.h"
#include "platform/files.h"
#include "platform/text.h"

#include <QFileInfo>

#include <map>
#include <set>

namespace tambu {
namespace {

constexpr std::size_t mostMonths = 12;

/// The first day of the month that a period YYYYMM names.
QDate monthOf(const QString& period)
{
    return {static_cast<int>(leadingNumber(period.left(4))), static_cast<int>(leadingNumber(period.mid(4))), 1};
}

// Gives the first error found, or an empty string for a usable period. The order matters: the
// length is settled before the text is cut into year and month. "202513" has six characters and a
// year in range, but monthOf() makes an invalid date of month 13, so it gets the month error.
QString periodError(const QString& name, const QString& period, QDate today)
{
    if (period.size() != 6)
        return name + " må inneholde år+måned (ååååmm)";
    if (const auto year = leadingNumber(period.left(4)); year < 2001 || year > today.year())
        return name + ": Året må være mellom 2001 og " + QString::number(today.year());
    if (!monthOf(period).isValid())
        return name + ": Måned må være mellom 01 og 12";
    return {};
}

struct Department {
    QString orgnummer;
    QString avdelingsnr;
    QString navn;
    QString avdelingsnavn;
};

// The inner join leaves out a department whose orgnummer has no row in leverandoer. The sort order
// is needed by countReceived(), which compares neighbouring rows to find where a new workshop
// begins.
std::vector<Department> registeredDepartments(Store& db)
{
    return db.query<Department>("SELECT orgnummer, avdelingsnr, navn, avdelingsnavn FROM avdeling "
                                "JOIN leverandoer USING (orgnummer) ORDER BY orgnummer, avdelingsnr");
}

struct Deliveries {
    std::set<QString> workshops;
    // A department has an entry here only once a settlement is counted for it, so after
    // findDeliveries() the size is the number of departments that delivered.
    std::map<std::pair<QString, QString>, std::map<QString, int>> byDepartmentAndPeriod;
};

Deliveries findDeliveries(Store& db, const OverviewRequest& request, const std::vector<Department>& registered)
{
    Conditions conditions;
    conditions.add("NOT ugyldig");
    addPeriods(conditions, periodOf(monthOf(request.fraoppgj)), periodOf(monthOf(request.tiloppgj)));
    if (request.oppgjvalg != SettlementType::Both)
        conditions.add(request.oppgjvalg == SettlementType::Credit ? "kreditnota" : "NOT kreditnota");

    // Settlements of departments that are not registered are skipped by this set, since they would
    // have no row in the overview and would only raise the totals.
    std::set<std::pair<QString, QString>> keys;
    for (const Department& department : registered)
        keys.emplace(department.orgnummer, department.avdelingsnr);

    struct Delivery {
        QString orgnummer;
        QString avdelingsnr;
        QString period;
    };
    Deliveries deliveries;
    // The period is the first six characters of the settlement number, so a number that begins
    // with 202510 counts for October 2025.
    for (const auto& [orgnummer, avdelingsnr, period] :
         queryInSlices<Delivery>(db, "SELECT orgnummer, avdelingsnr, substr(oppgjoernr, 1, 6) FROM oppgjoer o",
                                 settlementRange(request.department), conditions)) {
        if (!keys.contains({orgnummer, avdelingsnr}))
            continue;
        deliveries.workshops.insert(orgnummer);
        // Both maps create what is missing, with a count of zero, so the first settlement of a
        // month gives 1.
        ++deliveries.byDepartmentAndPeriod[{orgnummer, avdelingsnr}][period];
    }
    return deliveries;
}

std::vector<Report> reportsOf(const ReceivedOverview& overview)
{
    std::vector<Report> reports{tamr4330(overview)};
    if (overview.tommemed())
        reports.push_back(tamr4331(overview));
    return reports;
}

void print(TAMBUApp& goApp, const ReceivedOverview& overview)
{
    Ui& ui = goApp.ui();
    if (goApp.isLocalOffice())
        ui.printerSetup();
    {
        // The block ends the wait text before the notice is shown. A report that does not print
        // ends the whole job, without the next report and without the notice.
        const WaitText waiting(ui, printingText);
        for (const Report& report : reportsOf(overview)) {
            if (!ui.print(report))
                return;
        }
    }
    ui.notice("Rapport skrevet ut", 1);
}

void save(Ui& ui, const ReceivedOverview& overview, QString path)
{
    // "rapport" and "rapport." both become "rapport.xlsx", while "rapport.xls" keeps its ending.
    if (QFileInfo(nativePath(path)).suffix().isEmpty())
        path += path.endsWith(u'.') ? "xlsx" : ".xlsx";
    const bool saved = saveSpreadsheet(path, receivedSpreadsheet(overview));
    ui.message(saved ? "Rapport lagret i filen " + uppern(path) : "Klarer ikke skrive til fil " + path);
}

} // namespace

// Checks the start, then the end, then their order, and stops at the first error, so the dates
// compared last are known to be valid. Equal months pass, which gives an overview of one month.
std::optional<PeriodRangeError> checkPeriodRange(const OverviewRequest& request, QDate today)
{
    const QString title = "Feil i input";
    if (const QString error = periodError("Fra oppgjørsperiode", request.fraoppgj, today); !error.isEmpty())
        return PeriodRangeError{{error, title}};
    if (const QString error = periodError("Til oppgjørsperiode", request.tiloppgj, today); !error.isEmpty())
        return PeriodRangeError{{error, title}, false};
    if (monthOf(request.fraoppgj) > monthOf(request.tiloppgj))
        return PeriodRangeError{{"Oppgjørsperiode Til må være senere enn Oppgjørsperiode Fra", " Advarsel"}};
    return std::nullopt;
}

ReceivedOverview countReceived(Store& db, const OverviewRequest& request)
{
    ReceivedOverview overview{request};
    // A range from 202411 to 202602 spans sixteen months, and the loop stops after twelve, at
    // 202510. A checked range gives at least one month, which tamr4330() needs.
    for (QDate month = monthOf(request.fraoppgj);
         month <= monthOf(request.tiloppgj) && overview.oppgjper.size() < mostMonths; month = month.addMonths(1))
        overview.oppgjper.push_back(month);

    const std::vector<Department> departments = registeredDepartments(db);
    Deliveries deliveries = findDeliveries(db, request, departments);
    // Must be read before the loop below, where looking up a department without deliveries adds an
    // empty entry and would raise the number.
    overview.antpk = static_cast<int>(deliveries.byDepartmentAndPeriod.size());
    overview.antsh = static_cast<int>(deliveries.workshops.size());

    for (const Department& department : departments) {
        OverviewRow row{department.orgnummer, department.avdelingsnr, department.navn, department.avdelingsnavn};
        if (deliveries.workshops.contains(row.orgnummer)) {
            // A department that delivered nothing itself still gets a row of zeros when another
            // department of its workshop delivered.
            auto& byPeriod = deliveries.byDepartmentAndPeriod[{row.orgnummer, row.avdelingsnr}];
            for (const QDate month : overview.oppgjper)
                row.ant.push_back(byPeriod[periodOf(month)]);
            // Rows are sorted by orgnummer, so comparing with the last one stored is enough to
            // keep a single department for each workshop.
            overview.tmpcurs.push_back(row);
        } else if (request.department.isEmpty()
                   && (overview.tmpcurs5.empty() || overview.tmpcurs5.back().orgnummer != row.orgnummer)) {
            overview.tmpcurs5.push_back(row);
        }
    }
    return overview;
}

// Without any delivery the user gets a message whatever the output, and no empty report or file is
// made.
void skrivut(TAMBUApp& goApp, const OverviewRequest& request, Output output, const QString& path)
{
    const ReceivedOverview overview = countReceived(goApp.db(), request);
    if (overview.antpk == 0) {
        goApp.ui().message("Finner ingen data", " Resultat");
    } else if (output == Output::File) {
        save(goApp.ui(), overview, path);
    } else if (output == Output::Printer) {
        print(goApp, overview);
    } else {
        for (const Report& report : reportsOf(overview))
            goApp.ui().preview(report);
    }
}

} // namespace tambu
