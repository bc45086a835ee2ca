// The window-system layer in one include: user-style functions (host/win/User.h) and GDI-style drawing
// (host/win/Gdi.h), with the message numbers of host/Messages.h.
#pragma once

#include "host/Messages.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"
