// One settlement and one credit note go from the workshop to both offices, through the menus and screens of the three
// editions. The test plays the transport between them.

#include "running_program.h"

#include "exchange/received_overview.h"
#include "platform/text.h"
#include "support/ftp_server.h"
#include "support/screen_driver.h"
#include "support/settlement_files.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLineEdit>

namespace tambu::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

/// What every station must make of a settlement. The sums are worked out by hand from monthsInvoices().
struct Claim {
    QString number;
    int row; ///< in the chooser
    // The approved invoices only, in the order in which the detail list must give them. Their
    // number is also the count expected in the chooser and in the uploaded file.
    QStringList invoiceIds;
    Amount partOne;
    Amount activityAids; ///< a share of part 1
    Amount spain;        ///< all of part 2
    Amount prostheses;
    Amount orthoses;

    // The activity aids are already in part 1, and prostheses and orthoses divide the same money
    // in another way, so none of these is added.
    Amount total() const { return partOne + spain; }
};

Amount kr(QStringView text)
{
    return Amount::parse(text);
}

// Part 1 is 1234.56 + 350.45 + 16200.45 = 17785.46, and with Spain the total is 27285.56.
// Prostheses (1585.01) and orthoses (9500.10 + 16200.45 = 25700.55) must come to that total too.
// Invoice 1002 is rejected, so its 999.99 is in none of the sums.
const Claim february{.number = "20250201",
                     .row = 0,
                     .invoiceIds = {"1001", "1003", "1004"},
                     .partOne = kr(u"17785.46"),
                     .activityAids = kr(u"16200.45"),
                     .spain = kr(u"9500.10"),
                     .prostheses = kr(u"1585.01"),
                     .orthoses = kr(u"25700.55")};

// Takes back invoice 1004 in full, so its refund of 16200.45 returns with a minus wherever
// February counted it. Nothing of it belongs to part 2.
const Claim creditNote{.number = "20250202",
                       .row = 1,
                       .invoiceIds = {"1004"},
                       .partOne = kr(u"-16200.45"),
                       .activityAids = kr(u"-16200.45"),
                       .spain = 0_kr,
                       .prostheses = 0_kr,
                       .orthoses = kr(u"-16200.45")};

// One article whose cost is what is refunded plus what the patient pays: 16200.45 and 1800.05 make
// 18000.50. The type of co-payment follows from whether there is any.
Varelinj lineFor(int artikkelnr, int iso9999, Amount refund, Amount coPayment = {})
{
    return {.artikkelnr = artikkelnr,
            .iso9999 = iso9999,
            .antall = 1,
            .sumvarelin = refund,
            .materialkost = refund + coPayment,
            .egenbetalingtype = coPayment.isZero() ? "I" : "A",
            .egenbetaling = coPayment};
}

/// As the workshop's invoicing system delivers them. The sums in its head are wrong, and the control's must replace
/// them.
SettlementFile monthsInvoices()
{
    SettlementFile file = validFile(4);
    Invoice& prosthesis = file.invoices[0];
    prosthesis.lines = {lineFor(121000, 62409, kr(u"1234.56")), lineFor(122600, 62409, kr(u"350.45"))};

    Invoice& withoutDiagnosis = file.invoices[1];
    withoutDiagnosis.lines = {lineFor(121000, 62409, kr(u"999.99"))};
    // The missing diagnosis is what gets this invoice rejected. The workshop's report must name
    // it.
    withoutDiagnosis.regning.diagnose.clear();

    Invoice& fromSpain = file.invoices[2];
    fromSpain.lines = {lineFor(361000, 61206, kr(u"9500.10"))};
    // No municipality, but a country and a document from there: this takes the invoice out of part
    // 1 and into part 2, under Spain.
    fromSpain.regning.kommune.clear();
    fromSpain.regning.konvpas = "ES";
    fromSpain.regning.eosdok = "EHIC";

    Invoice& activityAid = file.invoices[3];
    activityAid.lines = {lineFor(912000, 61209, kr(u"16200.45"), kr(u"1800.05"))};
    // A letter outside ASCII, which must come through the files unharmed. withActivityAid looks
    // for it at the stations.
    activityAid.regning.fornavn = "ÅTTE";

    for (Invoice& invoice : file.invoices) {
        // Begins at zero so that the invoice's sum is that of the lines given above, whatever
        // validFile had put there.
        invoice.regning.sumrefusjon = 0_kr;
        for (const Varelinj& line : invoice.lines)
            invoice.regning.sumrefusjon += line.sumvarelin;
    }
    return file;
}

