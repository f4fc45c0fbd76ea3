/*
 * Runs the import of settlement files from start to end against a temporary installation and
 * checks what it leaves behind. Office writes files into `inn`, run() scripts the user's answers
 * and calls tamb4200, and the tests then read the database, the directories, the printed reports
 * and the messages shown. Receipts and uploads go through hooks that append to one list, so their
 * relative order can be checked too. Some tests call visliste, runFromDiskette or tamb4200
 * directly, and these must supply any answers themselves. The later tests add a second
 * workstation, a writing thread or a claimed file to show how runs behave side by side.
 */
#include "control/run/automatic_run.h"
#include "control/run/import_lock.h"
#include "frame/error_handler.h"
#include "platform/file_claim.h"
#include "platform/files.h"
#include "support/file_system.h"
#include "support/ordinary_user.h"
#include "support/settlement_files.h"
#include "support/workstation.h"

#include <QDir>
#include <QScopeGuard>

#include <atomic>
#include <filesystem>
#include <thread>

namespace tambu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A valid file whose number and invoice id are its own.
SettlementFile numberedFile(int sequence)
{
    // The sequence must be a single digit: 1 gives 20250201, while 10 would give a number of nine
    // digits.
    SettlementFile file = validFile();
    file.oppgjoer.oppgjoernr = "2025020" + QString::number(sequence);
    file.invoices[0].regning = validInvoice(sequence);
    // The stated range must follow the replaced invoice. With both ends set to its id, the
    // settlement covers just that invoice, and files with different sequences do not share a
    // period.
    file.oppgjoer.regnfra = file.oppgjoer.regntil = file.invoices[0].regning.regnid;
    return file;
}

// One workstation with its own installation, supplier and department. The hooks capture `this`, so
// an Office must stay where it was built; a copy or a moved object would go on writing to the old
// one.
struct Office {
    explicit Office(Edition edition, Environment environment = testEnvironment())
        : user(installation, edition, std::move(environment))
    {
        user.db().insert(Leverandoer{"999999999", "TESTVERKSTED"});
        user.db().insert(Avdeling{"999999999", "00001", "TESTAVDELING", "99990000001", "2340", QDate(2010, 1, 1)});
        user.db().execute("UPDATE oppsett SET autolist = 1");
        // The number comes from goApp at the moment of the call and not from the settlement passed
        // in, so an entry such as "20250201:71" also shows that the current number was set when
        // the receipt was made.
        hooks.respons = [this](TAMBUApp& goApp, const Oppgjoer&, int error) {
            exchanged << goApp.CurrOppgjoerNr + u':' + QString::number(error);
            return true;
        };
        hooks.ftpsend = [this](TAMBUApp&) { exchanged << "upload"; };
    }

    void put(const QString& name, const SettlementFile& file) { installation.write("inn/" + name, bytesOf(file)); }

    // Answers the opening question with yes and then gives the later answers in turn. The final
    // check fails when an answer is left over, so a question that is no longer asked is noticed.
    // Printed reports are cleared first, which makes summary() and layouts() speak of the latest
    // run, whereas `exchanged` and the shown messages go on growing.
    void run(std::deque<bool> laterAnswers = {})
    {
        user.ui.printed.clear();
        user.ui.answers = std::move(laterAnswers);
        user.ui.answers.push_front(true);
        tamb4200(user.goApp, hooks);
        EXPECT_THAT(user.ui.answers, IsEmpty());
    }

    // Expects the list to be the first report printed and a listing to be its first block. If
    // nothing was printed, at(0) throws and the test fails there.
    QStringList summary() const { return std::get<Report::Listing>(user.ui.printed.at(0).blocks.at(0)).lines; }

    QStringList layouts() const
    {
        QStringList names;
        for (const Report& report : user.ui.printed)
            names << report.layout;
        return names;
    }

