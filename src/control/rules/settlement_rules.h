#pragma once

#include "control/rules/control_basis.h"
#include "database/settlement_rows.h"

#include <QStringList>

namespace tambu {

inline const QString invalidatedText = "Oppgjøret er derfor ugyldiggjort.";
inline const QString heldByAnother = "En annen bruker arbeider med oppgjøret";
inline const QString controlItLater = "Du må derfor kjøre kontroll av oppgjøret senere.";

/// What was found about a settlement as a whole. One rejection makes it invalid.
struct SettlementFindings {
    QStringList rejections;
    QStringList remarks;

    void avviskomm(const QString& text) { rejections << text << invalidatedText; }
    void avvikkomm(const QString& text) { remarks << text; }

    /// The rejections as one text for a message or a summary.
    QString rejectionText() const { return rejections.join("\r\n  "); }
};

/// The organisation number, period, office and bank account. The offices get remarks only.
SettlementFindings checkSettlement(const Oppgjoer& settlement, bool officeIsKnown, const ControlBasis& basis);

/// The shorter test of a credit settlement that has just got a credit note. It rejects in every edition.
SettlementFindings checkCreditSettlement(const Oppgjoer& settlement, const ControlBasis& basis);

} // namespace tambu