// What the clerks do.

/// A message or a question that holds this text, and the button that answers it.
Step answer(const QString& screen, const QString& text, const QString& button)
{
    // The step runs after this function has returned, so it captures copies. A wrong text is
    // reported without stopping the step, and the button is still clicked, so the box does not
    // stay open.
    return {screen, [=](const Screen& box) {
                EXPECT_TRUE(box.shows(text)) << text.toStdString();
                box.click(button);
            }};
}

Step message(const QString& text)
{
    return answer("", text, "OK");
}

Step question(const QString& text, const QString& button)
{
    return answer("BLM0040", text, button);
}

// The steps are for the windows that the click itself brings up, in the order in which they come.
void press(const Screen& screen, const QString& button, const std::vector<Step>& steps)
{
    operate([&] { screen.click(button); }, steps);
}

/// A place with its own installation. Its program is started for one piece of work at a time.
class Station {
public:
    explicit Station(Edition edition)
        : m_edition(edition)
    {
    }

    // Builds a new program on the same installation, so what earlier sittings stored is still
    // there. app() and menu() may be used only between start() and end(), as m_program is empty
    // otherwise.
    void start()
    {
        m_program.emplace(m_edition);
        operate([&] { EXPECT_TRUE(m_program->start(installation.iniPath())); }, {});
    }

    // Every sitting closes with the check that no error log was written, so an error that no
    // screen showed still fails the test. The window must be looked at before reset() destroys it.
    void end()
    {
        operate([&] { m_program->choose("Avslutt"); }, {});
        EXPECT_FALSE(m_program->window().isVisible());
        EXPECT_FALSE(installation.files({}).contains("feillogg.txt"));
        m_program.reset();
    }

    TAMBUApp& app() { return m_program->app(); }

    void menu(const QString& bar, const std::vector<Step>& steps)
    {
        operate([&] { m_program->choose(bar); }, steps);
    }

    // Declared before m_program, so that the program is destroyed before the installation it works
    // on.
    Installation installation;

private:
    Edition m_edition;
    std::optional<RunningProgram> m_program;
};

// Puts the file where the automatic run looks for it. The question whether to go on comes first,
// so it is put in front of the caller's steps. Afterwards the file must be gone from "inn" and
// must not have ended up in "innfeil".
void readIn(Station& station, const QByteArray& bytes, std::vector<Step> furtherSteps = {})
{
    station.installation.write("inn/oppgjoer.qdx", bytes);
    furtherSteps.insert(furtherSteps.begin(), question("Vil du fortsette?", "Ja"));
    station.menu("Automatisk innlesing og kontroll", furtherSteps);
    EXPECT_THAT(station.installation.files("inn"), IsEmpty());
    EXPECT_THAT(station.installation.files("innfeil"), IsEmpty());
}

void expectListed(const Screen& chooser, const Claim& claim)
{
    EXPECT_EQ(chooser.column("Oppgjørsnr *").value(claim.row), claim.number);
    EXPECT_EQ(chooser.column("Ant. OK").value(claim.row), QString::number(claim.invoiceIds.size()));
    EXPECT_EQ(chooser.column("Sum").value(claim.row), claim.total().groupedText());
    EXPECT_EQ(chooser.column("Ugyldig").value(claim.row), "");
}

// Makes the claim the current settlement, on which the report and the list of invoices then work.
// It stays current until another is chosen.
void choose(Station& station, const Claim& claim)
{
    const auto doubleClick = [&](const Screen& chooser) { chooser.doubleClickCell(claim.row, "Oppgjørsnr *"); };
    station.menu("Velg oppgjør", {{"TAMB4000", doubleClick}});
    EXPECT_EQ(station.app().CurrOppgjoerNr, claim.number);
}

/// The control report of the chosen settlement, with single blanks between the words.
QStringList reportOnScreen(Station& station)
{
    QStringList lines;
    // Reads the lines while the report is open, since the list and its model belong to the dialog.
    const auto read = [&](const Screen& report) {
        const QAbstractItemModel& list = *report.dialog().findChild<QAbstractItemView*>()->model();
        for (int line = 0; line < list.rowCount(); ++line)
            lines << list.index(line, 0).data().toString().simplified();
    };
    station.menu("For valgte oppgjør", {question("Hvor vil du ha utskriften?", "Skjerm"), {"KIRU4130", read}});
    return lines;
}