    /// Each settlement's number with "ok" when it is controlled, else with the reason why it is invalid.
    std::vector<QString> states() const
    {
        // Invalidity is tested before control, so an invalid settlement shows its reason even if
        // it was controlled as well. One that is neither gives the number and a space, which trim
        // reduces to "20250201".
        return user.db().query<QString>("SELECT trim(oppgjoernr || ' ' || iif(ugyldig, ugyldigkommentar, "
                                        "iif(kontrollert, 'ok', ''))) FROM oppgjoer ORDER BY oppgjoerid");
    }

    // Must be declared before `user`, whose constructor takes it. Members are built in this order
    // and destroyed in reverse, so the directories outlast the workstation.
    Installation installation;
    Workstation user;
    RunHooks hooks;
    QStringList exchanged;
};

// Differs from the usual test environment in the login name alone, which is enough to make a
// separate holder of the import lock.
Environment otherUser()
{
    Environment environment = testEnvironment();
    environment.loginName = "TST5678";
    return environment;
}

TEST(AutomaticRun, TakesOnlyOurFilesAndInTheOrderOfTheirKeys)
{
    Office office(Edition::HeadOffice);
    // These bytes are used again in four files that must be left alone. If one of them were taken,
    // a further settlement would turn up in states().
    const QByteArray bytes = bytesOf(numberedFile(1));
    office.put("a.txt", numberedFile(2));
    // The marker line and the blank line ahead of the settlement must not stop the file from being
    // recognised. As b.txt holds 20250201 and a.txt 20250202, the expected order can come from the
    // settlement's key but not from the file names.
    office.installation.write("inn/b.txt", "ID\r\n\r\n" + bytes);
    office.installation.write("inn/arriving.Tmp", bytes);
    office.installation.write("inn/other.txt", "SA_OTHER_\r\n" + bytes);
    office.installation.write("inn/long.txt", QByteArray(400, 'x') + bytes);
    office.installation.write("inn/readonly.txt", bytes);
    QFile::setPermissions(office.installation.path("inn/readonly.txt"), QFile::ReadOwner);

    office.run();

    EXPECT_THAT(office.states(), ElementsAre("20250201 ok", "20250202 ok"));
    EXPECT_THAT(office.installation.files("innbu"), ElementsAre("a.txt", "b.txt"));
    EXPECT_EQ(office.summary()[0],
              "  999999999   00001   20250201       1000,00   5.9               1      0  "
              "TESTVERKSTED                    TESTAVDELING");
    // Four files still lie in `inn`, yet the run reports nothing new, so files that are passed
    // over do not count as waiting.
    office.run();
    EXPECT_EQ(office.user.ui.shown.last(), "Finner ingen nye oppgjørsfiler");
}

TEST(AutomaticRun, TakesAFileWhateverItsNameButNotOneThatIsBeingCopied)
{
    Office office(Edition::Workshop);
    const std::filesystem::path base = office.installation.path().toStdString();
    // A name in the old code page, as a workshop's system may write it. An SMB share holds its names in Unicode, which
    // its client shows in UTF-8.
    const std::string name = isOnSmb(office.installation.path()) ? "OPPGJ\xC3\x98R.TXT" : "OPPGJ\xD8R.TXT";
    // The unknown record at the end makes the file faulty, so its name has to appear in the
    // summary, in the log and in `innfeil`.
    office.installation.write("inn/a.txt", bytesOf(numberedFile(1)) + "XX\r\n");
    // The renaming goes through std::filesystem because a std::string carries the byte D8
    // unchanged, while put() takes a QString.
    rename(base / "inn/a.txt", base / "inn" / name);
    office.put(".b.txt", numberedFile(2));
    // A leading dot does not disqualify a file, as .b.txt shows. This name has the form of a
    // temporary copy, a dot in front and a random ending, and its settlement 20250203 must not
    // appear.
    office.put(".c.txt.Xq3zLm", numberedFile(3));

    office.run();

    EXPECT_THAT(office.states(), ElementsAre("20250201", "20250202 ok"));
    EXPECT_THAT(office.summary()[0], HasText(" OPPGJØR.TXT "));
    EXPECT_THAT(office.user.db().value<QString>("SELECT kommentar FROM logg WHERE kategori = 'InnlesingsFeil2'"),
                HasText("/OPPGJØR.TXT"));
    EXPECT_TRUE(exists(base / "innfeil" / name) && exists(base / "innbu/.b.txt"));
}

