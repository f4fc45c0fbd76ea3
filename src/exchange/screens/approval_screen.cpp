/*
 * Shows settlements from a list of ids one at a time and records the approvals that the user
 * confirms. Each move along the list goes through sokdata(), which reads the settlement into
 * m_tmpCur and redraws the sheet from it. The sheet's controls call back into the screen through
 * ApprovalActions, and after each such call the sheet is drawn again from the stored state. OK
 * moves on, and at the last settlement it offers the printing and closes the screen.
 */
#include "exchange/screens/approval_screen.h"

#include "control/reports/prints.h"
#include "exchange/screens/approval_sheet.h"
#include "frame/error_handler.h"
#include "frame/screens/buttons.h"

#include <QBoxLayout>
#include <QScopeGuard>

namespace tambu {
namespace {

class ApprovalScreen : public blmform {
public:
    ApprovalScreen(TAMBUApp& application, std::vector<int> oppgjoerids)
        : blmform(application, "TAMB4310")
        , m_laOppgjoerid(std::move(oppgjoerids))
    {
        ApprovalActions actions;
        // Left empty for a user who may only read, and the sheet then keeps the part 1 buttons
        // disabled. The action for part 2 is set in either case, and oppdaterdata2() turns such a
        // user away itself.
        if (!goApp.BareLese)
            actions.partOne = [this](bool approved) { oppdaterdata1(approved); };
        actions.partTwo = [this](std::size_t country) { oppdaterdata2(country); };

        auto* layout = new QVBoxLayout(this);
        m_show = addApprovalSheet(layout, std::move(actions));
        layout->addLayout(buttons());
        // Enter leafs on through the list; approving takes a deliberate step.
        m_ok->setFocus();
    }

    /// Loads and shows the settlement at the position; false when it is missing.
    bool sokdata()
    {
        goApp.locks().releaseAll();
        // Cleared before the read, so that the guard below draws a blank sheet if the read throws.
        m_tmpCur.reset();
        {
            // Also after a read that failed, so that one settlement's values never stand for another's.
            const auto redraw = qScopeGuard([this] { datatilsiden(); });
            m_tmpCur = findSettlementToApprove(goApp.db(), lnOppgjoerid());
        }
        // The guard's block has ended by now, so the sheet behind the message already shows the
        // new state.
        if (!m_tmpCur) {
            goApp.ui().message(QString("Oppgjør %1 ikke funnet i databasen").arg(lnOppgjoerid()));
        } else if (!m_tmpCur->settlesDirectly) {
            // Still counts as found: the settlement can be looked at, but its approval controls
            // are disabled.
            goApp.ui().message("Godkjenning sperret da \"Direkte oppgjør fra \" dato ikke er registrert på dette "
                               "leverandoer/bandasjist. Se \"leverandoer/Bandasjist\" i hovemenyen.");
        }
        return m_tmpCur.has_value();
    }

    // Going forwards from the last settlement, or backwards from the first, leads to the first. In
    // a list of three, index 2 goes to 0 on "next", and so does index 0 on "previous". The index
    // is unsigned, so zero has to be caught before the subtraction.
    void blaknapper(Direction direction) override
    {
        const bool forwards = direction == Direction::Neste;
        if (forwards ? isAtLast() : m_lnIndex == 0) {
            goApp.ui().message("Starter forfra igjen");
            m_lnIndex = 0;
        } else {
            m_lnIndex = forwards ? m_lnIndex + 1 : m_lnIndex - 1;
        }
        sokdata();
    }

private:
    // Throws on an empty list, so the screen needs at least one id.
    int lnOppgjoerid() const { return m_laOppgjoerid.at(m_lnIndex); }
    bool isAtLast() const { return m_lnIndex + 1 == m_laOppgjoerid.size(); }

    void datatilsiden()
    {
        m_show(m_tmpCur);
        setWindowTitle("Godkjenning av oppgjør : " + (m_tmpCur ? m_tmpCur->oppgjoer.oppgjoernr : QString()));
    }

    void oppdaterdata1(bool approved)
    {
        Ui& ui = goApp.ui();
        // Nothing is recorded unless the question is answered with yes. The reload afterwards
        // happens in each case, since the stored settlement decides what is shown.
        if (ui.confirm(approved ? "Bekreft godjenning av del 1." : "Bekreft fjerning av godkjenning av del 1.")
            && recordPartOne(goApp, lnOppgjoerid(), approved)) {
            ui.message("Oppgjørets del1 data er oppdatert i databasen");
        }
        sokdata();
    }

    void oppdaterdata2(std::size_t country)
    {
        // Whatever comes of the click, the box ends up showing what is stored.
        const auto redraw = qScopeGuard([this] { datatilsiden(); });
        // Refers into m_tmpCur, which sokdata() replaces, so it must not be used after that call.
        Approval& approval = m_tmpCur.value().oppgjoer.del2[country];
        const QString action = approval.aksept ? "fjerning av godkjenning" : "godkjenning";
        if (goApp.BareLese || !goApp.ui().confirm("Bekreft " + action + " av del 2 for " + countries[country].name))
            return;
        // On success the approval as stored replaces the one shown, with no new read of the
        // settlement. Otherwise the whole settlement is read again.
        if (const auto stored = recordCountry(goApp, lnOppgjoerid(), country, !approval.aksept))
            approval = *stored;
        else
            sokdata();
    }

    void goOn()
    {
        if (!isAtLast()) {
            blaknapper(Direction::Neste);
            return;
        }
        if (goApp.ui().okspm({{"Ønsker du å skrive ut samleregning?"}, "Ok", "Avbryt"})) {
            for (const int oppgjoerid : m_laOppgjoerid) {
                attempt(goApp, [&] {
                    // tamb4400() is given no id, so the settlement must be made the current one
                    // first. The last one printed stays current when the screen closes.
                    goApp.SettCurr(oppgjoerid);
                    tamb4400(goApp, Output::Printer);
                });
            }
        }
        accept();
    }

    QLayout* buttons()
    {
        QHBoxLayout* row = buttonRow({m_ok, blmbtnavbryt(*this)});
        // A list of one has nowhere to leaf to, so the arrows are left out. Otherwise they go in
        // front of OK, at places 0 and 1.
        if (m_laOppgjoerid.size() > 1) {
            const auto add = [row](int place, QWidget* button, const QString& toolTip) {
                button->setToolTip(toolTip);
                button->setAccessibleName(toolTip);
                row->insertWidget(place, button);
            };
            add(0, blmbtnforrige(*this), "Forrige oppgjør");
            add(1, blmbtnneste(*this), "Neste oppgjør");
        }
        return row;
    }

    blmcommandbutton* m_ok = blmbtnok(*this, [this] { goOn(); });
    std::vector<int> m_laOppgjoerid;
    std::size_t m_lnIndex = 0;
    std::optional<SettlementToApprove> m_tmpCur;
    ShowSettlement m_show;
};

} // namespace

void tamb4310(TAMBUApp& goApp, std::vector<int> oppgjoerids)
{
    ApprovalScreen screen(goApp, std::move(oppgjoerids));
    // A first settlement that is missing has already given its message, and the screen is then not
    // opened.
    if (screen.sokdata())
        screen.run();
}

} // namespace tambu
