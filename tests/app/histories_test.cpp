/*
 * Plays random histories of two clerks on one shared installation and checks the database after
 * each step. A step draws a weighted action for one clerk, scripts the answers and runs the
 * program's own functions. Progress messages come back through a callback, which may press Esc or
 * run a whole step of the other clerk amid the first one's work. One seeded generator makes all
 * the choices, so a seed replays the same story, which is printed when a check fails.
 */
#include "admin/deletion.h"
#include "admin/departments.h"
#include "admin/moving.h"
#include "admin/settlement_actions.h"
#include "control/credit/crediting.h"
#include "control/run/automatic_run.h"
#include "database/standing_notes.h"
#include "exchange/sending.h"
#include "frame/error_handler.h"
#include "platform/files.h"
#include "soundness.h"
#include "support/settlement_files.h"

#include <QDir>
#include <QRandomGenerator>

#include <map>
#include <set>

namespace tambu::test {
namespace {

using testing::IsEmpty;

constexpr int stepsInHistory = 80;
/// So few that they are used again and again.
constexpr int invoiceIds = 6;

/// The notes that stand, as `n`, with their links `k`, their settlements `no` and their invoices `r`.
const std::string standing = " FROM kredit k"
                             " JOIN regning n ON n.oppgjoerid = k.kreditnotaoid AND n.lopenr = k.kreditnotalopenr"
                             " JOIN oppgjoer no ON no.oppgjoerid = n.oppgjoerid AND n.godkjent AND NOT no.ugyldig"
                             " JOIN regning r ON r.oppgjoerid = k.kreditertoid AND r.lopenr = k.kreditertlopenr ";

using Tally = std::map<std::string, int>;

/// Two clerks who do whatever comes into their heads, also while the other one's program is at work. Whenever nothing
/// is half committed, and so wherever a process could have died, the money must hold.
class History {
public:
    History(int seed, Edition edition, Tally& tally)
        : m_random(static_cast<quint32>(seed))
        , m_clerks{Workstation(m_installation, edition), Workstation(m_installation, edition)}
        , m_tally(tally)
    {
        // Each clerk has an inbox of their own, inn0 or inn1. Both write their files as a.txt, and
        // would otherwise read each other's.
        for (int clerk = 0; clerk < 2; ++clerk) {
            Workstation& user = m_clerks[clerk];
            user.goApp.DirInn = m_installation.path("inn" + QString::number(clerk));
            QDir().mkdir(user.goApp.DirInn);
            user.ui.onProgress = [this, clerk](const QString& text) { meanwhile(clerk, text); };
            // SQLite then doesn't wait for the disk. The setting belongs to a connection, so each
            // clerk needs it.
            user.db().executeAlone("PRAGMA synchronous = OFF");
        }
    }

    void play()
    {
        for (int steps = 0; steps < stepsInHistory && !testing::Test::HasFailure(); ++steps)
            step(below(2));
        if (testing::Test::HasFailure())
            ADD_FAILURE() << "The history was:\n" << m_story.join(u'\n').toStdString();
    }

private:
    struct Action {
        const char* name;
        int weight;
        void (History::*perform)(Workstation&);
        bool isWorkshopOnly = false;
    };

