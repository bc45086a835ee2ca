# Persistence, components, collections, lists, streams, property tables, component writer and reader.
orv_add_library(OrvHostClasses SOURCES host/classes/*.cpp)