void expectReportWithoutFindings(Station& station, const Claim& claim)
{
    choose(station, claim);
    const QStringList report = reportOnScreen(station);
    EXPECT_THAT(report, Contains("Sum refusjon " + claim.total().groupedText()));
    // The heading of a report of findings must be missing. At the offices this holds for February
    // too, though the workshop's own report names a rejected invoice.
    EXPECT_FALSE(report.join(u'\n').contains("RAPPORT - ")) << report.join(u'\n').toStdString();
}

/// Sends from the chooser, and takes the send file as the EDI program would.
QByteArray send(Station& workshop, const Claim& claim)
{
    const auto signIn = [](const Screen& dialog) {
        dialog.type("EDI sertifikat id :", "TESTSERTIFIKAT");
        dialog.type("Passord", "testpassord");
        press(dialog, "Fortsett", {message("1 oppgjørskrav er sendt til HUX")});
    };
    const auto markAndSend = [&](const Screen& chooser) {
        expectListed(chooser, claim);
        chooser.clickCell(claim.row, "Markert");
        press(chooser, "Send", {{"TAMB4600", signIn}});
        EXPECT_EQ(chooser.column("Sendt").value(claim.row).trimmed(), "X");
    };
    workshop.menu("Velg oppgjør", {{"TAMB4000", markAndSend}});

    // 20250201 gives 250201A.qdx. The file is removed once it is read, because the check on the
    // next line wants "ut" to hold nothing but the file just sent.
    const QString name = claim.number.mid(2) + "A.qdx";
    EXPECT_THAT(workshop.installation.files("ut"), ElementsAre(name));
    QByteArray bytes = workshop.installation.read("ut/" + name);
    QFile::remove(workshop.installation.path("ut/" + name));
    return bytes;
}

// Enters the date from which the department may settle directly. Both offices need this before
// February's invoices are approved there.
void grantRightToSettle(const Screen& department)
{
    department.type("Dir. oppgjør fra :", "01.01.2010");
    press(department, "Lagre", {message("oppdatert")});
}

void expectAmounts(const Screen& approval, const Claim& claim)
{
    // Part 1 and Spain are each shown in two places, and both must agree. For the credit note the
    // zeros are compared as well.
    const std::pair<const char*, Amount> amounts[] = {
        {"Sum ref. del 1:", claim.partOne},
        {"Norge", claim.partOne},
        {"herav aktivitetshjelpemidler for personer over 26 år:", claim.activityAids},
        {"Sum ref.:", claim.spain},
        {"Spania", claim.spain},
        {"Ortop. proteser :", claim.prostheses},
        {"Ortoser :", claim.orthoses},
    };
    for (const auto& [label, amount] : amounts)
        EXPECT_EQ(approval.text(label), amount.text()) << label;
}

void approve(Station& office, const Claim& claim)
{
    // Part 1 is approved first, with a message before and one after. Part 2 has a button of its
    // own for the country, which is pressed only if the claim has money there, so not for the
    // credit note. The offer to print a collective invoice is declined.
    const auto approveBothParts = [&](const Screen& approval) {
        expectAmounts(approval, claim);
        press(approval, "Godkjenn", {message("Bekreft godjenning av del 1."), message("del1 data er oppdatert")});
        if (!claim.spain.isZero())
            press(approval, "Spania", {message("Bekreft godkjenning av del 2 for Spania")});
        press(approval, "Ok", {question("skrive ut samleregning?", "Avbryt")});
    };
    const auto markAndApprove = [&](const Screen& chooser) {
        expectListed(chooser, claim);
        EXPECT_EQ(chooser.column("Godkj.").value(claim.row).trimmed(), "Nei");
        chooser.clickCell(claim.row, "Markert");
        press(chooser, "Godkjenn", {{"TAMB4310", approveBothParts}});
        EXPECT_EQ(chooser.column("Godkj.").value(claim.row).trimmed(), "Ja");
    };
    office.menu("Velg oppgjør", {{"TAMB4000", markAndApprove}});
}

/// Opens the activity aid's invoice from the list of February's invoices.
void withActivityAid(Station& station, const std::function<void(const Screen&)>& work)
{
    const auto open = [&](const Screen& list) {
        // The row is looked up by the invoice's number. If it is missing, the row is -1, and the
        // two checks below fail on empty texts.
        const auto row = static_cast<int>(list.column("Regningsnr *").indexOf("1004"));
        EXPECT_THAT(list.column("Pasient navn *").value(row), HasText("ÅTTE"));
        EXPECT_EQ(list.column("Sum refusjon").value(row), february.activityAids.groupedText());
        operate([&] { list.doubleClickCell(row, "Regningsnr *"); }, {{"TAMB3010", work}});
    };
    // This leaves February as the current settlement. Whoever goes on with the credit note must
    // choose it again.
    choose(station, february);
    station.menu("Vis regning", {{"TAMB3000", open}});
}