    // Called from play(), and from meanwhile() while a step of the other clerk is still on the
    // stack, so it must leave that clerk's answers and messages alone.
    void step(int clerk)
    {
        static constexpr Action actions[] = {
            {"read", 6, &History::read},
            {"choose", 2, &History::choose},
            {"leave", 3, &History::leave},
            {"credit", 7, &History::credit, true},
            {"control", 8, &History::control},
            {"send", 8, &History::send, true},
            {"invalidate", 3, &History::invalidate},
            {"make valid", 3, &History::makeValid},
            {"delete", 1, &History::remove},
            {"move", 1, &History::move},
        };
        Workstation& user = m_clerks[clerk];
        // An action has as many lots as its weight. A workshop has 42 in all, so credit, with 7,
        // comes up about once in six steps; without the two workshop actions 27 remain.
        std::vector<const Action*> lots;
        for (const Action& action : actions) {
            if (user.goApp.isWorkshop() || !action.isWorkshopOnly)
                lots.insert(lots.end(), action.weight, &action);
        }
        const Action& action = *anyOf(lots);
        // Entered before the action runs, because tell() adds its details to the last entry.
        m_story << QString("%1%2: %3").arg(m_isInterrupting ? "    " : "").arg(clerk).arg(action.name);
        ++m_tally[m_isInterrupting ? "steps amid the other's work" : "steps"];

        user.goApp.AutoKred = oneIn(2);
        user.goApp.Foreldede = oneIn(3);
        user.ui.answers = {true, true};
        for (int i = 0; i < 100; ++i)
            user.ui.answers.push_back(!oneIn(3));
        user.ui.errorChoices.assign(100, ErrorChoice::Ignore);
        attempt(user.goApp, [&] { (this->*action.perform)(user); });

        // The other clerk may hold the settlement, or have deleted it.
        EXPECT_THAT(std::exchange(user.ui.errors, {}),
                    testing::Each(testing::AnyOf(HasText(QString::number(errorNumber::recordInUse)),
                                                 HasText("Finner ikke oppgjøret"))));
        user.ui.shown.clear();
        user.ui.discardKeys();
        expectPromisesKept();
    }

    // Inside a transaction this does nothing: the promises hold only between commits, and the
    // other clerk could not write while SQLite holds the write lock.
    void meanwhile(int clerk, const QString& text)
    {
        Workstation& user = m_clerks[clerk];
        if (user.goApp.inTransaction() || testing::Test::HasFailure())
            return;
        const bool isControlling = text.contains("Regning som kontrolleres");
        if (isControlling)
            expectPromisesKept();
        if (isControlling && oneIn(15)) {
            m_story << "    Esc";
            ++m_tally["controls stopped"];
            user.ui.escape = true;
        }
        // The other clerk gets a whole step here before the first program goes on. That step
        // reports progress too, and the flag keeps it from being interrupted in turn, so steps
        // nest one deep.
        if (!m_isInterrupting && oneIn(isControlling ? 6 : 30)) {
            m_isInterrupting = true;
            step(1 - clerk);
            m_isInterrupting = false;
        }
    }

    // What a clerk does.

    void read(Workstation& user)
    {
        SettlementFile file = validFile(0);
        const auto departments = db().query<QString>("SELECT avdelingsnr FROM avdeling");
        file.oppgjoer.avdelingsnr = departments.empty() ? "00001" : anyOf(departments);
        // Without the override, a control rejects the older period as a whole.
        file.oppgjoer.oppgjoernr = (oneIn(10) ? "202408" : "202502") + zeroFilled(1 + below(40), 2);
        file.oppgjoer.regnfra = file.oppgjoer.regntil = {};
        const bool hasNotes = oneIn(2);
        // One to three rounds, each of which adds an invoice, a note, or a note followed by an
        // invoice with the same id, so the file has at most six entries.
        for (int left = 1 + below(3); left > 0; --left) {
            const int id = 1 + below(invoiceIds);
            const bool isNote = hasNotes && !oneIn(3);
            if (isNote)
                file.invoices.push_back(anyInvoice(id, true));
            if (!isNote || oneIn(2))
                file.invoices.push_back(anyInvoice(id, false));
        }
        // Above, a note comes before the invoice drawn with it; the reversal covers files in the
        // other order.
        if (oneIn(4))
            std::ranges::reverse(file.invoices);
        for (const Invoice& invoice : file.invoices) {
            file.oppgjoer.sumdel1 += invoice.regning.sumrefusjon;
            tell(invoice.regning.regnid + u'=' + invoice.regning.sumrefusjon.text());
        }
        ASSERT_TRUE(saveFile(joinPath(user.goApp.DirInn, "a.txt"), bytesOf(file)));
        tell(user.goApp.AutoKred ? "with autokred" : "");
        // Leaves one certain yes before the random answers, where the other actions begin with
        // two.
        user.ui.answers.pop_front();
        tamb4200(user.goApp, {});
    }

