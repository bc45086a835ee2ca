# A form made, edited and saved in the designer by scripted keys, then loaded by the run-time library: a new form
# with a grid on the sample database; Enter opens the grid's columns editor, Insert adds three columns, and the
# inspector (typed into from the columns list) binds, retitles and hides them. The saved form must come back with
# exactly those columns. A home of its own keeps the sample and the editor's settings out of the user's.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{HOME} ${WORK})
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
set(ENV{ORV_HEADLESS} 1)
set(keys "Enter Insert Insert Insert Home type FieldName=name Enter type Title.Caption=Customer Enter Esc Down \
type FieldName=balance Enter Esc Down type FieldName=notes Enter type Visible=False Enter Esc")
execute_process(COMMAND ${DESIGN} --package ${PACKAGE} --keys ${keys} --save ${WORK}/form.txt
                  --snapshot ${WORK}/design.png
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/form.txt OR NOT EXISTS ${WORK}/design.png)
  message(FATAL_ERROR "orvdesign failed (${rc}):\n${out}\n${err}")
endif()
if(err)
  message(FATAL_ERROR "orvdesign reported problems:\n${err}")
endif()
execute_process(COMMAND ${CHECK} ${WORK}/form.txt RESULT_VARIABLE rc OUTPUT_VARIABLE columns ERROR_VARIABLE err)
set(expected "OrvDBGrid1: DataSource1, 3 customized columns
  name | Customer | shown
  balance | balance | shown
  notes | notes | hidden
")
if(NOT rc EQUAL 0 OR NOT columns STREQUAL expected)
  file(READ ${WORK}/form.txt form)
  message(FATAL_ERROR "the saved form reads back as\n${columns}${err}\nnot\n${expected}\nform file:\n${form}")
endif()

# The binary form of the same file opens in the designer again and saves the same columns.
execute_process(COMMAND ${DESIGN} --package ${PACKAGE} ${WORK}/form.txt --save ${WORK}/form.bin --snapshot ${WORK}/again.png
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
execute_process(COMMAND ${CHECK} ${WORK}/form.bin RESULT_VARIABLE rc2 OUTPUT_VARIABLE again ERROR_VARIABLE err2)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT again STREQUAL expected)
  message(FATAL_ERROR "reopened and saved binary: ${rc} ${rc2}\n${out}${err}${again}${err2}")
endif()
