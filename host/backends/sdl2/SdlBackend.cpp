// The SDL2 window backend (stub until the display backend lands): no display.
#include "host/controls/WindowTree_p.h"

namespace host::detail {
std::unique_ptr<Backend> MakeSdlBackend() { return nullptr; }
} // namespace host::detail
