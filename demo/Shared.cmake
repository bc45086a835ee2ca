# What the demo shares with the designer: the key-script player (--keys) and the sample database. A library of its
# own, made whether or not the demo is built, so that no other program compiles the demo's sources.
set(orv_demo_browser ${PROJECT_SOURCE_DIR}/demo/browser)
add_library(orv_demo_shared STATIC ${orv_demo_browser}/KeyScript.cpp ${orv_demo_browser}/SampleDatabase.cpp)
target_include_directories(orv_demo_shared PUBLIC ${orv_demo_browser})
target_link_libraries(orv_demo_shared PUBLIC OrvHostControls OrvHostGraphics OrvHostDB)
