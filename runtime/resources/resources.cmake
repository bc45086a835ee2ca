# The grid's built-in bitmaps (made by make_bitmaps.py next to this file) and the columns dialog's form (its text
# form file, converted to the binary form stream when the form is created), compiled into both run-time libraries
# and registered under their upper-case base names (ORVDBINDICATORS, ORVDBCHECKBOXES, ORVDBMARKERS,
# TORVDBCOLUMNSFORM).
set(orv_runtime_bitmaps
  ${CMAKE_CURRENT_LIST_DIR}/ORVDBINDICATORS.png
  ${CMAKE_CURRENT_LIST_DIR}/ORVDBCHECKBOXES.png
  ${CMAKE_CURRENT_LIST_DIR}/ORVDBMARKERS.png
  ${CMAKE_CURRENT_LIST_DIR}/TORVDBCOLUMNSFORM.txt)
if(COMMAND orv_embed_resources)
  orv_embed_resources(TARGET VCLOrvDBGrid70 FILES ${orv_runtime_bitmaps})
  orv_embed_resources(TARGET VCLOrvDBGrid50 FILES ${orv_runtime_bitmaps})
else()
  message(WARNING "orv_embed_resources is not defined yet: the grid's bitmaps are not embedded")
endif()
