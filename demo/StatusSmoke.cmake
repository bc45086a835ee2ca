# Runs of the demo that check what its status line says, whose layout a database gets and what a column file keeps:
#   cmake -DDEMO=<orvdbgrid-demo> -DMAKEUSERDB=<orvdbgrid-makeuserdb> -DORVSTREAM=<orvstream> -DWORK=<scratch dir>
#         -P StatusSmoke.cmake
# the sample's status line (record n of N once the idle count is done, and its order), a title click that sorts by
# another column (the query reopened, the status line and the saved column file following it), and a user's own
# database with a customers table shown with its own columns; the totals row of a large sample, whose sums widen
# their columns rather than being cut.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/SmokeRun.cmake)
smoke_begin(StatusSmoke.cmake ${WORK} DEMO MAKEUSERDB ORVSTREAM WORK)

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
# Loaded again, the file sorts the rows by its order (over the sample query's own), and saved unchanged it comes
# back byte for byte, with the frozen column and the two-line rows beside it.
file(READ ${WORK}/sorted.cols.grid settings)
if(NOT settings STREQUAL "FixedCols=1\nLinesCount=2\n")
  message(FATAL_ERROR "the grid settings beside the column file: ${settings}")
endif()
file(WRITE ${WORK}/sorted.cols.grid "FixedCols=2\nLinesCount=3\n")
run_demo(out --size 640x360 --columns ${WORK}/sorted.cols --snapshot ${WORK}/loaded.png --save-columns ${WORK}/again.cols)
expect("${out}" "Status line: Record 1,364 of 3,000  \\|  sorted by name\n" "the status with the file's order")
file(SHA256 ${WORK}/sorted.cols was)
file(SHA256 ${WORK}/again.cols is)
file(READ ${WORK}/again.cols.grid settings)
if(NOT was STREQUAL is OR NOT settings STREQUAL "FixedCols=2\nLinesCount=3\n")
  message(FATAL_ERROR "the column file and its grid settings should come back as loaded: ${settings}")
endif()
file(WRITE ${WORK}/bad.cols.grid "Frozen=2\n")
file(COPY_FILE ${WORK}/sorted.cols ${WORK}/bad.cols)
set(EXPECT_RC 1)
run_demo(out --size 640x360 --columns ${WORK}/bad.cols --snapshot ${WORK}/bad.png)
expect("${demo_stderr}" "bad.cols.grid line 1: \"Frozen=2\" is no grid setting" "a bad settings line")
set(EXPECT_RC 0)
set(first "SELECT name FROM customers ORDER BY name LIMIT 1")
run_demo(expected --sql "${first}" --print)
string(REGEX REPLACE "^name\n" "" expected "${expected}")
string(STRIP "${expected}" expected)
run_demo(out --size 640x360 --keys "click 60,20" --print)
string(REGEX MATCH "^name\t[^\n]*\n${expected}\t" at "${out}")
if(NOT at)
  message(FATAL_ERROR "after the click the records should start with ${expected}:\n${out}")
endif()

# --print writes what the cells show: the standing's text (not its code), a memo's text (not "(MEMO)"), its line
# break escaped so that every record is one line of the header's columns.
run_demo(out --rows 3000 --print)
string(REGEX MATCH "^[^\n]*" header "${out}")
expect("${header}" "^name\tcity\tstreet\tbalance\torders\tstanding\t" "the printed columns")
expect("${out}" "\tActive\t" "a standing printed as its text")
expect("${out}" "Pays by invoice[.]\\\\nSend reminders" "a memo printed with its line break escaped")
if(out MATCHES "\\(MEMO\\)")
  message(FATAL_ERROR "a memo should print its text, not (MEMO)")
endif()
string(REGEX REPLACE "[^\t\n]" "" tabs "${out}")
string(REGEX MATCHALL "[^\n]+" lines "${tabs}")
list(REMOVE_DUPLICATES lines)
list(LENGTH lines shapes)
if(NOT shapes EQUAL 1)
  message(FATAL_ERROR "every printed line should have the header's tabs")
endif()
run_demo(out --sql "SELECT 'a' || char(9) || 'b' AS v, 'x' || char(13, 10) || 'y\\z' AS w" --print)
if(NOT out STREQUAL "v\tw\na\\tb\tx\\r\\ny\\\\z\n")
  message(FATAL_ERROR "tabs, line breaks and backslashes in a value should be escaped:\n${out}")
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
# One whose customers table has no id column at all is shown the same way.
execute_process(COMMAND ${MAKEUSERDB} ${WORK}/user-noid.db noid RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the user database without id was not made")
endif()
execute_process(COMMAND ${DEMO} --db ${WORK}/user-noid.db --print RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "code\tfullname\nC1\tAnn Lee\nC2\tBo Kim\n")
  message(FATAL_ERROR "a customers table without id should show as it is (${rc}):\n${out}${err}")
endif()

# 100,000 rows: the orders add up to eight digits, more than the Orders column's 56 pixels hold; the column widens.
run_demo(out --rows 100000 --size 640x360 --snapshot ${WORK}/big.png --save-columns ${WORK}/big.cols)
execute_process(COMMAND ${ORVSTREAM} text ${WORK}/big.cols RESULT_VARIABLE rc OUTPUT_VARIABLE cols)
string(FIND "${cols}" "FieldName = 'orders'" at)
string(SUBSTRING "${cols}" ${at} 200 orders)
string(REGEX MATCH "Width = ([0-9]+)" width "${orders}")
if(NOT rc EQUAL 0 OR at LESS 0 OR NOT width OR CMAKE_MATCH_1 LESS 60)
  message(FATAL_ERROR "the Orders column should have widened to its total:\n${cols}")
endif()
