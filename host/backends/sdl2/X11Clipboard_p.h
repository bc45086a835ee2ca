// The clipboard on X with an HTML form beside the text. SDL2 offers other programs the text alone, so a copy that
// has a table to give (the grid's rows) is owned by a window of its own, on a connection of its own that a thread
// serves: it answers TARGETS, the text targets and text/html until another copy (by SDL, or any program) takes the
// clipboard. Kept apart from the host headers, whose names Xlib's macros would clash with.
#pragma once

#include <string>

namespace host::detail::x11 {

// Takes the CLIPBOARD selection with Text and Html. False when no X display can be opened (no X, or Wayland); the
// caller then puts the text on the clipboard its own way.
bool OwnClipboard(const std::string& Text, const std::string& Html);
// The HTML form while this process still owns the clipboard with one; empty otherwise.
std::string OwnedClipboardHtml();
// Stops serving the clipboard, as a text-only copy is made; waits for the serving thread to end.
void ReleaseClipboard();

} // namespace host::detail::x11
