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

/// The files under the installation, its temp directory included, that hold the bytes, sorted.
QStringList filesHolding(const Installation& installation, const QByteArray& bytes);

/// Every ".qdx" file in the output directory, and in `taken` where the EDI program has put those it took, holds the
/// whole of a settlement's claim; every settlement marked as sent has one, and none has two, since nothing here sends
/// one again. No unfinished file holds a send file.
void expectSoundSendFiles(const Installation& installation, Store& db, const QString& taken = {});

} // namespace tambu::test
