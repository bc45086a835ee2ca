# Builds the API reference (doxygen CONFIG) and fails, naming them, when a public class or struct has no brief.
# Run by the `docs` target and by the api_reference test.
execute_process(COMMAND ${DOXYGEN} ${CONFIG} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "doxygen failed (${rc}):\n${out}\n${err}")
endif()
file(STRINGS ${LOG} undocumented REGEX "warning: Compound .* is not documented")
if(undocumented)
  list(JOIN undocumented "\n" lines)
  message(FATAL_ERROR "public classes without a one-line brief:\n${lines}")
endif()
message(STATUS "API reference: every public class has its brief; see ${OUT}/html/index.html")
