#include "control/run/automatic_run.h"
#include "support/settlement_files.h"
#include "support/workstation.h"

#include <QFile>

#include <cstdlib>

// The first byte chooses the edition and how the rest is used: as the file itself, or as changes laid over a valid
// file. The changes leave the columns where they are, and so reach the rules behind the reader.

namespace tambu::test {
namespace {

constexpr std::array editions = {Edition::Workshop, Edition::LocalOffice, Edition::HeadOffice};

/// An invoice that was sent before, a credit note for another, and a new one.
QByteArray validBytes()
{
    SettlementFile file = validFile(3);
    file.invoices[1].regning.sumrefusjon = -1000_kr;
    file.invoices[2].lines.push_back(validLine());
    return bytesOf(file);
}

QByteArray laidOverValidFile(QByteArrayView changes)
{
    static const QByteArray valid = validBytes();
    QByteArray file = valid;
    // Each change is two bytes for the place, and the byte to put there.
    for (qsizetype at = 0; at + 2 < changes.size(); at += 3)
        file[(uchar(changes[at]) * 256 + uchar(changes[at + 1])) % file.size()] = changes[at + 2];
    return file;
}

void startFromOneSentSettlement(TAMBUApp& goApp)
{
    goApp.db().transaction([&] {
        for (const char* table :
             {"oppgjoer", "regning", "varelinj", "oppgjrapp", "kredit", "logg", "loggbruk", "leverandoer", "avdeling"})
            goApp.db().execute(std::string("DELETE FROM ") + table);
        goApp.db().execute("UPDATE oppsett SET oppgjoerid = 0, autolist = 1, autosamleregn = 1, autoregn = 1");
        Oppgjoer sent = validSettlement();
        sent.oppgjoernr = "20250101";
        sent.sendtstatus = "XXXXX";
        const int id = addSettlement(goApp, sent);
        for (const int lopenr : {1, 2}) {
            Regning invoice = validInvoice(lopenr);
            invoice.godkjent = true;
            addInvoice(goApp, id, invoice);
        }
    });
}

void readAndControl(unsigned choices, QByteArrayView input)
{
    static const Installation installation;
    static Workstation user(installation, Edition::Workshop);
    user.goApp.gcVariant = editions[choices % editions.size()];
    user.goApp.AutoKred = (choices & 0x10U) != 0;
    user.ui.answers.assign(1000, true);
    user.ui.shown.clear();
    user.ui.printed.clear();
    startFromOneSentSettlement(user.goApp);

    installation.write("inn/fil.txt", (choices & 0x20U) != 0 ? input.toByteArray() : laidOverValidFile(input));
    tamb4200(user.goApp,
             {.respons = [](TAMBUApp&, const Oppgjoer&, int) { return true; }, .ftpsend = [](TAMBUApp&) {}});
    if (!user.ui.errors.isEmpty())
        std::abort();
    QFile::remove(installation.path("innbu/fil.txt"));
    QFile::remove(installation.path("innfeil/fil.txt"));
}

} // namespace
} // namespace tambu::test

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size)
{
    if (size > 0)
        tambu::test::readAndControl(static_cast<unsigned char>(data[0]), QByteArrayView(data + 1, data + size));
    return 0;
}
