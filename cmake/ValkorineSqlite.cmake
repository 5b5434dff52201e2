# SQLite: the system library where the target has one; otherwise the
# amalgamation that scripts/setup.sh generates from Debian's source package.
if(TARGET valkorine_sqlite3)
  return()
endif()
set(VALKORINE_SQLITE_AMALGAMATION "" CACHE PATH "Folder holding sqlite3.c and sqlite3.h to compile in")
if(VALKORINE_SQLITE_AMALGAMATION)
  add_library(valkorine_sqlite3 STATIC "${VALKORINE_SQLITE_AMALGAMATION}/sqlite3.c")
  target_include_directories(valkorine_sqlite3 SYSTEM PUBLIC "${VALKORINE_SQLITE_AMALGAMATION}")
  target_compile_definitions(valkorine_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
  # The book reads a handful of rows per move; -O1 compiles the 250,000-line
  # amalgamation in a third of the time of -O3 at no cost that shows.
  target_compile_options(valkorine_sqlite3 PRIVATE -O1)
  find_package(Threads REQUIRED)
  target_link_libraries(valkorine_sqlite3 PUBLIC Threads::Threads)
else()
  find_package(SQLite3 REQUIRED)
  add_library(valkorine_sqlite3 INTERFACE)
  target_link_libraries(valkorine_sqlite3 INTERFACE SQLite::SQLite3)
endif()
