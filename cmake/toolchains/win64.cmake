# Windows x86-64 console program.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VALKORINE_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
