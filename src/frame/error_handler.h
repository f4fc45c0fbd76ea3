#pragma once

#include "platform/failure.h"

#include <functional>

// A failure that a routine expects is a return value. Anything else is an exception and ends up in logerror(), where
// the user may try again, ignore it or abort. The store does this by itself for each transaction and lone statement,
// and attempt() does it for other work. Neither of the two exceptions below is a std::exception, so a routine's own
// trap does not swallow them.

namespace tambu {

class RecordLock;
class TAMBUApp;

/// The user chose "Overse": the operation was left undone. It unwinds past whatever would have followed, a success
/// message included, up to the nearest attempt().
struct OperationSkipped {};

/// The program is to end; unwinds to the main program.
struct ProgramAborted {};

/// Logs the failure and asks the user. Returns when the operation is to be run again, else throws one of the above.
void logerror(TAMBUApp& goApp, const Failure& failure);

/// Runs `work`, again from its start when it throws and the user says so. False when the user ignored a failure in it.
/// Inside a transaction it only runs `work`: the transaction is then the unit that fails.
bool attempt(TAMBUApp& goApp, const std::function<void()>& work, Location caller = Location::here());

/// Runs `open`. When it fails, a damaged file may be repaired and opened again; otherwise the user is told why
/// (`feilmeld`) and the program ends.
void openTable(TAMBUApp& goApp, const QString& table, const std::function<void()>& open);

/// Appends a line to feillogg.txt.
void writeErrorLog(const TAMBUApp& goApp, const Failure& failure, const QString& table = {});

/// The settlement's row lock. One that stays refused is a failure like any other.
RecordLock holdSettlement(TAMBUApp& goApp, int oppgjoerid, Location caller = Location::here());
/// One transaction under that lock.
void changeSettlement(TAMBUApp& goApp, int oppgjoerid, const std::function<void()>& work,
                      Location caller = Location::here());
/// One transaction under the lock of the settings row.
void changeSettings(TAMBUApp& goApp, const std::function<void()>& work, Location caller = Location::here());

} // namespace tambu
