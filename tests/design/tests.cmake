# The design-time tests load the package by path, as the designer host does.
orv_add_test_dir(test_design tests/design LIBS DCLOrvDBGrid70 OrvHostDesignIntf VCLOrvDBGrid70)
if(TARGET test_design)
  target_compile_definitions(test_design PRIVATE DCL_PACKAGE_PATH="$<TARGET_FILE:DCLOrvDBGrid70>")
endif()
