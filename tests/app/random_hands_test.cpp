// Whatever the user clicks and types, the program neither crashes, hangs nor shows the error dialog.
// TAMBU_STEPS gives each edition that many steps, and TAMBU_SEED the seed of its first sitting.

#include "control/credit/crediting.h"
#include "control/run/automatic_run.h"
#include "platform/text.h"
#include "soundness.h"
#include "support/settlement_files.h"

#include <QDir>
#include <QProcess>

#include <iostream>
#include <map>

namespace tambu::test {
namespace {

using StepsByWindow = std::map<std::string, int>;

constexpr int stepsInSitting = 1000;
constexpr std::chrono::milliseconds longestStep = std::chrono::minutes(2);

/// Three invoices, of which one is rejected and one belongs to part 2.
QByteArray mixedFile(int number)
{
    SettlementFile file = fileOfInvoices(10 * number + 1, 3);
    file.oppgjoer.oppgjoernr = "202502" + zeroFilled(number, 2);
    // A credit note that waits keeps its own department from sending, and not the other.
    file.oppgjoer.avdelingsnr = number % 3 == 1 ? "00001" : "00002";
    file.invoices[1].regning.diagnose.clear();
    Regning& abroad = file.invoices[2].regning;
    abroad.kommune.clear();
    abroad.konvpas = "ES";
    abroad.eosdok = "EHIC";
    return bytesOf(file);
}

/// Settlements that are received, sent, failed, invalid, old and new, a credit note, files that wait, and another
/// database to merge in.
void furnish(const Installation& installation, Edition edition)
{
    Workstation workshop(installation, Edition::Workshop);
    TAMBUApp& goApp = workshop.goApp;
    for (int number = 1; number <= 6; ++number)
        installation.write(QString("inn/%1.qdx").arg(number), mixedFile(number));
    workshop.ui.answers = {true};
    tamb4200(goApp, {});

    Store& db = workshop.db();
    int id = 0;
    for (const char* state : {"XXXXX", "X", "XX-", "X   -", "X-"}) {
        db.execute("UPDATE oppgjoer SET sendtstatus = ?, sendtok = ?, edimelding = 'Prøve' WHERE oppgjoerid = ?",
                   QString(state), testDay.addDays(-7), ++id);
    }
    db.execute("UPDATE oppgjoer SET ugyldig = 1 WHERE oppgjoerid = 5");
    goApp.SettCurr(1);
    ASSERT_TRUE(krediter(goApp, 1, 1).written);
    Oppgjoer old = validSettlement();
    old.oppgjoernr = "20100101";
    old.senddato = old.logdato = QDate(2010, 2, 1);
    addInvoice(goApp, addSettlement(goApp, old));
    db.execute("UPDATE oppsett SET faktauto = 2");
    db.execute("UPDATE avdeling SET fradato = '2010-01-01' WHERE avdelingsnr = '00002'");
    db.insert(Brukerinfo{goApp.BrukerId, "TESTSERTIFIKAT"});

    const QDir base(installation.path());
    for (const char* directory : {"annen", "diskett", "hjem"})
        base.mkdir(directory);
    QFile::copy(base.filePath("data/TAMBU.db"), base.filePath("annen/TAMBU.db"));
    installation.write("inn/ny.qdx", mixedFile(7));
    installation.write("inn/igjen.qdx", mixedFile(6));
    installation.write("inn/kort.qdx", mixedFile(8).left(900));
    installation.write("diskett/ny.qdx", mixedFile(9));

    installation.addIniLine("ftpserver=127.0.0.1:1");
    if (edition == Edition::LocalOffice) {
        installation.addIniLine("regioninndeling=ja");
        QFile::link(".", base.filePath("2340"));
    }
}

/// Nothing that the program or Qt finds by itself lies outside the installation.
QProcessEnvironment confinedTo(const Installation& installation)
{
    QProcessEnvironment environment;
    for (const char* name : {"QT_QPA_PLATFORM", "QT_LOGGING_RULES", "CUPS_SERVER"})
        environment.insert(name, qEnvironmentVariable(name));
    for (const char* name : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR", "TAMBU_DRIVE_W"})
        environment.insert(name, installation.path("hjem"));
    environment.insert("TAMBU_DRIVE_A", installation.path("diskett"));
    environment.insert("LANG", "C.UTF-8");
    // Qt is not built with the sanitizers, so its use of freed memory shows only when that has been overwritten.
    environment.insert("ASAN_OPTIONS", "max_free_fill_size=4096");
    environment.insert("MALLOC_PERTURB_", "85");
    return environment;
}

void sit(Edition edition, int seed, StepsByWindow& windows)
{
    const Installation installation;
    furnish(installation, edition);

    QProcess hand;
    hand.setProcessEnvironment(confinedTo(installation));
    hand.setWorkingDirectory(installation.path("hjem"));
    hand.start(TAMBU_RANDOM_HAND,
               {installation.path(), QString::number(static_cast<int>(edition)), QString::number(seed),
                QString::number(stepsInSitting)});
    while (hand.waitForReadyRead(static_cast<int>(longestStep.count()))) {}
    const bool hangs = hand.state() != QProcess::NotRunning;
    hand.kill();
    hand.waitForFinished();

    const QStringList steps = QString(hand.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& step : steps)
        ++windows[step.section(u' ', 1, 1).toStdString()];
    const QByteArray errors =
        installation.files({}).contains("feillogg.txt") ? installation.read("feillogg.txt") : QByteArray();
    EXPECT_TRUE(hand.exitStatus() == QProcess::NormalExit && hand.exitCode() == EXIT_SUCCESS && errors.isEmpty()
                && steps.size() >= stepsInSitting)
        << "TAMBU_SEED=" << seed << (hangs ? " hangs" : " fails") << " after these steps:\n"
        << steps.last(std::min<qsizetype>(steps.size(), 25)).join(u'\n').toStdString() << '\n'
        << errors.toStdString() << hand.readAllStandardError().toStdString();
}

void expectToSurvive(Edition edition)
{
    StepsByWindow windows;
    const int firstSeed = std::max(qEnvironmentVariableIntValue("TAMBU_SEED"), 1);
    const int steps = qEnvironmentVariableIsSet("TAMBU_STEPS") ? qEnvironmentVariableIntValue("TAMBU_STEPS") : 3000;
    for (int sitting = 0; sitting * stepsInSitting < steps; ++sitting)
        sit(edition, firstSeed + sitting, windows);

    std::cout << windows.size() << " kinds of window were reached:";
    for (const auto& [name, count] : windows)
        std::cout << ' ' << name << ':' << count;
    std::cout << '\n';
    EXPECT_GE(windows.size(), 15) << "The hand does not get about";
}

TEST(RandomHands, AtTheWorkshop)
{
    expectToSurvive(Edition::Workshop);
}

TEST(RandomHands, AtTheLocalOffice)
{
    expectToSurvive(Edition::LocalOffice);
}

TEST(RandomHands, AtTheHeadOffice)
{
    expectToSurvive(Edition::HeadOffice);
}

} // namespace
} // namespace tambu::test
