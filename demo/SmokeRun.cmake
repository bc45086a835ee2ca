# What the demo's smoke scripts share: their set-up, running the demo and matching what it said.

# Refuses a run that lacks one of the -D values named after Home, then makes WORK afresh with Home inside it (or
# equal to it) and runs the demo headless with that home, so that every run starts from a new sample.
macro(smoke_begin script home)
  foreach(var ${ARGN})
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "${script} needs -D${var}=...")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${home})
  set(ENV{HOME} ${home})
  set(ENV{ORV_HEADLESS} 1)
endmacro()

# Runs the demo with the given arguments; fails unless it exits with the code in EXPECT_RC (0 when unset). Its
# standard output goes to out_var, its standard error to demo_stderr.
function(run_demo out_var)
  if(NOT DEFINED EXPECT_RC)
    set(EXPECT_RC 0)
  endif()
  execute_process(COMMAND ${DEMO} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL EXPECT_RC)
    message(FATAL_ERROR "orvdbgrid-demo ${ARGN} exited with ${rc}, not ${EXPECT_RC}:\n${out}${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
  set(demo_stderr "${err}" PARENT_SCOPE)
endfunction()

function(expect text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what}: expected /${regex}/ in:\n${text}")
  endif()
endfunction()
