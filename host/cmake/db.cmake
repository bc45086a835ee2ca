# Datasets, fields, data sources, data links; the in-memory dataset and the SQLite datasets.
find_package(SQLite3 REQUIRED)
orv_add_library(OrvHostDB SOURCES host/db/*.cpp host/backends/sqlite/*.cpp
  LIBS OrvHostClasses PRIVATE_LIBS SQLite::SQLite3)
# The PostgreSQL datasets: a library of their own, so that applications using SQLite only never link libpq.
pkg_check_modules(LIBPQ QUIET IMPORTED_TARGET GLOBAL libpq)
if(NOT LIBPQ_FOUND)
  message(FATAL_ERROR "libpq was not found through pkg-config. The PostgreSQL datasets (OrvHostPostgres) need "
    "its headers and pkg-config file: install the Debian package libpq-dev (scripts/setup.sh installs it).")
endif()
orv_add_library(OrvHostPostgres SOURCES host/backends/postgres/*.cpp
  LIBS OrvHostDB PRIVATE_LIBS PkgConfig::LIBPQ)