    /// The first id's invoices are outdated, so their verdicts change with the override.
    Invoice anyInvoice(int id, bool isNote)
    {
        Invoice invoice = {validInvoice(id), {validLine()}};
        Regning& row = invoice.regning;
        // Id 3 gets 300.33 extra, or once in eight times 350.33. Amounts thus tell the ids apart,
        // while a note and an invoice with the same id mostly agree but sometimes do not.
        const Amount extra = Amount::parse(QString("%1.%2").arg(id * 100 + (oneIn(8) ? 50 : 0)).arg(id * 11));
        // Both are raised by the same amount, so that the line's total follows its cost.
        invoice.lines[0].materialkost += extra;
        invoice.lines[0].sumvarelin += extra;
        row.sumrefusjon = isNote ? -invoice.lines[0].sumvarelin : invoice.lines[0].sumvarelin;
        if (id == 1)
            row.leveringsdato = row.bestillingsdato = row.tkvedtakdato = row.opprtkdato = {2024, 7, 1};
        if (id == 2) {
            row.konvpas = "FR";
            row.eosdok = "E111";
        }
        if (oneIn(10))
            row.diagnose = "";
        return invoice;
    }

    void choose(Workstation& user) { chooseSettlement(user.goApp, anySettlement("sendtstatus <> ''")); }

    void leave(Workstation& user) { user.goApp.locks().releaseAll(); }

    /// Often from the settlement that has been current for a while, and whose keys may be out of date.
    void credit(Workstation& user)
    {
        TAMBUApp& goApp = user.goApp;
        const auto invoicesInViewer = [&] {
            return db().query<int>("SELECT lopenr FROM regning r JOIN oppgjoer USING (oppgjoerid) WHERE oppgjoerid = ?"
                                   " AND NOT r.kreditnota AND sendtstatus <> '' AND NOT ugyldig",
                                   goApp.CurrOppgjoerId);
        };
        if (invoicesInViewer().empty() || oneIn(2))
            chooseSettlement(goApp, anySettlement("sendtstatus <> '' AND NOT ugyldig AND NOT kreditnota"));
        if (invoicesInViewer().empty())
            return;
        const InvoiceKey invoice = {goApp.CurrOppgjoerId, anyOf(invoicesInViewer())};
        tell(QString("invoice %1/%2").arg(invoice.oppgjoerid).arg(invoice.lopenr));
        // Settled before the call: the invoice is approved and no standing note credits it yet. A
        // successful credit requires both.
        const bool couldBeCredited = findRegning(db(), invoice.oppgjoerid, invoice.lopenr).value().godkjent
            && !invoicesOf(standing).contains(invoice);

        const CreditResult result = krediter(goApp, invoice.oppgjoerid, invoice.lopenr);

        if (user.ui.shown.last().startsWith("Regningen er kreditert")) {
            ++m_tally["manual credits"];
            EXPECT_TRUE(couldBeCredited);
            EXPECT_TRUE(invoicesOf(standing).contains(invoice));
        } else if (couldBeCredited) {
            EXPECT_THAT(result.text, testing::Not(HasText("kreditert tidl.")));
        }
    }

    /// A note that stands is approved by every control, for as long as its invoice is still claimed.
    void control(Workstation& user)
    {
        const int id = anySettlement(oneIn(2) ? "NOT ugyldig AND NOT kontrollert" : "NOT ugyldig");
        if (!oneIn(4) && !chooseSettlement(user.goApp, id))
            return;
        // Narrows the standing notes to those of this settlement whose invoice is approved, in a
        // valid settlement and in the same department. Only for these is a new approval expected.
        const std::string ofClaimed = standing
            + "JOIN oppgjoer o ON o.oppgjoerid = r.oppgjoerid WHERE r.godkjent AND NOT o.ugyldig"
              " AND o.avdelingsnr = no.avdelingsnr AND no.oppgjoerid = "
            + std::to_string(id);
        const std::set<InvoiceKey> before = invoicesOf(ofClaimed);
        // An Esc or a step of the other clerk adds an entry, while tell() only lengthens the last
        // one. If the number has grown after the control, something else intervened and the
        // comparison is skipped.
        const qsizetype storyBefore = m_story.size();

        tamb4250(user.goApp, id);

        const auto settlement = findOppgjoer(db(), id);
        if (m_story.size() > storyBefore || !settlement || settlement->ugyldig)
            return;
        // Needs both sets sorted alike, which std::set ensures. A control may add notes, but none
        // may drop out.
        EXPECT_TRUE(std::ranges::includes(invoicesOf(ofClaimed), before)) << "a note that stood was rejected";
        EXPECT_TRUE(settlement->kontrollert);
        m_tally["notes approved again"] += static_cast<int>(before.size());
    }

