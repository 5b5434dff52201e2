# Windows i386 console program, over our own POSIX layer (src/core/posix_win32).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VALKORINE_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