TEST(AutomaticRun, SaysSoWhenTheInputDirectoryCannotBeListedOrEntered)
{
    Office office(Edition::LocalOffice);
    office.put("a.txt", numberedFile(1));
    const QString directory = office.user.goApp.DirInn;
    const std::filesystem::path path = directory.toStdString();
    // The earlier rights are read when the guard is made, before the loop changes them. The guard
    // is destroyed before `office`, so the directory is accessible again when the installation
    // goes away.
    const auto restore = qScopeGuard(
        [&, before = std::filesystem::status(path).permissions()] { std::filesystem::permissions(path, before); });
    const QString refusal = "Disk/katalog for innlesing av oppgjør er ikke lesbar: " + directory;
    using enum std::filesystem::perms;
    // Read without execute lets the names be listed but the files not be reached; execute without
    // read does the reverse. Either lack must lead to the same refusal.
    for (const auto only : {owner_read | group_read, owner_exec | group_exec}) {
        std::filesystem::permissions(path, only);
        // Permission bits do not hold root back, so the refusal can be provoked only under an
        // account that they bind. The object lasts for one pass, and the next change of rights
        // comes after its end.
        const OrdinaryUser ordinary(directory);
        // An SMB server lets the account of the mount, root here, into every directory, and a mount without Unix
        // extensions shows the rights of its options whatever chmod sets.
        if (isOnSmb(directory) && isReadableDirectory(directory))
            GTEST_SKIP() << "This SMB mount lets every directory be listed and entered";
        office.run();
        visliste(office.user.goApp, office.hooks);
        // The automatic run asks its question before it looks at the directory, while visliste
        // refuses at once: one question and two refusals. Taking the messages also empties the
        // list for the second pass.
        EXPECT_THAT(office.user.ui.takeShown(), ElementsAre(HasText("Vil du fortsette?"), refusal, refusal));
    }
}

TEST(AutomaticRun, GoesOnAfterAFaultyFileAndLetsGoOfEverything)
{
    Office office(Edition::Workshop);
    office.installation.write("inn/a.txt", bytesOf(numberedFile(1)) + "XX\r\n");
    office.put("b.txt", numberedFile(2));

    office.run();

    EXPECT_THAT(office.summary(),
                ElementsAre("- 999999999   00001   20250201    03.03.2025          a.txt                "
                            "TESTVERKSTED                    TESTAVDELING",
                            "Linje  Feilmelding", "    38 Post XX: Ugyldig posttype.",
                            "  999999999   00001   20250202    03.03.2025          b.txt      1      0  "
                            "TESTVERKSTED                    TESTAVDELING"));
    // The faulty settlement is stored but is neither controlled nor marked invalid, hence the bare
    // number.
    EXPECT_THAT(office.states(), ElementsAre("20250201", "20250202 ok"));
    EXPECT_THAT(office.user.db().query<QString>("SELECT kategori FROM logg"),
                ElementsAre("InnlesingsFeil", "InnlesingsFeil2"));
    EXPECT_THAT(office.layouts(), ElementsAre("tamr4200"));
    EXPECT_EQ(office.user.goApp.CurrOppgjoerId, 0);
    // A second workstation can lock all settlements only if the run has given up its own locks,
    // including those taken for the faulty file.
    EXPECT_TRUE(Workstation(office.installation, Edition::Workshop).goApp.locks().lockAllSettlements());
}

TEST(AutomaticRun, PrintsWhatTheSettingsAskFor)
{
    // Two of the three invoices get a country and a document, and the third keeps its defaults, so
    // the file has something for each of the reports switched on below.
    SettlementFile file = validFile(3);
    file.invoices[0].regning.konvpas = "FR";
    file.invoices[1].regning.konvpas = "IE";
    for (const int index : {0, 1})
        file.invoices[index].regning.eosdok = "E111";
    // The same file and settings give a local office one report more, tamr4401, and its place
    // between the others is part of what is checked.
    const std::pair<Edition, QStringList> cases[] = {
        {Edition::HeadOffice, {"tamr4200", "tamr4110", "tamr3100"}},
        {Edition::LocalOffice, {"tamr4200", "tamr4110", "tamr4401", "tamr3100"}},
    };
    for (const auto& [edition, layouts] : cases) {
        Office office(edition);
        office.user.db().execute("UPDATE oppsett SET autorapp = 1, autosamleregn = 1, autoregn = 1");
        office.put("a.txt", file);
        office.run();
        EXPECT_EQ(office.layouts(), layouts);
    }
}

