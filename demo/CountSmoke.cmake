# Runs of the demo over results whose count would take too long or never end:
#   cmake -DDEMO=<orvdbgrid-demo> -DWORK=<scratch dir> -P CountSmoke.cmake
# an endless recursive query ends its snapshot and its printout (the count stopped at its budget shows as "more
# than N", the printout is cut there and says so on stderr); F7 asks for the exact count of a long one; a bad
# budget is refused.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/SmokeRun.cmake)
smoke_begin(CountSmoke.cmake ${WORK} DEMO WORK)

set(endless "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r")
run_demo(out --rows 300 --size 640x360 --count-budget 0.3 --sql "${endless}" --snapshot ${WORK}/endless.png)
expect("${out}" "Snapshot: more than [0-9]+ records of " "the endless query's snapshot")
expect("${out}" "Status line: Record 1 of more than [0-9,]+, the count stopped \\(F7 counts all\\)  \\|  unsorted\n"
  "the endless query's status")

run_demo(out --count-budget 0.3 --sql "${endless}" --print)
expect("${demo_stderr}" "the output was cut after [0-9]+ records: the count had not finished" "the cut printout")
string(REGEX MATCH "cut after ([0-9]+) records" cut "${demo_stderr}")
set(counted ${CMAKE_MATCH_1})
string(REGEX MATCHALL "\n" lines "${out}")
list(LENGTH lines printed)
math(EXPR want "${counted} + 1")
if(NOT printed EQUAL want)
  message(FATAL_ERROR "the cut printout should hold the ${counted} records counted and its header, not ${printed} lines")
endif()

# A million rows counted within a millisecond's budget stop at "more than N"; F7 counts them all.
set(long "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 1000000) SELECT n FROM r")
run_demo(out --count-budget 0.001 --size 640x360 --sql "${long}" --snapshot ${WORK}/long.png)
expect("${out}" "Snapshot: more than [0-9]+ records of " "the long query stopped")
run_demo(out --count-budget 0.001 --size 640x360 --sql "${long}" --keys "F7" --snapshot ${WORK}/counted.png)
expect("${out}" "Snapshot: 1000000 records of .*\nStatus line: Record 1 of 1,000,000  \\|  unsorted\n"
  "the long query counted after F7")

set(EXPECT_RC 2)
run_demo(out --count-budget soon)
expect("${demo_stderr}" "bad count budget: soon" "a bad budget")
