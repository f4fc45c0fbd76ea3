#pragma once

#include "control/file/settlement_reader.h"
#include "control/run/waiting_files.h"

namespace tambu {

/// What became of one file in a run.
struct RunRow {
    struct Counts {
        int antallregn = 0;
        int antallavvist = 0;
    };

    WaitingFile file;
    ReadResult read = {};
    bool marked = false;               ///< something went wrong: the settlement gets no automatic prints
    QString messages = {};             ///< the latest first
    std::optional<Counts> counts = {}; ///< when a control was started
    QString leverandoerNavn = {};
    QString avdelingsNavn = {};

    void addNote(const QString& text) { messages = "  " + text + (messages.isEmpty() ? "" : "\r\n") + messages; }

    void mark(const QString& reason)
    {
        marked = true;
        addNote(reason);
    }
};

} // namespace tambu
