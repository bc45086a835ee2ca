# Designer interfaces: registration, component and property editors, designer windows, packages, settings.
# An area with no sources is a mistake in the tree, not an empty library.
file(GLOB designintf_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/host/designintf/*.cpp)
if(NOT designintf_sources)
  message(FATAL_ERROR "host/designintf/ holds no sources")
endif()
orv_add_library(OrvHostDesignIntf SOURCES host/designintf/*.cpp LIBS OrvHostControls PRIVATE_LIBS ${CMAKE_DL_LIBS})
