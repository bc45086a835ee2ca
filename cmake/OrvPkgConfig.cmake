# orvdbgrid.pc and orvdbgrid-postgres.pc, installed in the library folder's pkgconfig/ beside the CMake package.
# Their prefix is found from where the file lies (${pcfiledir}), so that an install with `cmake --install --prefix`
# to another place than the configured prefix still names its own folders.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ORV_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH orv_pc_up "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" orv_pc_up "${orv_pc_up}")
  set(ORV_PC_PREFIX "\${pcfiledir}/${orv_pc_up}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(ORV_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(ORV_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
# orvdbgrid-postgres.pc adds the PostgreSQL datasets, so that programs on SQLite alone never link libpq.
foreach(module orvdbgrid orvdbgrid-postgres)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${module}.pc.in ${CMAKE_BINARY_DIR}/${module}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/${module}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
