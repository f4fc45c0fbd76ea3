#pragma once

#include "control/file/settlement_file.h"
#include "support/workstation.h"

namespace tambu::test {

/// A valid file whose invoices have ids of their own, from 1000 + `first` on.
SettlementFile fileOfInvoices(int first, int count);

/// What must hold whatever has happened: every settlement is whole, and nothing is numbered twice.
void expectSoundDatabase(Store& db);

struct SentClaim {
    Oppgjoer head;
    std::ptrdiff_t invoices = 0;
    std::ptrdiff_t lines = 0;
};

/// The send file can be read, and its sums by part, country and booking code are those of the invoices in it.
SentClaim expectSumsInHead(const QString& path);

/// Every ".qdx" file holds the whole of a settlement's claim, and every settlement marked as sent has one.
void expectSoundSendFiles(const Installation& installation, Store& db);

} // namespace tambu::test