void expectShownAsCredited(const Screen& viewer)
{
    EXPECT_EQ(viewer.dialog().findChild<QLineEdit*>("txKreditert")->text(), "Kreditert");
}

// The stations.

class RoundTrip : public testing::Test {
protected:
    // Reading in controls the invoices as well, so the report is there at once: one rejected, and
    // the sum that of the other three. Returns the send file, which both offices read later.
    QByteArray workshopControlsAndSends()
    {
        workshop.start();
        readIn(workshop, bytesOf(monthsInvoices()));
        choose(workshop, february);
        const QStringList report = reportOnScreen(workshop);
        EXPECT_THAT(report, Contains("Antall regn. avvist 1"));
        EXPECT_THAT(report, Contains(HasText("1002 Diagnosekode mangler")));
        EXPECT_THAT(report, Contains("Sum refusjon " + february.total().groupedText()));
        QByteArray sendFile = send(workshop, february);
        workshop.end();
        return sendFile;
    }

    void localOfficeReadsAndApproves(const QByteArray& sendFile)
    {
        localOffice.start();
        // The server is set up for the running program, so this comes after start(), and is
        // repeated in the next sitting. It must come before the reading, which uploads the
        // receipt.
        server.serve(localOffice.app());
        // The department is unknown here the first time, so the run asks about it and opens its
        // screen. For the credit note later these two steps do not come.
        readIn(localOffice, sendFile, {message("(ny avdeling?)"), {"TAMB5010", grantRightToSettle}});
        expectUploaded("23400001.txt", february);
        expectReportWithoutFindings(localOffice, february);
        approve(localOffice, february);
        localOffice.end();
    }

    void workshopReadsReceipt(const QString& nameOnServer, const Claim& claim)
    {
        // The receipt must lie in "utok" before the program starts, for it is read in during the
        // start: the directory is empty right afterwards. The second X in the chooser shows that
        // it was matched with the settlement.
        workshop.installation.write("utok/kvittering.ok4", server.read(nameOnServer));
        workshop.start();
        EXPECT_THAT(workshop.installation.files("utok"), IsEmpty());
        const auto expectReadIn = [&](const Screen& chooser) {
            expectListed(chooser, claim);
            EXPECT_EQ(chooser.column("Sendt").value(claim.row), "X   X");
        };
        workshop.menu("Velg oppgjør", {{"TAMB4000", expectReadIn}});
        workshop.end();
    }

    QByteArray workshopCreditsAndSends()
    {
        workshop.start();
        // Crediting makes a new settlement, whose number the last message must give, and the
        // viewer that is still open must at once show the invoice as credited.
        withActivityAid(workshop, [](const Screen& viewer) {
            press(viewer, "Krediter",
                  {question("Vil du opprette en kreditering", "Ja"), question("Vil du fortsette?", "Fortsett"),
                   message("oppgjørsnr " + creditNote.number)});
            expectShownAsCredited(viewer);
        });
        choose(workshop, creditNote);
        // Unlike a file that is read in, a new credit note has not been through the control, so it
        // is started by hand before sending.
        workshop.menu("Kontroller valgte oppgjør", {message("Alle regningene ble godkjent")});
        expectReportWithoutFindings(workshop, creditNote);
        QByteArray sendFile = send(workshop, creditNote);
        workshop.end();
        return sendFile;
    }

    void localOfficeMatchesCreditNote(const QByteArray& sendFile)
    {
        localOffice.start();
        server.serve(localOffice.app());
        readIn(localOffice, sendFile);
        expectUploaded("23400002.txt", creditNote);
        expectReportWithoutFindings(localOffice, creditNote);
        // The credit note has its own settlement, but reading it must also mark the original
        // invoice in February's.
        withActivityAid(localOffice, expectShownAsCredited);
        approve(localOffice, creditNote);
        localOffice.end();
    }

