# Data-aware controls: the lookup list a cell editor drops down.
orv_add_library(OrvHostDBCtrls SOURCES host/dbctrls/*.cpp LIBS OrvHostControls OrvHostDB)