    /// The receipts follow at once.
    void send(Workstation& user)
    {
        const int id = anySettlement("NOT ugyldig AND kontrollert AND antallgodkjent > 0 AND sendtstatus = ''");
        if (sendSettlements(user.goApp, {id}, {"SERTIFIKAT", "hemmelig"}, {}) == 0)
            return;
        ++m_tally["files sent"];
        for (const QString& name : m_installation.files("ut").filter(".qdx")) {
            expectSumsInHead(m_installation.path("ut/" + name));
            removeFile(m_installation.path("ut/" + name));
        }
        db().execute("UPDATE oppgjoer SET sendtstatus = 'XXXXX' WHERE oppgjoerid = ?", id);
    }

    void invalidate(Workstation& user)
    {
        // Three times in four a settlement with credit notes is wanted: once it is invalid its
        // notes no longer stand, and their invoices must lose the flag.
        const char* const hasNotes = "NOT ugyldig AND oppgjoerid IN (SELECT kreditnotaoid FROM kredit)";
        changeValidity(user.goApp, anySettlement(oneIn(4) ? "NOT ugyldig" : hasNotes), true);
    }

    // A note in a settlement made valid may stand again, and so meet a newer note for the same
    // invoice; the checks let only one of them stand.
    void makeValid(Workstation& user) { changeValidity(user.goApp, anySettlement("ugyldig"), false); }

    /// As if years had passed.
    void remove(Workstation& user)
    {
        const int id = anySettlement("1");
        // Taken before the deletion, since the query needs the rows of the notes. Their invoices
        // may keep the flag afterwards, and expectPromisesKept() accepts it for them.
        m_leftFlagged.merge(invoicesOf(standing + "WHERE no.oppgjoerid = " + std::to_string(id)));
        user.now = user.now.addYears(2);
        deleteSettlements(user.goApp, {id});
        user.now = user.now.addYears(-2);
    }

    /// The whole department, or now and then the current settlement alone.
    void move(Workstation& user)
    {
        const auto departments = db().select<Avdeling>("");
        if (departments.empty())
            return;
        const Avdeling from = anyOf(departments);
        if (departments.size() > 1 && oneIn(2))
            moveCurrentSettlement(user.goApp, {{from.orgnummer, from.avdelingsnr}, {}});
        else
            saveDepartment(user.goApp, {{from.orgnummer, from.avdelingsnr}, {from.orgnummer, zeroFilled(below(9), 5)}});
    }

    // What must hold.

    void expectPromisesKept()
    {
        // Each query lists the offenders, so the lists must be empty. In the first, total() gives
        // 0 where no invoice is approved; sum() would give NULL, and a settlement with a wrong
        // amount could slip through the comparison.
        const std::pair<const char*, std::string> flaws[] = {
            {"controlled, with totals that are not those of the approved invoices",
             "SELECT oppgjoerid FROM oppgjoer o WHERE kontrollert AND NOT ugyldig AND (antallgodkjent, sumdel1 + "
             "sumdel2) <>"
             " (SELECT count(*), total(sumrefusjon) FROM regning WHERE oppgjoerid = o.oppgjoerid AND godkjent)"},
            {"an invoice credited twice",
             "SELECT r.oppgjoerid" + standing + "GROUP BY r.oppgjoerid, r.lopenr HAVING count(*) > 1"},
            {"credited without the flag", "SELECT r.oppgjoerid" + standing + "WHERE NOT r.kreditert"},
            {"a flag on a credit note", "SELECT oppgjoerid FROM regning WHERE kreditnota AND kreditert"},
            {"a note without a link, though it is ready to be sent or was made automatically",
             "SELECT oppgjoerid FROM regning n JOIN oppgjoer USING (oppgjoerid) WHERE n.kreditnota AND godkjent"
             " AND (oppgjoerid, lopenr) NOT IN (SELECT kreditnotaoid, kreditnotalopenr FROM kredit)"
             " AND (kontrollert AND NOT ugyldig"
             " OR (oppgjoerid, lopenr) IN (SELECT oppgjoerid, lopenr FROM logg WHERE kategori = 'Ny autokred'))"},
            {"a link that is not as valid as its settlement",
             "SELECT oppgjoerid FROM kredit k JOIN oppgjoer o ON oppgjoerid = kreditnotaoid"
             " WHERE k.ugyldig <> o.ugyldig"},
            {"in a department that is gone",
             "SELECT oppgjoerid FROM oppgjoer WHERE avdelingsnr NOT IN (SELECT avdelingsnr FROM avdeling)"},
        };
        for (const auto& [name, query] : flaws)
            EXPECT_THAT(db().query<int>(query), IsEmpty()) << name;

        // The reverse of the query for credits without the flag: a flag needs a standing credit,
        // unless a deleted settlement left it behind.
        const std::set<InvoiceKey> credited = invoicesOf(standing);
        for (const InvoiceKey& invoice : invoicesOf(" FROM regning r WHERE kreditert")) {
            EXPECT_TRUE(credited.contains(invoice) || m_leftFlagged.contains(invoice))
                << "the flag without a credit: " << invoice.oppgjoerid << '/' << invoice.lopenr;
        }
    }