TEST(AutomaticRun, AsksTheWorkshopAboutDuplicates)
{
    Office office(Edition::Workshop);
    Oppgjoer earlier = validFile().oppgjoer;
    earlier.regntil = "1999";
    earlier.sumdel2 = 50_oere;
    earlier.antallregn = 4;
    // Five earlier settlements for the same period differ in their sent status. NEI leads to the
    // offer to invalidate, Ok to the warning against sending twice, and neither "X" nor " X" shows
    // up in these two messages. The first element names std::pair because the element type cannot
    // be deduced from the bare braces that follow.
    for (const auto& [number, state] :
         {std::pair("20250101", "X"), {"20250202", "NEI"}, {"20250203", "Ok"}, {"20250204", " X"}, {"20250205", "X"}}) {
        earlier.oppgjoernr = number;
        earlier.sendtstatus = state;
        addSettlement(office.user.goApp, earlier);
    }
    office.put("a.txt", validFile());

    // With the yes that run() puts in front, four answers must be used up. The second of them
    // accepts the offer in shown[1] and so invalidates 20250202.
    office.run({true, true, false});

    EXPECT_EQ(office.user.ui.shown[1],
              "Det finnes et tidligere oppgjør for samme periode. Oppgj.nr:\n20250202  03.03.2025. Ant.regn: 4.\n"
              "Ref.sum: 1001. Skal dette oppgjøret ugyldiggjøres?");
    EXPECT_EQ(office.user.ui.shown[2],
              "Et oppgjør for samme periode er tidligere sendt HUX. Oppgj.\n"
              "nr:20250203  03.03.2025. Ant.regn: 4. Ref.sum: 1001.\n"
              "Hvis dette er samme oppgjør, må det ikke sendes dobbelt.");
    // The new settlement comes last although its number is lower than some others, because
    // states() sorts by id. It ends up invalid itself, while 20250203 stays untouched.
    EXPECT_THAT(office.states(),
                ElementsAre("20250101", "20250202 Automatisk v/nytt oppgjør", "20250203", "20250204", "20250205",
                            "20250201 Automatisk, lik oppgjørsperiode"));
}

TEST(AutomaticRun, LocalOfficeRefusesRepeatsAndOldVersionsAndAnswersEachSettlement)
{
    Office office(Edition::LocalOffice);
    // A file already waiting in `utok` brings two uploads ahead of the first receipt. The local
    // office tests that leave `utok` alone expect none before it.
    office.installation.write("utok/23400001.tmp", "waiting");
    int sequence = 0;
    // 4.10 is refused as old while 4.4 is accepted, so the digits after the point are not read as
    // the number ten. An empty version counts as old too. Both refusals are answered with 71.
    for (const char* version : {"4.10", "4.4", ""}) {
        SettlementFile file = numberedFile(++sequence);
        file.oppgjoer.versjonkontroll = version;
        office.put(QString::number(sequence), file);
    }
    // An exact copy of file 2 keeps its number with an A added and is invalidated as identical,
    // but its receipt still says 0.
    office.installation.write("inn/again", office.installation.read("inn/2"));
    SettlementFile unnumbered = validFile();
    // A number of one digit cannot be used, so nothing is stored for this file. It is still
    // answered, as "9:0".
    unnumbered.oppgjoer.oppgjoernr = "9";
    office.put("unnumbered", unnumbered);

    office.run();

    EXPECT_THAT(office.states(),
                ElementsAre("20250201 Automatisk pga gammel TAMBU-versjon", "20250202 ok",
                            "20250202A Automatisk, identisk oppgjør", "20250203 Automatisk pga gammel TAMBU-versjon"));
    EXPECT_THAT(
        office.exchanged,
        ElementsAre("upload", "upload", "20250201:71", "20250202:0", "20250202A:0", "20250203:71", "9:0", "upload"));
    EXPECT_EQ(office.summary()[1],
              "  Oppgjøret er kontrollert med gammel versjon av TAMBU (4.10) og derfor ugyldiggjort");
    // The second line from the end is the entry for the unnumbered file, and the minus in front
    // marks it as not read in. The reason follows on the last line.
    EXPECT_TRUE(office.summary().rbegin()[1].startsWith(u'-'));
    EXPECT_EQ(office.summary().last(), "Avbryter innlesning pga manglende oppgjørsnr");
}

