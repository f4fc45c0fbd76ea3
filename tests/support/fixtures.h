#pragma once

#include "frame/app.h"

// Rows that pass the control on the test day. A test changes the one thing it is about.

namespace tambu::test {

/// Number 20250201 of workshop 999999999, department 00001, with no invoices and no id.
Oppgjoer validSettlement();
/// 1 000 kroner for a new leg prosthesis, delivered 10.02.2025. The invoice id is 1000 + `lopenr`.
Regning validInvoice(int lopenr = 1);
Varelinj validLine();

/// Stores the settlement under a new id, which it returns, and registers its workshop ("TESTVERKSTED") and
/// department ("TESTAVDELING") when they are new.
int addSettlement(TAMBUApp& goApp, Oppgjoer settlement = validSettlement());
/// Stores the invoice with its lines, and counts it in the settlement's `antallregn`.
void addInvoice(TAMBUApp& goApp, int oppgjoerid, Regning invoice = validInvoice(),
                std::vector<Varelinj> lines = {validLine()});

} // namespace tambu::test