    // The text must call the invoices' table r. An invoice with two notes appears once in the set,
    // which is why double credits are counted in SQL instead.
    std::set<InvoiceKey> invoicesOf(const std::string& from)
    {
        const auto keys = db().query<InvoiceKey>("SELECT r.oppgjoerid, r.lopenr" + from);
        return {keys.begin(), keys.end()};
    }

    // The checks read through the first clerk's connection, which sees the second one's work only
    // when it is committed.
    Store& db() { return m_clerks[0].db(); }
    int below(int limit) { return m_random.bounded(limit); }
    // Each call uses up a number from the shared generator. An added, dropped or reordered call
    // changes everything that follows for the same seed.
    bool oneIn(int cases) { return below(cases) == 0; }
    void tell(const QString& detail) { m_story.last() += u' ' + detail; }

    // The list must not be empty, since below() needs a limit above 0.
    template <class T>
    T anyOf(const std::vector<T>& items)
    {
        return items[below(static_cast<int>(items.size()))];
    }

    /// 0 when there is none.
    int anySettlement(const std::string& condition)
    {
        // The fixed order lets the same draw pick the same settlement whenever a seed is replayed.
        const auto ids = db().query<int>("SELECT oppgjoerid FROM oppgjoer WHERE " + condition + " ORDER BY 1");
        const int id = ids.empty() ? 0 : anyOf(ids);
        tell(QString::number(id));
        return id;
    }

    QRandomGenerator m_random;
    Installation m_installation;
    std::array<Workstation, 2> m_clerks;
    Tally& m_tally;
    QStringList m_story;
    bool m_isInterrupting = false;
    std::set<InvoiceKey> m_leftFlagged; ///< by a settlement that was deleted
};

// TAMBU_HISTORIES sets their number, and TAMBU_FIRST_HISTORY the seed of the first, so that a long run can be shared
// between processes. Each is the same every time.
TEST(Histories, SendFilesAddUpAndNoInvoiceIsCreditedTwice)
{
    Tally tally;
    // An unset variable reads as 0, so at least 20 histories are played. Two processes can share
    // 200 by starting at 1 and 101 with 100 each.
    const int histories = std::max(qEnvironmentVariableIntValue("TAMBU_HISTORIES"), 20);
    const int first = std::max(qEnvironmentVariableIntValue("TAMBU_FIRST_HISTORY"), 1);
    for (int seed = first; seed < first + histories && !HasFailure(); ++seed) {
        SCOPED_TRACE("history " + std::to_string(seed));
        // Every fifth seed plays at the head office, so seeds 1 to 20 give 16 workshop histories
        // and 4 others. The installation lasts only for this statement.
        History(seed, seed % 5 == 0 ? Edition::HeadOffice : Edition::Workshop, tally).play();
    }
    // Without these events the checks could pass for lack of anything to check. Indexing enters a
    // missing event as 0, so it is printed below as well.
    for (const char* event : {"files sent", "manual credits", "notes approved again", "controls stopped"})
        EXPECT_GT(tally[event], 0) << event;
    for (const auto& [event, count] : tally)
        std::cout << count << ' ' << event << '\n';
}

} // namespace
} // namespace tambu::test
