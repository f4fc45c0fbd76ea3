#pragma once

#include "frame/app.h"

// The prints of the current settlement; the caller makes the settlement current first.

namespace tambu {

inline constexpr int controlReportWidth = 136;

struct PrintHooks {
    /// The report screen, given the control report from its third line on.
    std::function<void(TAMBUApp&, const QStringList& tmprapp)> tamb4130;
};

/// Prints an invoice, or previews it for any other destination than the printer.
/// False, without a message, when the settlement has no such invoice.
bool tamb3100(TAMBUApp& goApp, int lopenr, Output destination = Output::Printer);
/// The same for the automatic run, which prints it. False when its print failed.
bool printInvoice(TAMBUApp& goApp, int lopenr);

/// Shows or prints the stored control report. The user is asked which, unless the output is given.
void tamb4110(TAMBUApp& goApp, const PrintHooks& hooks, std::optional<Output> output = {});
/// The same for the automatic run: straight to the printer, without any dialog. False when its print failed.
bool tamb4110(TAMBUApp& goApp);

/// Previews or prints the combined invoice. The user is asked which, unless the output is given.
/// With Output::None only the use is logged. False when its print failed.
bool tamb4400(TAMBUApp& goApp, std::optional<Output> output = {});

} // namespace tambu
