// Internal helpers of the column model: the few host calls whose shape the column sources (and the columns dialog,
// which writes the columns back) share. Not API.
#pragma once

#include "host/Graphics.h"
#include "host/classes/Collections.h"
#include "host/classes/ScopeGuard.h"

namespace orv::detail {

// Runs Body inside one update bracket of Collection (none for a null one). The closing EndUpdate announces the
// change, which lays the grid out and may raise.
template <typename F> void WithCollectionUpdate(host::TCollection* Collection, F&& Body) {
    if (!Collection) {
        Body();
        return;
    }
    host::WithUpdate(*Collection, Body);
}

// Copies Source into Dest with Dest's change handler (and owner link) detached, restored in every case, so that
// the copy does not count as an assignment.
void CopyFontQuietly(host::TFont& Dest, const host::TFont& Source);

// True when both fonts select the same platform font (face, size, style, pitch, character set); WithColor adds the
// colour to the comparison, as the title's refresh does.
bool SameFont(const host::TFont& A, const host::TFont& B, bool WithColor);

} // namespace orv::detail
