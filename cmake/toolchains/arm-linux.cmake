# ARM EABI (armel) Linux, one statically linked executable, run under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Everything is built by this one compiler, so the note that GCC 7.1 changed how
# some arguments are passed concerns no interface of ours.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
# ARMv5 has no 64-bit atomic instructions: libatomic supplies them.
set(CMAKE_C_STANDARD_LIBRARIES "-latomic" CACHE STRING "")
set(CMAKE_CXX_STANDARD_LIBRARIES "-latomic" CACHE STRING "")

# binfmt is not there to start ARM programs, so ctest calls the emulator itself.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
