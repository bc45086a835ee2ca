# The designer interface on its own: editors, the form designer, the registry and package loading, with a small
# test package built beside the tests and loaded by path.
orv_add_test_dir(test_host_designintf tests/host/designintf LIBS OrvHostDesignIntf)
if(TARGET test_host_designintf)
  add_library(orv_test_design_package MODULE ${CMAKE_CURRENT_LIST_DIR}/package/TestPackage.cpp)
  target_link_libraries(orv_test_design_package PRIVATE OrvHostDesignIntf)
  add_dependencies(test_host_designintf orv_test_design_package)
  target_compile_definitions(test_host_designintf PRIVATE
    TEST_PACKAGE_PATH="$<TARGET_FILE:orv_test_design_package>"
    NO_ENTRY_LIBRARY_PATH="$<TARGET_FILE:OrvHostClasses>")
endif()
