# The designer's own faults, each on the smallest input that shows it: the help text names only what works, a
# package given twice is loaded once, "Hint=" empties a value, a form file asking for a 32000-pixel window opens
# at 8192 (and says so), a form keeps its own Visible whatever its window did, and the snapshot pictures every
# window of the designer, not the active one alone.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{HOME} ${WORK})
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
set(ENV{ORV_HEADLESS} 1)

function(design)
  execute_process(COMMAND ${DESIGN} --package ${PACKAGE} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  set(rc ${rc} PARENT_SCOPE)
  set(out ${out} PARENT_SCOPE)
  set(err ${err} PARENT_SCOPE)
endfunction()
function(text_of file var)
  execute_process(COMMAND ${STREAM} text ${file} OUTPUT_VARIABLE t RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${file} is no form file")
  endif()
  set(${var} "${t}" PARENT_SCOPE)
endfunction()

# Help: the designer's keys, none of the demo's grid text.
design(--help)
foreach(stale "Apps to the verbs" "5th record" "pixels of the grid")
  string(FIND "${out}" "${stale}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "--help still says '${stale}':\n${out}")
  endif()
endforeach()

# A form of our own: a grid with a hint.
file(WRITE ${WORK}/hint.txt "object Form1: TForm\n  Width = 400\n  Height = 300\n  object OrvDBGrid1: TOrvDBGrid\n    Left = 8\n    Top = 8\n    Width = 300\n    Height = 200\n    Hint = 'old'\n  end\nend\n")
execute_process(COMMAND ${STREAM} binary ${WORK}/hint.txt ${WORK}/hint.dfm)

# The same package twice: loaded once, the palette once.
design(--package ${PACKAGE} ${WORK}/hint.dfm --snapshot ${WORK}/twice.png)
string(FIND "${err}" "loaded already" at)
if(NOT rc EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "a package given twice (${rc}):\n${err}")
endif()

# Hint= empties the hint (it used to open the string editor and keep 'old').
design(${WORK}/hint.dfm --keys "on form click 100,100 F11 type Hint= Enter" --save ${WORK}/nohint.dfm)
text_of(${WORK}/nohint.dfm t)
string(FIND "${t}" "Hint" at)
if(NOT rc EQUAL 0 OR err OR NOT at EQUAL -1)
  message(FATAL_ERROR "Hint= left the hint (${rc}):\n${err}\n${t}")
endif()
# The form file never said Visible, and the designer showing its window is no reason to write it.
string(FIND "${t}" "Visible = True" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the form's window made it Visible:\n${t}")
endif()

# The whole desktop: palette, inspector and form side by side, so wider than the form and the inspector together.
design(${WORK}/hint.dfm --snapshot ${WORK}/desktop.png)
file(READ ${WORK}/desktop.png head LIMIT 24 HEX)
string(SUBSTRING "${head}" 32 8 width_hex)
math(EXPR width "0x${width_hex}")
if(NOT rc EQUAL 0 OR width LESS 740)
  message(FATAL_ERROR "the snapshot is ${width} pixels wide: one window only?\n${err}")
endif()

# A form file asking for 32000 x 32000 opens at 8192 a side and says so.
file(WRITE ${WORK}/huge.txt "object Form1: TForm\n  Width = 32000\n  Height = 32000\nend\n")
execute_process(COMMAND ${STREAM} binary ${WORK}/huge.txt ${WORK}/huge.dfm)
design(${WORK}/huge.dfm --save ${WORK}/huge2.dfm)
text_of(${WORK}/huge2.dfm t)
string(FIND "${t}" "Width = 8192" at)
string(FIND "${err}" "8192" said)
if(NOT rc EQUAL 0 OR at EQUAL -1 OR said EQUAL -1)
  message(FATAL_ERROR "a 32000-pixel form (${rc}):\n${err}\n${t}")
endif()

# Scripted mode reaches modal dialogs: the grid's About box (its first verb, under the inspector) and, on a columns
# dialog dropped from the palette and linked to the grid, Test Dialog, each pictured while it is open.
design(--keys "on inspector click 60,497 Enter snapshot ${WORK}/about.png Enter \
on palette click 300,102 on form click 500,360 F11 type DBGrid= alt+Down Enter \
on inspector click 60,521 Enter snapshot ${WORK}/testdialog.png Esc")
if(NOT rc EQUAL 0 OR err OR NOT EXISTS ${WORK}/about.png OR NOT EXISTS ${WORK}/testdialog.png)
  message(FATAL_ERROR "the dialogs were not reached (${rc}):\n${err}")
endif()
