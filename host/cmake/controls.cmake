# Controls, windows, messages, application, hints, menus, forms, standard controls; SDL2 and headless backends.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
orv_add_library(OrvHostControls SOURCES host/controls/*.cpp host/backends/headless/*.cpp host/backends/sdl2/*.cpp
  LIBS OrvHostGraphics PRIVATE_LIBS PkgConfig::SDL2)
