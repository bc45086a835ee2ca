# Datasets, fields, data sources, data links; the in-memory dataset and the SQLite datasets.
find_package(SQLite3 REQUIRED)
orv_add_library(OrvHostDB SOURCES host/db/*.cpp host/backends/sqlite/*.cpp
  LIBS OrvHostClasses PRIVATE_LIBS SQLite::SQLite3)
