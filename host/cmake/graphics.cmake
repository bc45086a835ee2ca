# Colours, fonts, canvas on Cairo, bitmaps, pictures, image lists, theme drawing, bitmap resources.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft fontconfig freetype2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
# Text shaping: HarfBuzz shapes runs of one face and script, FriBidi gives their direction and visual order.
pkg_check_modules(SHAPING REQUIRED IMPORTED_TARGET harfbuzz fribidi)
# SDL2's bitmap reader decodes BMP data (no window is opened by the graphics library).
pkg_check_modules(ORVGFX_SDL2 REQUIRED IMPORTED_TARGET sdl2)
orv_add_library(OrvHostGraphics SOURCES host/graphics/*.cpp host/backends/cairo/*.cpp
  LIBS OrvHostClasses PRIVATE_LIBS PkgConfig::CAIRO PkgConfig::SHAPING PkgConfig::PNG PkgConfig::ORVGFX_SDL2)

# orv_embed_resources(TARGET <lib> FILES <file>...): compiles each file into <lib> as a byte array registered at
# load time under the file's base name in upper case (ORVDBINDICATORS.png -> "ORVDBINDICATORS"), for
# TBitmap::LoadFromResourceName and FindResource. <lib> must link OrvHostGraphics.
set(ORV_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_resource.cmake CACHE INTERNAL "")
function(orv_embed_resources)
  cmake_parse_arguments(ARG "" "TARGET" "FILES" ${ARGN})
  if(NOT ARG_TARGET)
    message(FATAL_ERROR "orv_embed_resources: TARGET is required")
  endif()
  foreach(file IN LISTS ARG_FILES)
    get_filename_component(abs ${file} ABSOLUTE)
    get_filename_component(base ${file} NAME_WE)
    string(TOUPPER ${base} name)
    string(MAKE_C_IDENTIFIER ${name} ident)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/orv_resources/${ARG_TARGET}_${ident}.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DNAME=${name} -DIDENT=${ident} -P ${ORV_EMBED_SCRIPT}
      DEPENDS ${abs} ${ORV_EMBED_SCRIPT}
      COMMENT "Embedding resource ${name}" VERBATIM)
    target_sources(${ARG_TARGET} PRIVATE ${out})
  endforeach()
endfunction()