TEST(AutomaticRun, FilesAndAnswersAFileWhoseSettlementGetsNoNumber)
{
    const auto numbered = [](const char* number) {
        SettlementFile file = validFile();
        file.oppgjoer.oppgjoernr = number;
        return bytesOf(file);
    };
    const QByteArray whole = bytesOf(validFile());
    // Position of the underscore in front of the number in the first record. Cutting there and
    // resuming after the first line break ends that record just before its number and keeps the
    // other records whole.
    const qsizetype numberColumn = whole.indexOf("_20250201_");
    const std::pair<QByteArray, QString> cases[] = {
        {numbered("2025"), "2025:0"},
        {numbered(""), ":0"},
        {whole.left(numberColumn) + "\r\n" + whole.mid(whole.indexOf('\n') + 1), ":0"},
    };
    // The receipt repeats whatever number could be read, "2025" or nothing, with error 0.
    for (const auto& [bytes, receipt] : cases) {
        Office office(Edition::LocalOffice);
        office.installation.write("inn/a.txt", bytes);

        office.run();

        EXPECT_THAT(office.installation.files("innfeil"), ElementsAre("a.txt"));
        EXPECT_THAT(office.exchanged, ElementsAre(receipt, "upload"));
        EXPECT_THAT(office.summary(),
                    ElementsAre(HasText("- 999999999"), "Avbryter innlesning pga manglende oppgjørsnr"));
        // The file has gone to `innfeil`, so a second run finds nothing and adds nothing to the
        // two log entries.
        office.run();
        EXPECT_EQ(office.user.ui.shown.last(), "Finner ingen nye oppgjørsfiler");
        EXPECT_THAT(office.user.db().query<QString>("SELECT kategori FROM logg"),
                    ElementsAre("InnlesingsFeil", "InnlesingsFeil2"));
    }

    // Without an id it waits for a run that can give one, and is answered then.
    Office office(Edition::LocalOffice);
    // At this value the run cannot give the settlement an id. Unlike a missing number, this leaves
    // the file in `inn`, and no receipt is sent, only the closing upload.
    office.user.db().execute("UPDATE oppsett SET oppgjoerid = 9999999");
    office.put("a.txt", validFile());
    office.run();
    EXPECT_THAT(office.installation.files("inn"), ElementsAre("a.txt"));
    EXPECT_THAT(office.exchanged, ElementsAre("upload"));
}

TEST(AutomaticRun, AnOfficeTakesTheWholeFileInPlaceOfOneThatWasCut)
{
    Office office(Edition::LocalOffice);
    const QByteArray whole = bytesOf(validFile(3));
    // The search finds the line break before the first RE_ record, so the stump ends with that
    // break and the first 29 characters of the record.
    const QByteArray stump = whole.left(whole.indexOf("\nRE_") + 30);

    for (const QByteArray& bytes : {stump, whole, stump, whole}) {
        office.installation.write("inn/a.txt", bytes);
        office.run();
    }

    // Repeats of one number get the next letter. The whole file replaces the first stump and stays
    // the valid one as 20250201A; the later stump and the repeated whole file both end up invalid.
    EXPECT_THAT(office.states(),
                ElementsAre("20250201 Automatisk v/nytt oppgjør", "20250201A ok", "20250201B Automatisk v/nytt oppgjør",
                            "20250201C Automatisk, identisk oppgjør"));
}

