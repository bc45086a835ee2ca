# A form built from nothing in the designer by scripted clicks and keys, headless: a connection, a SQLite table,
# a data source and a grid dropped from the palette; the table's connection and table name, the data source's
# dataset and the grid's data source chosen from the inspector's drop-down value lists; the grid's Options through
# the set editor's element rows; a double click on the grid opens its columns editor, where a column is added, Add
# All Fields answered Yes, two columns deleted, one dragged further down and a caption typed into the string
# editor; Ctrl+S saves through the file dialog. The file opens again and its text holds all of it.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{HOME} ${WORK})
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
set(ENV{ORV_HEADLESS} 1)
# The demo's sample database, made by the designer's sample form on first use.
execute_process(COMMAND ${DESIGN} --package ${PACKAGE} --snapshot ${WORK}/sample.png OUTPUT_QUIET ERROR_QUIET)
set(db ${WORK}/.cache/orvdbgrid/sample.sqlite)
# Palette buttons (client points of the palette): Data Access row, then Data Controls.
set(database 150,42)
set(table 255,42)
set(source 465,42)
set(grid 160,102)
set(keys "on palette click ${database} on form click 20,360 F11 type FileName=${db} Enter Esc \
on palette click ${table} on form click 90,360 F11 type Database= alt+Down Enter type TableName= alt+Down Down Enter Esc \
on palette click ${source} on form click 160,360 F11 type DataSet= alt+Down Enter Esc \
on palette click ${grid} on form click 10,10 F11 type DataSource= alt+Down Enter Esc")
# The set editor, then the columns editor: items are 17 pixels apart from y = 43 (after Add All: id, name,
# city_id, street, balance, orders...); the third is deleted twice, the first dragged below the third, the second
# retitled.
set(keys "${keys} on form click 100,60 F11 type Options.dgRowSelect=True Enter Esc \
on form dblclick 100,60 on active Insert click 69,13 Enter \
on 'Editing OrvDBGrid1.Columns' click 40,77 Delete click 40,77 Delete drag 40,43 40,94 \
click 40,60 F11 type Title.Caption= ctrl+Enter ctrl+a type Customer ctrl+Enter")
set(keys "${keys} F11 Esc ctrl+s type ${WORK}/form.dfm Enter")
execute_process(COMMAND ${DESIGN} --package ${PACKAGE} --new --keys ${keys} --snapshot ${WORK}/workflow.png
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/form.dfm OR err)
  message(FATAL_ERROR "orvdesign failed (${rc}):\n${out}\n${err}")
endif()
# Reopened, it saves the same form again.
execute_process(COMMAND ${DESIGN} --package ${PACKAGE} ${WORK}/form.dfm --save ${WORK}/again.dfm
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
execute_process(COMMAND ${STREAM} text ${WORK}/again.dfm RESULT_VARIABLE rc2 OUTPUT_VARIABLE text ERROR_VARIABLE err2)
if(NOT rc EQUAL 0 OR err OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "reopening failed (${rc} ${rc2}):\n${out}\n${err}\n${err2}")
endif()
set(expected "object SQLiteDatabase1: TSQLiteDatabase" "object SQLiteTable1: TSQLiteTable"
    "Database = SQLiteDatabase1" "TableName = 'customers'" "object DataSource1: TDataSource"
    "DataSet = SQLiteTable1" "object OrvDBGrid1: TOrvDBGrid" "DataSource = DataSource1" "dgRowSelect"
    # the columns in their new order, the retitled one with its caption
    "FieldName = 'name'" "FieldName = 'balance'" "Title.Caption = 'Customer'" "FieldName = 'orders'"
    "FieldName = 'id'" "FieldName = 'since'" "FieldName = 'notes'")
set(from 0)
foreach(line IN LISTS expected)
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the saved form lacks '${line}':\n${text}")
  endif()
  # Columns in order: each after the one before.
  if(line MATCHES "^(FieldName|Title)")
    if(at LESS from)
      message(FATAL_ERROR "'${line}' is out of order:\n${text}")
    endif()
    set(from ${at})
  endif()
endforeach()
foreach(deleted "FieldName = 'city_id'" "FieldName = 'street'")
  string(FIND "${text}" "${deleted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "a deleted column is still in the form:\n${text}")
  endif()
endforeach()
