/*
 * Contains a screen that shows the lines of a finished control report, and one that asks for a
 * department and a period to make such reports for. The second hands tamb4130 to reportOnPeriod as
 * a hook, which is how reports made there can reach the first. The first opens an invoice from a
 * line by reading its running number out of the text, so it depends on the report's layout.
 */
#include "admin/screens/report_screen.h"

#include "admin/period_reports.h"
#include "frame/error_handler.h"
#include "frame/screens/buttons.h"
#include "frame/screens/controls.h"
#include "invoices/screens/invoice_viewer.h"
#include "platform/text.h"

#include <QBoxLayout>

namespace tambu {
namespace {

class ReportScreen : public blmform {
public:
    ReportScreen(TAMBUApp& application, const QStringList& tmprapp)
        : blmform(application, "KIRU4130", "Oppgjørsrapport")
        , m_lines(tmprapp)
    {
        auto* list = new blmlistbox(m_lines, controlReportWidth, 32);
        list->setToolTip("Dobbeltklikk på en regning for å gå til regningsbildet");
        list->onActivate = [this](int line) { openInvoiceOf(line); };

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(list);
        layout->addWidget(blmbtnok(*this), 0, Qt::AlignHCenter);
        setMinimumSize(160, 100);
    }

private:
    void openInvoiceOf(int line)
    {
        // These follow the layout of the control report: 18 lines of heading, and the running
        // number in characters 59 to 64, counted from 0. Change them together with the report.
        constexpr int headLines = 18;
        constexpr int runningNumberStart = 59;
        constexpr int runningNumberWidth = 6;
        const auto lopenr = static_cast<int>(leadingNumber(m_lines[line].mid(runningNumberStart, runningNumberWidth)));
        // Headings and lines without a positive running number are ignored, so a double-click
        // there does nothing.
        if (line < headLines || lopenr <= 0)
            return;

        // The lines carry no settlement id, so the report shown must belong to the settlement that
        // is current.
        const int shown = goApp.CurrOppgjoerId;
        if (!findRegning(goApp.db(), shown, lopenr)) {
            goApp.ui().okmeld("Klarer ikke hente frem regning med løpenr " + QString::number(lopenr));
            return;
        }
        // A search opened from the viewer makes other settlements current, and may fail before it has put this back.
        attempt(goApp, [&] { tamb3010(goApp, lopenr); });
        goApp.SettCurr(shown);
    }

    QStringList m_lines;
};

class SeveralReportsScreen : public blmform {
public:
    explicit SeveralReportsScreen(TAMBUApp& application)
        : blmform(application, "KIRU4121", "Utskrift av oppgjørsrapport")
    {
        auto* form = new QFormLayout;
        m_department = addField(form, "Ortopedisk Verksted", new DepartmentBox(goApp.db()));
        m_period = addField(form, "Oppgjørsperiode :", new blmtextbox(6));
        m_period->setToolTip("Format : ååååmm");

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(blmlabel::wrapped(
            "OBS ! Det blir bare skrevet ut oppgjørsrapport for oppgjør som er kontrollert og ikke ugyldiggjort"));
        layout->addLayout(form);
        layout->addLayout(buttonRow({defaultButton("OK", [this] { makeReports(); }), blmbtnavbryt(*this)}));
    }

private:
    // The form stays open afterwards, whatever the outcome, so that another department or period
    // can follow.
    void makeReports()
    {
        // reportPeriodFault trims for itself, so the period handed on below has to be trimmed too;
        // otherwise blanks would pass the check and then match no settlement.
        if (const QString fault = reportPeriodFault(m_period->text(), goApp.today()); !fault.isEmpty()) {
            goApp.ui().message(fault);
            m_period->setFocus();
            return;
        }
        // Output to a file is not offered here. Output::None means that no destination was chosen,
        // and no report is made.
        if (const Output output = goApp.ui().blm0200({.file = false}); output != Output::None)
            reportOnPeriod(goApp, m_department->department(), m_period->trimmedText(), output, {tamb4130});
    }

    DepartmentBox* m_department;
    blmtextbox* m_period;
};

} // namespace

void tamb4130(TAMBUApp& goApp, const QStringList& tmprapp)
{
    ReportScreen(goApp, tmprapp).run();
}

void tamb4121(TAMBUApp& goApp)
{
    SeveralReportsScreen(goApp).run();
}

} // namespace tambu
