# The base grid and its in-place editors. The version-5 profile leaves out the list-capable editor.
orv_add_library(OrvHostGrids SOURCES host/grids/*.cpp LIBS OrvHostControls)
orv_add_library(OrvHostGrids50 SOURCES host/grids/*.cpp LIBS OrvHostControls DEFINES ORV_HOST_V5=1)
