# Helpers that keep every library and test target defined the same way.
#
# orv_add_library(NAME SOURCE_GLOBS... LIBS libs...): a shared library from the sources matched by the globs
# (relative to the project root), installed and exported. Headers install under include/orvdbgrid/ with their
# folder structure, so that "#include <host/Classes.h>" works for applications as it does inside the project.
function(orv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS;DEFINES" ${ARGN})
  set(srcs)
  foreach(g IN LISTS ARG_SOURCES)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${g})
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    # An area whose sources are not written yet still gives a valid (empty) target.
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/orvdbgrid>)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(ARG_DEFINES)
    target_compile_definitions(${name} PUBLIC ${ARG_DEFINES})
  endif()
  install(TARGETS ${name} EXPORT OrvDBGridTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# orv_install_headers(DIR): installs the headers of a project folder.
function(orv_install_headers dir)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvdbgrid
    FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE)
endfunction()

# orv_add_test_dir(NAME DIR LIBS libs... [PREFIX text]): one GoogleTest executable from DIR/*.cpp, each test a
# CTest case named PREFIX followed by the test's own name (a program that runs the same sources against another
# library names its cases apart).
function(orv_add_test_dir name dir)
  cmake_parse_arguments(ARG "" "PREFIX" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} orv_testsupport GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE ORV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Tests are listed when CTest runs, not at build time, so a sanitizer report can never break the build.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_PREFIX "${ARG_PREFIX}"
    PROPERTIES ENVIRONMENT "ORV_HEADLESS=1")
endfunction()
