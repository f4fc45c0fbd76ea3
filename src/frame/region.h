#pragma once

#include <array>

namespace tambu {

class TAMBUApp;

struct Region {
    const char* number;
    const char* name;
    std::array<const char*, 5> counties;
};

inline constexpr std::array<Region, 6> regions = {{
    {"2310", "Oslo", {"03"}},
    {"2320", "Øst", {"01", "02", "04", "05"}},
    {"2330", "Sør", {"06", "07", "08", "09", "10"}},
    {"2340", "Vest", {"11", "12", "13", "14"}},
    {"2350", "Midt-Norge", {"15", "16", "17"}},
    {"2360", "Nord", {"18", "19", "20", "21"}},
}};

/// Sets `RegionNr` and `BareLese` of a local-office user, and `Avbryt` when the user will not choose a region.
void findRegionAndWriteRight(TAMBUApp& goApp);

} // namespace tambu
