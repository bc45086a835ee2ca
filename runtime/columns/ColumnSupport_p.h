// Internal helpers of the column model: the few host calls whose shape the column sources share. Not API.
#pragma once

#include "host/Graphics.h"

namespace orv::detail {

// Copies Source into Dest with Dest's change handler (and owner link) detached, restored in every case, so that
// the copy does not count as an assignment.
void CopyFontQuietly(host::TFont& Dest, const host::TFont& Source);

// True when both fonts select the same platform font (face, size, style, pitch, character set); WithColor adds the
// colour to the comparison, as the title's refresh does.
bool SameFont(const host::TFont& A, const host::TFont& B, bool WithColor);

} // namespace orv::detail
