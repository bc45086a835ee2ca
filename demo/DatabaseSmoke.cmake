# Runs of the demo on databases it cannot read, each reported for what it is:
#   cmake -DDEMO=<orvdbgrid-demo> -DHOLDLOCK=<orvdbgrid-holdlock> -DWORK=<scratch dir> -P DatabaseSmoke.cmake
# a directory, a file that is not SQLite, a damaged file and a locked one given with --db; the demo's own sample
# locked by another program (reported, and the file left as it was, not remade); and an empty --sql.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/SmokeRun.cmake)
smoke_begin(DatabaseSmoke.cmake ${WORK}/home DEMO HOLDLOCK WORK)
set(sample ${WORK}/home/.cache/orvdbgrid/sample.sqlite)

# Runs COMMAND...; fails unless it exits with 2 and its error output matches the regex.
function(expect_refusal regex)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "${regex}")
    message(FATAL_ERROR "${ARGN}: expected exit 2 and /${regex}/, got ${rc}:\n${out}${err}")
  endif()
  if(err MATCHES "customers table")
    message(FATAL_ERROR "${ARGN}: reported as a database without customers:\n${err}")
  endif()
endfunction()

# The sample, made once.
execute_process(COMMAND ${DEMO} --rows 40 --print RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${sample})
  message(FATAL_ERROR "the sample was not made (${rc}):\n${err}")
endif()

file(MAKE_DIRECTORY ${WORK}/folder.db)
expect_refusal("folder.db is a directory" ${DEMO} --db ${WORK}/folder.db --print)

file(WRITE ${WORK}/notes.db "These are notes, not a database.\n")
expect_refusal("notes.db is not a SQLite database" ${DEMO} --db ${WORK}/notes.db --print)

# Damaged: the pages after the first two are overwritten with random bytes.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy ${sample} ${WORK}/damaged.db)
execute_process(COMMAND dd if=/dev/urandom of=${WORK}/damaged.db bs=1024 seek=8 count=64 conv=notrunc
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
expect_refusal("damaged.db is damaged|damaged.db is not a SQLite database" ${DEMO} --db ${WORK}/damaged.db --print)

# Locked by another program: a copy given with --db, then the demo's own sample, which must stay as it was.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy ${sample} ${WORK}/locked.db)
expect_refusal("locked.db is locked by another program" ${HOLDLOCK} ${WORK}/locked.db ${DEMO} --db ${WORK}/locked.db --print)
file(SHA256 ${sample} before)
expect_refusal("the sample database .*sample.sqlite is locked by another program" ${HOLDLOCK} ${sample} ${DEMO} --print)
file(SHA256 ${sample} after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the locked sample was rewritten")
endif()

# An empty argument does not survive a CMake list: this one is run as written.
execute_process(COMMAND ${DEMO} --sql "" --print RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "--sql needs a SELECT statement")
  message(FATAL_ERROR "--sql \"\": expected exit 2 and a message, got ${rc}:\n${out}${err}")
endif()
expect_refusal("--sql needs a SELECT statement" ${DEMO} --sql "   " --print)
