# Run by the install_and_embed test (see CMakeLists.txt here). Every step stops the test with its output when it
# fails.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(prefix ${WORK}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# The sanitized tree's libraries need the sanitizer runtime in the programs that load them.
set(flags "")
if(SANITIZE)
  set(flags "-fsanitize=address,undefined")
endif()

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# find_package: the embedding example, as its README section builds it.
run("configuring examples/embed" ${CMAKE_COMMAND} -S ${EXAMPLE} -B ${WORK}/embed -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_CXX_FLAGS=${flags} -DCMAKE_EXE_LINKER_FLAGS=${flags})
run("building examples/embed" ${CMAKE_COMMAND} --build ${WORK}/embed)
run("running embed-grid" ${CMAKE_COMMAND} -E env ORV_HEADLESS=1
  ${WORK}/embed/embed-grid ${WORK}/books.sqlite ${WORK}/embed.png)
message(STATUS "embed-grid: ${run_output}")
if(NOT run_output MATCHES "3 books by year DESC saved to")
  message(FATAL_ERROR "embed-grid did not sort and save as expected:\n${run_output}")
endif()
file(READ ${WORK}/embed.png signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "embed-grid wrote no PNG (${signature})")
endif()
# A second run finds the books it made and adds none.
run("running embed-grid again" ${CMAKE_COMMAND} -E env ORV_HEADLESS=1
  ${WORK}/embed/embed-grid ${WORK}/books.sqlite ${WORK}/embed.png)
if(NOT run_output MATCHES "^3 books")
  message(FATAL_ERROR "embed-grid's second run:\n${run_output}")
endif()

# pkg-config: the installed orvdbgrid.pc, found through PKG_CONFIG_PATH alone.
file(GLOB_RECURSE pc_files ${prefix}/*/orvdbgrid.pc)
if(NOT pc_files)
  message(FATAL_ERROR "orvdbgrid.pc was not installed under ${prefix}")
endif()
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
run("pkg-config --cflags --libs orvdbgrid" ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir}
  ${PKG_CONFIG} --cflags --libs orvdbgrid)
string(STRIP "${run_output}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
run("pkg-config --variable=libdir orvdbgrid" ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir}
  ${PKG_CONFIG} --variable=libdir orvdbgrid)
string(STRIP "${run_output}" libdir)
if(NOT IS_DIRECTORY ${libdir})
  message(FATAL_ERROR "pkg-config's libdir ${libdir} is not a folder of the install")
endif()
run("compiling with pkg-config's flags" ${CXX} -std=c++20 ${flags} ${PROBE} ${pc_flags} -o ${WORK}/probe)
run("running the pkg-config program" ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK}/probe)
message(STATUS "${run_output}")

# orvdbgrid-postgres: the PostgreSQL datasets through their own module.
run("pkg-config --cflags --libs orvdbgrid-postgres" ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir}
  ${PKG_CONFIG} --cflags --libs orvdbgrid-postgres)
string(STRIP "${run_output}" pg_flags)
separate_arguments(pg_flags UNIX_COMMAND "${pg_flags}")
run("compiling with orvdbgrid-postgres's flags" ${CXX} -std=c++20 ${flags} ${PG_PROBE} ${pg_flags} -o ${WORK}/pg-probe)
run("running the orvdbgrid-postgres program" ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK}/pg-probe)
message(STATUS "${run_output}")

# The installed programs start from the prefix alone: no library path, a home of their own, headless.
set(home ${WORK}/home)
file(MAKE_DIRECTORY ${home})
set(bin ${prefix}/bin)
run("installed orvdbgrid-demo" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH HOME=${home} ORV_HEADLESS=1
  ${bin}/orvdbgrid-demo --rows 50 --size 320x200 --snapshot ${WORK}/demo.png)
if(NOT run_output MATCHES "50 records of .* rendered to ")
  message(FATAL_ERROR "the installed demo did not render its sample:\n${run_output}")
endif()
run("installed orvstream" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
  ${bin}/orvstream binary ${FORM_TEXT} ${WORK}/form.bin)
run("installed orvstream text" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${bin}/orvstream text ${WORK}/form.bin)
if(NOT run_output MATCHES "object TColumnsWrapper")
  message(FATAL_ERROR "the installed orvstream did not print the form:\n${run_output}")
endif()
run("installed orvdesign" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH HOME=${home} ORV_HEADLESS=1
  ${bin}/orvdesign --db ${WORK}/books.sqlite --snapshot ${WORK}/design.png)
file(READ ${WORK}/design.png signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the installed orvdesign wrote no PNG (${signature}):\n${run_output}")
endif()
message(STATUS "installed programs: demo, orvstream and orvdesign ran from ${bin}")
