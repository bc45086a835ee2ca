# Controls, windows, messages, application, hints, menus, forms, standard controls; SDL2 and headless backends.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# Xlib for the window manager hints and the focus SDL leaves alone.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
orv_add_library(OrvHostControls SOURCES host/controls/*.cpp host/backends/headless/*.cpp host/backends/sdl2/*.cpp
  LIBS OrvHostGraphics PRIVATE_LIBS PkgConfig::SDL2 PkgConfig::X11)