TEST(AutomaticRun, LeavesAFileThatIsStillBeingWrittenForALaterRun)
{
    for (const Edition edition : {Edition::Workshop, Edition::LocalOffice}) {
        Environment watchful = testEnvironment();
        // Puts the program's own default in place of the value the other tests run with, since
        // here the import must notice that the file is still changing.
        watchful.quietFile = Environment().quietFile;
        Office office(edition, watchful);
        // Another program writes it line by line, as an invoicing system would, and the run starts meanwhile.
        QFile file(office.installation.path("inn/a.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray whole = bytesOf(validFile(150));
        // Set by the writer and read by the test's thread, so it must be atomic.
        std::atomic<bool> hasBegun = false;
        std::thread writer([&] {
            for (qsizetype start = 0; start < whole.size();) {
                // Yields 0 when no line break is left. In that case mid() with -1 writes the rest,
                // and `start` jumps to the end, which stops the loop.
                const qsizetype end = whole.indexOf('\n', start) + 1;
                file.write(whole.mid(start, end > 0 ? end - start : -1));
                // Without this the lines would stay in QFile's buffer and the run would not see
                // the file grow.
                file.flush();
                start = end > 0 ? end : whole.size();
                // Holds the run back until more than 200 bytes are out, so that it meets a file
                // that has begun and not an empty one.
                hasBegun = start > 200;
                // There are at least 150 lines for the 150 invoices, so the writing lasts 750 ms
                // or more and goes on while the run looks at the file.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            file.close();
        });
        while (!hasBegun)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        office.run();
        // The thread uses `file`, `whole` and `hasBegun` by reference and must end before they do.
        // A std::thread destroyed while still joinable would also terminate the program.
        writer.join();

        EXPECT_THAT(office.states(), IsEmpty());
        EXPECT_EQ(office.user.db().value<int>("SELECT count(*) FROM logg WHERE kategori LIKE 'Innlesings%'"), 0);
        EXPECT_THAT(office.installation.files("inn"), ElementsAre("a.txt"));
        EXPECT_THAT(office.user.ui.errors, IsEmpty());
        // A local office uploads even when a run has read nothing; a workshop does not.
        EXPECT_THAT(office.exchanged, office.user.goApp.isLocalOffice() ? QStringList{"upload"} : QStringList());
        office.exchanged.clear();

        office.run();
        EXPECT_THAT(office.states(), ElementsAre("20250201 ok"));
        // The full count shows that the later run read the file to its end and not just the part
        // that was there first.
        EXPECT_EQ(office.user.db().value<int>("SELECT antallregn FROM oppgjoer"), 150);
        EXPECT_THAT(office.installation.files("innbu"), ElementsAre("a.txt"));
    }
}

TEST(AutomaticRun, StopsOrAbortsAtTheKeys)
{
    // Which key is pressed, the progress text at which it happens, and then the files left in
    // `inn` and the reports printed.
    struct Case {
        bool ScriptedUi::*key;
        QString moment;
        QStringList unread;
        QStringList layouts;
    };
    // Stop lets the current settlement finish: 2 is read, and both 1 and 2 get their report.
    // Escape breaks off at once and leaves just the summary. During reading it keeps 2 in `inn`,
    // but during control 2 has already been moved, so 3 alone remains.
    const Case cases[] = {
        {&ScriptedUi::stop, "Innlesing av oppgjør 20250202", {"3"}, {"tamr4200", "tamr4110", "tamr4110"}},
        {&ScriptedUi::escape, "Innlesing av oppgjør 20250202", {"2", "3"}, {"tamr4200"}},
        {&ScriptedUi::escape, "Kontrollkjøring av oppgjør 20250202", {"3"}, {"tamr4200"}},
    };
    for (const Case& test : cases) {
        Office office(Edition::Workshop);
        office.user.db().execute("UPDATE oppsett SET autorapp = 1");
        for (const int sequence : {1, 2, 3})
            office.put(QString::number(sequence), numberedFile(sequence));
        office.user.ui.onProgress = [&](const QString& text) {
            // The or-assignment keeps the key pressed when later progress texts do not match.
            office.user.ui.*test.key |= text.contains(test.moment);
        };

        office.run();

        EXPECT_EQ(office.installation.files("inn"), test.unread);
        EXPECT_EQ(office.layouts(), test.layouts);
    }
}

TEST(AutomaticRun, LetsOneUserOfALocalOfficeImportAtATime)
{
    Office office(Edition::LocalOffice);
    office.put("a.txt", validFile());
    // A lock file left behind with nobody holding it. It must neither block the import nor be
    // removed by it.
    office.installation.write("data/CRASHEDi.les", "CRASHED\r\n");
    // The lock keeps out another user and also the same user at a second workstation.
    for (const Environment& environment : {otherUser(), testEnvironment()}) {
        Workstation other(office.installation, Edition::LocalOffice, environment);
        const auto lock = enerett(other.goApp);
        // Called directly because the refusal comes before the opening question. run() would be
        // left with its unused answer and fail.
        tamb4200(office.user.goApp, office.hooks);
        EXPECT_THAT(office.user.ui.takeShown(), ElementsAre(HasText("Brukerident: " + environment.loginName)));
        EXPECT_THAT(office.installation.files("data").filter("i.les"),
                    ElementsAre("CRASHEDi.les", environment.loginName + "i.les"));
    }
    office.run();
    EXPECT_THAT(office.states(), ElementsAre("20250201 ok"));
    EXPECT_THAT(office.installation.files("data").filter("i.les"), ElementsAre("CRASHEDi.les"));
}

TEST(AutomaticRun, TwoWorkstationsShareTheFilesAndReadEachOnce)
{
    for (const Edition edition : {Edition::Workshop, Edition::HeadOffice}) {
        Office office(edition);
        for (const int sequence : {1, 2, 3})
            office.put(QString::number(sequence), numberedFile(sequence));
        Workstation other(office.installation.seenFrom(1), edition, otherUser());
        // The other starts while this one reads its first file, and ends before this one goes on.
        office.user.ui.onProgress = [&](const QString& text) {
            // The other workstation has printed its summary once it is done, so the second
            // condition keeps it from being started again by a later progress text.
            if (text.contains("Innlesing av oppgjør 20250201") && other.ui.printed.empty()) {
                other.ui.answers = {true};
                // Runs to its end inside the callback, on the same thread, while this workstation
                // is in the middle of file 1. That fixes the interleaving without any timing.
                tamb4200(other.goApp, office.hooks);
            }
        };

        office.run();

        EXPECT_THAT(office.states(), testing::UnorderedElementsAre("20250201 ok", "20250202 ok", "20250203 ok"));
        // Together the two summaries name each settlement once: the interrupted run lists 1, and
        // the other lists 2 and 3. Files that were gone when the first run went on leave no log
        // entry and no message.
        EXPECT_THAT(office.summary(), ElementsAre(HasText(" 20250201 ")));
        EXPECT_THAT(std::get<Report::Listing>(other.ui.printed.at(0).blocks.at(0)).lines,
                    ElementsAre(HasText(" 20250202 "), HasText(" 20250203 ")));
        EXPECT_THAT(office.installation.files("innbu"), ElementsAre("1", "2", "3"));
        EXPECT_THAT(office.user.db().query<QString>("SELECT kategori FROM logg"), IsEmpty());
        EXPECT_THAT(office.user.ui.shown, ElementsAre(HasText("Vil du fortsette?")));
        EXPECT_THAT(other.ui.shown, ElementsAre(HasText("Vil du fortsette?")));
    }
}

TEST(AutomaticRun, PassesOverAFileThatAnotherHoldsWithoutAWord)
{
    Office office(Edition::LocalOffice);
    office.put("a", numberedFile(1));
    office.put("b", numberedFile(2));
    // Holds the claim on b until the test ends, as another workstation would while reading it.
    const auto held = FileClaim::take(office.installation.path("inn/b"));
    ASSERT_TRUE(held);
    // Chooses whatever it is offered, so the choice itself is no reason for b to be left out.
    office.hooks.tamb4220 = [](TAMBUApp&, const std::vector<WaitingFile>& files) { return files; };

    visliste(office.user.goApp, office.hooks);

    EXPECT_THAT(office.exchanged, ElementsAre("20250201:0", "upload"));
    EXPECT_THAT(office.summary(), ElementsAre(HasText(" 20250201 ")));
    EXPECT_THAT(office.installation.files("inn"), ElementsAre("b"));
    EXPECT_THAT(office.user.db().query<QString>("SELECT kategori FROM logg"), IsEmpty());
    EXPECT_THAT(office.user.ui.shown, IsEmpty());
}

TEST(AutomaticRun, LeavesADisketteAsItIsAndCleansUpAfterAFailure)
{
    Office office(Edition::LocalOffice);
    TAMBUApp& goApp = office.user.goApp;
    const QString usualDirectory = goApp.DirInn;
    office.user.ui.answers = {true, true};
    runFromDiskette(goApp, office.hooks);
    EXPECT_EQ(office.user.ui.shown.last(), "Disk/katalog for innlesing av oppgjør er ikke lesbar: A:");

    QDir().mkdir(office.installation.path("diskett"));
    office.installation.write("diskett/a.txt", bytesOf(validFile()));
    // Set after the first call, which therefore finds no readable drive. From here A: leads to a
    // directory that can be read.
    qputenv("TAMBU_DRIVE_A", office.installation.path("diskett").toUtf8());
    // The variable belongs to the whole process and would otherwise reach later tests.
    const auto eject = qScopeGuard([] { qunsetenv("TAMBU_DRIVE_A"); });
    // Fails at the upload, after the file has been read. The chosen Abort then turns the failure
    // into ProgramAborted, which leaves runFromDiskette as an exception.
    office.hooks.ftpsend = [](TAMBUApp&) { throw Failure(errorNumber::unknown, "Feil"); };
    office.user.ui.errorChoices = {ErrorChoice::Abort};
    EXPECT_THROW(runFromDiskette(goApp, office.hooks), ProgramAborted);

    // The file stays on the diskette and a copy lies in `innbu`, whereas files from `inn` are
    // moved. No receipt was recorded for it either.
    EXPECT_THAT(office.installation.files("diskett"), ElementsAre("a.txt"));
    EXPECT_THAT(office.installation.files("innbu"), ElementsAre("a.txt"));
    EXPECT_THAT(office.exchanged, IsEmpty());
    // The input directory was switched to the diskette for the run and must be set back even when
    // an exception ends it, or later runs would read from the wrong place.
    EXPECT_EQ(goApp.DirInn, usualDirectory);
    Workstation other(office.installation, Edition::LocalOffice, otherUser());
    EXPECT_TRUE(enerett(other.goApp));
    EXPECT_TRUE(other.goApp.locks().lockAllSettlements());
}

TEST(AutomaticRun, ReadsTheChosenFilesInTheOrderOfTheirNames)
{
    Office office(Edition::LocalOffice);
    visliste(office.user.goApp, office.hooks);
    EXPECT_THAT(office.user.ui.takeShown(), ElementsAre("Det er ingen oppgjør som ligger klar for innlesing"));

    // Names and numbers run in opposite directions, so the order by name, 3 before 1, cannot be
    // mistaken for the order by key that the automatic run uses.
    office.put("c", numberedFile(1));
    office.put("b", numberedFile(2));
    office.put("a", numberedFile(3));
    office.hooks.tamb4220 = [](TAMBUApp&, const std::vector<WaitingFile>& files) {
        // The list offered is sorted by name, so positions 0 and 2 are a and c. The unchosen b
        // must stay in `inn`.
        return std::vector{files.at(0), files.at(2)};
    };
    visliste(office.user.goApp, office.hooks);

    EXPECT_THAT(office.exchanged, ElementsAre("20250203:0", "20250201:0", "upload"));
    EXPECT_THAT(office.installation.files("inn"), ElementsAre("b"));
}

} // namespace
} // namespace tambu::test
