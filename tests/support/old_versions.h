#pragma once

#include "support/workstation.h"

namespace tambu::test {

/// Runs statements that are separated by ";" on a database file, which is made when it is missing.
void executeAll(const QString& path, const QString& statements);

/// Gives the database the form that it had in an earlier version, and keeps the rows.
void downgrade(const Installation& installation, int version);

} // namespace tambu::test
