#pragma once

#include "support/fixtures.h"
#include "support/screen_driver.h"
#include "support/workstation.h"

#include <gtest/gtest.h>

namespace tambu::test {

/// A workstation whose current settlement has been sent, and has no invoices yet.
class InvoiceFixture : public testing::Test {
protected:
    explicit InvoiceFixture(Edition edition = Edition::Workshop)
        : station(installation, edition)
    {
        Oppgjoer settlement = validSettlement();
        settlement.sendtstatus = "X";
        current = addSettlement(goApp, settlement);
        goApp.SettCurr(current);
    }

    /// Adds approved invoices 1 to `count` to the current settlement.
    void addInvoices(int count)
    {
        for (int lopenr = 1; lopenr <= count; ++lopenr) {
            Regning invoice = validInvoice(lopenr);
            invoice.godkjent = true;
            addInvoice(goApp, current, invoice);
        }
    }

    /// Adds a settlement with one invoice, which has this running number.
    int addOtherSettlement(int lopenr, const QString& oppgjoernr, const QString& avdelingsnr = "00001",
                           bool ugyldig = false)
    {
        Oppgjoer settlement = validSettlement();
        settlement.oppgjoernr = oppgjoernr;
        settlement.avdelingsnr = avdelingsnr;
        settlement.ugyldig = ugyldig;
        const int oppgjoerid = addSettlement(goApp, settlement);
        addInvoice(goApp, oppgjoerid, validInvoice(lopenr));
        return oppgjoerid;
    }

    void change(int lopenr, const std::string& assignments)
    {
        db.execute("UPDATE regning SET " + assignments + " WHERE lopenr = ?", lopenr);
    }

    Installation installation;
    Workstation station;
    TAMBUApp& goApp = station.goApp;
    ScriptedUi& ui = station.ui;
    Store& db = station.db();
    int current = 0;
};

/// Whether a button with this caption or tooltip is on show.
inline bool offers(const Screen& screen, const QString& caption)
{
    return std::ranges::any_of(screen.dialog().findChildren<QAbstractButton*>(), [&](const QAbstractButton* button) {
        return button->isVisible() && (button->text() == caption || button->toolTip() == caption);
    });
}

inline QString viewerCaption(int lopenr)
{
    return QString("Løpenr %1 for leverandør : TESTVERKSTED").arg(lopenr);
}

/// Expects the viewer to open on this invoice.
inline Step viewerOn(int lopenr)
{
    return {"TAMB3010",
            [lopenr](const Screen& viewer) { EXPECT_EQ(viewer.dialog().windowTitle(), viewerCaption(lopenr)); }};
}

} // namespace tambu::test
