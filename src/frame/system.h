#pragma once

#include <QDate>
#include <QString>

namespace tambu {

enum class Edition {
    Workshop,    ///< "LEVERANDØR"
    LocalOffice, ///< "TK"
    HeadOffice,  ///< "BLM"
};

inline const QString gcSystem = "TAMBU";
inline const QString gcVersjon = "5.9";
/// The day on which the agency changed its name from BLM to HUX.
inline const QDate gdHuxDato(2006, 10, 1);

} // namespace tambu
