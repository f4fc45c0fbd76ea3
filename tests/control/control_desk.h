#pragma once

#include "control/file/invoice.h"
#include "control/rules/settlement_control.h"
#include "platform/text.h"
#include "support/fixtures.h"
#include "support/workstation.h"

namespace tambu::test {

/// The valid invoice as an office's import leaves it, with one line for its whole sum.
inline Invoice invoiceOf(int lopenr = 1, Amount sum = 1000_kr)
{
    Invoice invoice = {validInvoice(lopenr), {validLine()}};
    invoice.regning.godkjent = true;
    invoice.regning.kreditnota = sum.isNegative();
    invoice.regning.sumrefusjon = sum;
    invoice.lines[0].sumvarelin = sum.abs();
    invoice.lines[0].materialkost = sum.abs() - 600_kr;
    return invoice;
}

inline Oppgjoer settlementOf(const QString& oppgjoernr, const QString& sendtstatus = {})
{
    Oppgjoer settlement = validSettlement();
    settlement.oppgjoernr = oppgjoernr;
    settlement.sendtstatus = sendtstatus;
    return settlement;
}

/// A workstation on an installation of its own, for storing settlements and controlling them.
struct ControlDesk : Installation, Workstation {
    explicit ControlDesk(Edition edition = Edition::Workshop)
        : Workstation(*this, edition)
    {
    }

    /// The settlement claims what its invoices add up to, unless it names a sum of its own.
    int add(const std::vector<Invoice>& invoices, Oppgjoer settlement = validSettlement())
    {
        if (settlement.sumdel1.isZero()) {
            for (const Invoice& invoice : invoices)
                settlement.sumdel1 += invoice.regning.sumrefusjon;
        }
        return db().transaction([&] {
            const int id = addSettlement(goApp, settlement);
            for (const Invoice& invoice : invoices)
                addInvoice(goApp, id, invoice.regning, invoice.lines);
            return id;
        });
    }

    int addSent(const std::vector<Invoice>& invoices) { return add(invoices, settlementOf("20250101", "X")); }

    /// Controls the settlement and gives its report's findings: "R " or "M " for the section, and then the line, of
    /// an invoice's only the text and any amount.
    QStringList control(int id)
    {
        tamb4250(goApp, id, ControlMode::Automatic);
        QStringList findings;
        QString section = "R ";
        const QStringList lines = splitLines(report(id));
        for (qsizetype i = 20; i < lines.size(); ++i) {
            const QString& line = lines[i];
            if (line.startsWith("-----")) {
                section = "M ";
                i += 4;
            } else if (line.size() > 77 && line[40] == u'.' && line[43] == u'.') {
                const QString amount = line.mid(49, 10).trimmed();
                findings << section + line.mid(77) + (amount == "0,00" ? QString() : " = " + amount);
            } else {
                findings << section + line;
            }
        }
        return findings;
    }

    QString report(int id) const
    {
        return db().value<QString>("SELECT rapport FROM oppgjrapp WHERE oppgjoerid = ?", id);
    }
    Oppgjoer settlement(int id) const { return findOppgjoer(db(), id).value(); }
    Regning invoice(int id, int lopenr = 1) const { return findRegning(db(), id, lopenr).value(); }
    int count(const std::string& rows) const { return db().value<int>("SELECT count(*) FROM " + rows); }
};

} // namespace tambu::test
