#pragma once

#include "frame/app.h"

namespace tambu {

/// A pad, a bar, a submenu or a separator.
struct MenuItem {
    QString caption = {}; ///< "&" marks the access key; empty for a separator
    void (*action)(TAMBUApp&) = nullptr;
    bool (*isSkipped)(const TAMBUApp&) = nullptr;
    std::vector<MenuItem> items = {};
};

/// The pads after "Avslutt", which the program puts in front of them.
std::vector<MenuItem> menuOf(Edition edition);

} // namespace tambu
