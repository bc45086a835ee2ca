# Runs of the demo that check what its status line says, whose layout a database gets and what a column file keeps:
#   cmake -DDEMO=<orvdbgrid-demo> -DMAKEUSERDB=<orvdbgrid-makeuserdb> -DWORK=<scratch dir> -P StatusSmoke.cmake
# the sample's status line (record n of N once the idle count is done, and its order), a title click that sorts by
# another column (the query reopened, the status line and the saved column file following it), and a user's own
# database with a customers table shown with its own columns.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/SmokeRun.cmake)
smoke_begin(StatusSmoke.cmake ${WORK} DEMO MAKEUSERDB WORK)

# 3,000 rows: more than open lists, so the count is finished by the idle slices.
run_demo(out --rows 3000 --size 640x360 --snapshot ${WORK}/sample.png)
expect("${out}" "Status line: Record 5 of 3,000  \\|  sorted by city, balance descending\n" "the sample's status")

# A click on the Name title (both title rows): sorted by name alone, the record the user was on (the fifth by
# city) still current at its place in the new order.
run_demo(out --size 640x360 --keys "click 60,20" --snapshot ${WORK}/sorted.png --save-columns ${WORK}/sorted.cols)
expect("${out}" "Status line: Record 1,364 of 3,000  \\|  sorted by name\n" "the status after a title click")
file(STRINGS ${WORK}/sorted.cols markers REGEX "tm(Ascend|Descend)")
list(LENGTH markers count)
if(NOT count EQUAL 1 OR NOT markers MATCHES "tmAscend")
  message(FATAL_ERROR "the saved columns should hold the one marker of the name column, not: ${markers}")
endif()
set(first "SELECT name FROM customers ORDER BY name LIMIT 1")
run_demo(expected --sql "${first}" --print)
string(REGEX REPLACE "^name\n" "" expected "${expected}")
string(STRIP "${expected}" expected)
run_demo(out --size 640x360 --keys "click 60,20" --print)
string(REGEX MATCH "^id[^\n]*\n[0-9]+\t${expected}\t" at "${out}")
if(NOT at)
  message(FATAL_ERROR "after the click the records should start with ${expected}:\n${out}")
endif()

# A user's database that has a customers table: its own columns, none of the sample's.
execute_process(COMMAND ${MAKEUSERDB} ${WORK}/user.db RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the user database was not made")
endif()
execute_process(COMMAND ${DEMO} --db ${WORK}/user.db --print RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "id\tfullname\tzone\n1\tAnn Lee\tNorth\n2\tBo Kim\tSouth\n")
  message(FATAL_ERROR "the user's customers table should show as it is (${rc}):\n${out}${err}")
endif()
expect("${err}" "not the demo's sample" "the note on the user's database")
run_demo(out --db ${WORK}/user.db --size 640x360 --snapshot ${WORK}/user.png)
expect("${out}" "Status line: Record 1 of 2  \\|  unsorted\n" "the user's table status")
