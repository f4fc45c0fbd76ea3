/*
 * Asks for a department and a period, finds the settlements there that await approval, and opens
 * the approval screen on them. Bad input or an empty result gives a message and leaves the form
 * open for another try.
 */
#include "exchange/screens/approval_selection.h"

#include "exchange/approvals.h"
#include "exchange/screens/approval_screen.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"

#include <QBoxLayout>

namespace tambu {
namespace {

class ApprovalSelection : public blmform {
public:
    explicit ApprovalSelection(TAMBUApp& application)
        : blmform(application, "KIRU4320", "Godkjenning av oppgjør")
    {
        auto* form = new QFormLayout;
        m_department = addField(form, "Ortopedisk verksted", new DepartmentBox(goApp.db()));
        m_period = addField(form, "Oppgjørsperiode :", new blmtextbox(6));
        m_period->setToolTip("Format : ååååmm");

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttonRow({defaultButton("OK", [this] { search(); }), blmbtnavbryt(*this)}));
    }

private:
    void search()
    {
        const DepartmentKey department = m_department->department();
        const QString period = m_period->trimmedText();
        if (const QString error = approvalSearchError(department, period, goApp.today()); !error.isEmpty()) {
            goApp.ui().message(error);
            return;
        }
        const std::vector<int> OidArr = settlementsAwaitingApproval(goApp.db(), department, period);
        // The approval screen looks up the first id at once, so it must not be given an empty
        // list.
        if (OidArr.empty()) {
            goApp.ui().message(
                "Det finnes ingen oppgjør som ikke er godkjent for Ortopedisk verksted i denne perioden.");
            return;
        }
        // Printing from the approval screen changes the current settlement, so the user's own is
        // kept here and put back afterwards.
        const int current = goApp.CurrOppgjoerId;
        tamb4310(goApp, OidArr);
        goApp.SettCurr(current);
        // Closes the form once the approval screen returns, however it was left.
        accept();
    }

    DepartmentBox* m_department;
    blmtextbox* m_period;
};

} // namespace

void tamb4320(TAMBUApp& goApp)
{
    ApprovalSelection(goApp).run();
}

} // namespace tambu
