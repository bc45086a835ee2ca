// Where the designer's windows stand and the picture of all of them: the palette across the top, the object
// inspector on the left under it, the designed form to the right of the inspector; --snapshot draws every window
// that shows where it stands, each under a caption strip, as a person sees the desktop.
#pragma once

#include <string>

#include "host/Forms.h"

namespace orvdesign {

// Room left above each window for its frame's caption (the window manager's, or the snapshot's strip).
constexpr int CaptionRoom = 24;
// Window and form sizes are clamped to this many pixels a side: a form file asking for more (32000 x 32000 would
// be a 4 GB surface) opens at this size rather than exhausting memory.
constexpr int MaxWindowSide = 8192;

// Puts Palette at the top left, Inspector under it and Form to the right of the inspector. The form keeps its own
// position when it stands clear of the other two.
void PlaceWindows(host::TCustomForm* Palette, host::TCustomForm* Inspector, host::TCustomForm* Form);
// Clamps Form's width and height (and ClientWidth/ClientHeight) to MaxWindowSide; true when it had to.
bool ClampFormSize(host::TCustomForm* Form);

// Paints every showing form of the application at its screen position onto one picture, the active form last
// (on top), and saves it as PNG. Raises EWriteError naming the file when it cannot be written.
void SaveDesktopPNG(const std::string& FileName);

} // namespace orvdesign
