#pragma once

#include "frame/report.h"
#include "frame/screens/typeface.h"

// Turns the blocks of a report into lines of a given width. All measures are in tenths of a point.

namespace tambu {

/// The place of a text on a line.
struct Slot {
    double left = 0;
    double width = 0;
    std::shared_ptr<const Typeface> face;
    bool rightAligned = false;
};

struct SetLine {
    std::shared_ptr<const std::vector<Slot>> slots;
    QStringList texts; ///< one for each slot
    double height = 0;
    bool shaded = false;
    bool ruleAbove = false;
    bool ruleBelow = false;
    bool keepWithNext = false;
};

struct SetBlock {
    std::vector<SetLine> head; ///< repeated on each page that the block reaches
    std::vector<SetLine> body;
};

SetBlock typeset(const Report::Block& block, double width);
/// The title and the subtitle.
std::vector<SetLine> typesetHeading(const Report& report, double width);
/// Small print at the two ends of a line.
SetLine typesetFooter(const QString& left, const QString& right, double width);

} // namespace tambu
