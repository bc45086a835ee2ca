# Runs of the demo with scripted input, each in a scratch home made afresh (so the sample is new every time):
#   cmake -DDEMO=<orvdbgrid-demo> -DWORK=<scratch dir> -DMODE=<parse|navigate|edit|refuse> -P KeysSmoke.cmake
# parse: bad scripts (points outside the window too) are refused with a message naming the step and exit code 2
#   before anything runs; a script with every kind of step is accepted (the run then stops at the missing
#   database, which is looked at only after).
# navigate: a plain navigation script renders its snapshot.
# edit: a text cell typed over in a copy of the sample reaches the file, and the original stays as it was.
# refuse: a standing the database's check refuses is reported at the end (and once, however often it is met), the
#   demo exits 1, the file keeps its data; a title click meanwhile changes neither the order nor its markers.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/SmokeRun.cmake)
smoke_begin(KeysSmoke.cmake ${WORK} DEMO WORK MODE)

if(MODE STREQUAL "parse")
  set(EXPECT_RC 2)
  set(missing ${WORK}/none.sqlite)
  foreach(case
      "Down Dwn End|unknown step 'Dwn'"
      "meta+a|unknown step 'meta+a'"
      "ctrl+|unknown step 'ctrl+'"
      "F13|unknown step 'F13'"
      "click 3|click needs a point X,Y, not '3'"
      "dblclick 4,y|dblclick needs a pixel Y"
      "drag 1,1|drag needs a value after it"
      "wheel up|wheel needs a number of notches"
      "ctrl+wait 5|wait takes no modifiers"
      "type 'open|unclosed quote"
      "type 'a	b'|type types no control characters (Enter, Tab and the like have names of their own), not U+0009"
      "ctrl+é|no key types 'é', so it takes no ctrl+ or alt+: ctrl+é"
      "click 5000,5000|click 5000,5000 is outside the 640x360 window"
      "drag 10,10 640,20|drag 640,20 is outside the 640x360 window")
    string(REPLACE "|" ";" pair "${case}")
    list(GET pair 0 keys)
    list(GET pair 1 message)
    run_demo(out --db ${missing} --keys "${keys}" --size 640x360)
    string(FIND "${demo_stderr}" "--keys: ${message}" at)
    if(at LESS 0)
      message(FATAL_ERROR "--keys \"${keys}\": expected \"${message}\" in:\n${demo_stderr}")
    endif()
    if(demo_stderr MATCHES "no such database")
      message(FATAL_ERROR "--keys \"${keys}\" was not refused before the run")
    endif()
  endforeach()
  run_demo(out --db ${missing} --keys "F1 F12 enter ESC Tab Backspace Delete Insert Home End PgUp PgDn Up Down Left
    Right Space plus minus Apps ctrl+a shift+Tab alt+Down ctrl+shift+End ctrl++ Z e 7 . ? é type \"New York\"
    click 1,2 ctrl+click 3,4 rclick 5,6 dblclick 7,8 drag 1,1 90,9 wheel -2 wheel 3 wait 10 close")
  expect("${demo_stderr}" "no such database" "a script of every kind of step")
elseif(MODE STREQUAL "navigate")
  run_demo(out --rows 300 --size 640x360 --keys "Down Down End" --snapshot ${WORK}/keys.png)
  expect("${out}" "300 records of .* rendered to .*keys.png" "navigation run")
  if(NOT EXISTS ${WORK}/keys.png)
    message(FATAL_ERROR "no snapshot written")
  endif()
elseif(MODE STREQUAL "edit")
  # The sample opens on a customer's city; Right goes to the street, F2 opens the editor, Home shift+End selects
  # the text, the typed words replace it, Enter writes it to the field, Down posts the record.
  run_demo(out --rows 40 --size 640x360 --snapshot ${WORK}/fresh.png)
  set(sample ${WORK}/.cache/orvdbgrid/sample.sqlite)
  file(COPY_FILE ${sample} ${WORK}/copy.sqlite)
  run_demo(out --db ${WORK}/copy.sqlite --size 640x360 --keys "Right F2 Home shift+End type 'Zed Street' Enter Down"
    --snapshot ${WORK}/edited.png)
  set(count "SELECT count(*) AS edited FROM customers WHERE street = 'Zed Street'")
  run_demo(out --db ${WORK}/copy.sqlite --sql "${count}" --print)
  expect("${out}" "^edited\n1\n$" "the edited copy")
  run_demo(out --db ${sample} --sql "${count}" --print)
  expect("${out}" "^edited\n0\n$" "the original")
elseif(MODE STREQUAL "refuse")
  run_demo(out --rows 40 --size 640x360 --snapshot ${WORK}/fresh.png)
  set(sample ${WORK}/.cache/orvdbgrid/sample.sqlite)
  # Four columns right of the city is the standing; X is none of its codes.
  set(EXPECT_RC 1)
  run_demo(out --db ${sample} --size 640x360 --keys "Right Right Right Right F2 Home shift+End type X Enter"
    --snapshot ${WORK}/refused.png)
  expect("${demo_stderr}" "the edited record was not saved: .*CHECK constraint failed" "the refused post")
  # Moving off the refused record again and again is one refusal, reported once before the end's.
  run_demo(out --db ${sample} --size 640x360
    --keys "Right Right Right Right F2 Home shift+End type X Enter Down Down Down" --snapshot ${WORK}/refused.png)
  expect("${demo_stderr}" "^orvdbgrid-demo: CHECK constraint failed[^\n]*\norvdbgrid-demo: the edited record was not saved: CHECK constraint failed[^\n]*\n$"
    "the refusal met three times")
  # A title click while the refused edit is pending sorts nothing: the markers and the status line keep the order
  # the rows have (Esc then drops the edit, so that the columns are saved at the end).
  set(EXPECT_RC 0)
  run_demo(out --db ${sample} --size 640x360
    --keys "Right Right Right Right F2 Home shift+End type X Enter click 60,20 Esc Esc"
    --snapshot ${WORK}/clicked.png --save-columns ${WORK}/clicked.cols)
  expect("${out}" "Status line: Record 5 of 40  \\|  sorted by city, balance descending\n" "the order after the click")
  file(STRINGS ${WORK}/clicked.cols markers REGEX "tm(Ascend|Descend)")
  list(LENGTH markers count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "the city and balance markers should stay, not: ${markers}")
  endif()
  set(EXPECT_RC 0)
  run_demo(out --db ${sample} --sql "SELECT count(*) AS odd FROM customers WHERE standing NOT IN ('A', 'P', 'B')"
    --print)
  expect("${out}" "^odd\n0\n$" "the file after the refusal")
  # Closing the window with the refused edit pending asks: Esc goes back to it, where the user puts a code the
  # check takes and closes again, which posts it; Tab Space is the second answer, which discards the edit.
  set(refused "Right Right Right Right F2 Home shift+End type X Enter")
  set(count_p "SELECT count(*) AS p FROM customers WHERE standing = 'P'")
  run_demo(out --db ${sample} --sql "${count_p}" --print)
  string(REGEX REPLACE "^p\n([0-9]+)\n$" "\\1" before "${out}")
  file(COPY_FILE ${sample} ${WORK}/back.sqlite)
  run_demo(out --db ${WORK}/back.sqlite --size 640x360 --keys "${refused} close Esc F2 Home shift+End type P Enter close"
    --snapshot ${WORK}/back.png)
  math(EXPR after "${before} + 1")
  run_demo(out --db ${WORK}/back.sqlite --sql "${count_p}" --print)
  expect("${out}" "^p\n${after}\n$" "the edit fixed after going back")
  file(COPY_FILE ${sample} ${WORK}/discard.sqlite)
  run_demo(out --db ${WORK}/discard.sqlite --size 640x360 --keys "${refused} close Tab Space" --snapshot ${WORK}/d.png)
  run_demo(out --db ${WORK}/discard.sqlite --sql "${count_p}" --print)
  expect("${out}" "^p\n${before}\n$" "the discarded edit")
else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