    void headOfficeReadsAndApproves(const QByteArray& sendFile, const QByteArray& creditFile)
    {
        headOffice.start();
        readIn(headOffice, sendFile);
        const auto openDepartment = [](const Screen& list) {
            operate([&] { list.clickCell(0, "Avdelingsnr"); }, {{"TAMB5010", grantRightToSettle}});
        };
        headOffice.menu("Ortopedisk verksted-informasjon", {{"TAMB5000", openDepartment}});
        choose(headOffice, february);
        // February was read in before the department had its right, so it is controlled again, and
        // now every invoice must pass. The credit note is read in afterwards and needs no second
        // control.
        headOffice.menu("Kontroller valgte oppgjør", {message("Alle regningene ble godkjent")});
        readIn(headOffice, creditFile);
        for (const Claim& claim : {february, creditNote}) {
            expectReportWithoutFindings(headOffice, claim);
            approve(headOffice, claim);
        }
        withActivityAid(headOffice, expectShownAsCredited);
        EXPECT_THAT(headOffice.installation.files("utok"), IsEmpty());
        headOffice.end();
    }

    void headOfficeLists()
    {
        headOffice.start();
        for (const Claim& claim : {february, creditNote}) {
            choose(headOffice, claim);
            expectDetailListAddsUp(claim);
        }
        const auto saveOverview = [](const Screen& overview) {
            overview.click("Alle (normale+kreditt)");
            overview.click("Fil");
            press(overview, "Skriv ut", {saveAs("mottatt"), message("MOTTATT.XLSX")});
        };
        headOffice.menu("List mottatte oppgjør", {{"KIRU4330", saveOverview}});
        // The message above tells only that the file was written, so the count behind it is asked
        // for directly. One row with the count 2 is expected: February and its credit note.
        const ReceivedOverview counted =
            countReceived(headOffice.app().db(), {"202502", "202502", SettlementType::Both});
        EXPECT_THAT(counted.tmpcurs, ElementsAre(testing::Field(&OverviewRow::ant, ElementsAre(2))));
        headOffice.end();
    }

private:
    static Step saveAs(const QString& name)
    {
        return {"BLM0030", [name](const Screen& dialog) {
                    dialog.type("Filnavn :", name);
                    dialog.click("Ok");
                }};
    }

    void expectDetailListAddsUp(const Claim& claim)
    {
        // The list goes to a file named after the claim, in the installation's own directory, and
        // is read back from there.
        const auto toFile = [&](const Screen& dialog) {
            dialog.click("Fil");
            press(dialog, "Ok", {saveAs(claim.number + ".txt")});
        };
        headOffice.menu("Skriv detaljliste", {{"KIRU4510", toFile}});

        QStringList invoiceIds;
        Amount sum;
        for (const QString& line :
             splitLines(QString::fromLatin1(headOffice.installation.read(claim.number + ".txt")))) {
            // Counted from 0, field 3 is the invoice's number and field 4 its sum, with a decimal
            // comma. The numbers must come in the claim's order, and the sums must add up to its
            // total, below zero for the credit note.
            invoiceIds << line.section(u';', 3, 3).trimmed();
            sum += Amount::parse(line.section(u';', 4, 4), u',');
        }
        EXPECT_EQ(invoiceIds, claim.invoiceIds);
        EXPECT_EQ(sum, claim.total());
    }

    void expectUploaded(const QString& name, const Claim& claim)
    {
        EXPECT_THAT(localOffice.installation.files("utok"), IsEmpty());
        // An ASSERT, since there is nothing to read without the file. It leaves only this
        // function; the caller goes on.
        ASSERT_THAT(server.files(), Contains(name));
        const QStringList fields = QString::fromLatin1(server.read(name)).remove(u' ').split(u'_');
        // Fields 4, 5 and 6 are the settlement's number, the count of invoices and the sum, for
        // February 20250201, 3 and 27285.56 as fileText() writes it.
        EXPECT_THAT(fields.mid(4, 3),
                    ElementsAre(claim.number, QString::number(claim.invoiceIds.size()), claim.total().fileText()));
    }

    // Declared first, so the server outlives the stations that talk to it.
    FtpServer server;
    Station workshop{Edition::Workshop};
    Station localOffice{Edition::LocalOffice};
    Station headOffice{Edition::HeadOffice};
};

// The order matters. A receipt exists only once the local office has read the send file, and the
// credit note needs February at the workshop. The head office gets the same two files as the local
// office, and must arrive at the same sums on its own.
TEST_F(RoundTrip, TheSumsAgreeAtEveryStation)
{
    const QByteArray sendFile = workshopControlsAndSends();
    localOfficeReadsAndApproves(sendFile);
    workshopReadsReceipt("23400001.txt", february);

    const QByteArray creditFile = workshopCreditsAndSends();
    localOfficeMatchesCreditNote(creditFile);
    workshopReadsReceipt("23400002.txt", creditNote);

    headOfficeReadsAndApproves(sendFile, creditFile);
    headOfficeLists();
}

} // namespace
} // namespace tambu::test
