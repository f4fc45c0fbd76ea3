#pragma once

#include <QString>

namespace tambu {

class TAMBUApp;

inline constexpr int settingsRowLocked = -1;
inline constexpr int counterFull = -2;

/// Draws the next internal settlement id, or gives `settingsRowLocked` or `counterFull`.
int nyoppgid(TAMBUApp& goApp);

/// Draws the next upload number, 0 to 9999, or gives `settingsRowLocked`.
int nyedinr(TAMBUApp& goApp);

/// A settlement number that is free in the department, the proposal if possible; empty when there is none.
/// It reserves nothing: call it in the transaction that stores the number.
QString NyOppgNr(TAMBUApp& goApp, const QString& orgnummer, const QString& avdelingsnr, const QString& proposal);

/// For a settlement that comes into the department with a number of its own: that number, letter and all, when it is
/// free there, and otherwise what NyOppgNr() makes of it.
QString keptOrNewNumber(TAMBUApp& goApp, const QString& orgnummer, const QString& avdelingsnr, const QString& number);

} // namespace tambu
