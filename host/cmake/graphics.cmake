# Colours, fonts, canvas on Cairo, bitmaps, pictures, image lists, theme drawing, bitmap resources.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft fontconfig freetype2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
orv_add_library(OrvHostGraphics SOURCES host/graphics/*.cpp host/backends/cairo/*.cpp
  LIBS OrvHostClasses PRIVATE_LIBS PkgConfig::CAIRO PkgConfig::PNG)
