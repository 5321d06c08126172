# Cross-building for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix thread model is the one with std::thread; the win32 one has none.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GEARSPAN_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER ${GEARSPAN_MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${GEARSPAN_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${GEARSPAN_MINGW_PREFIX}-windres REQUIRED)

# Libraries and headers come from the MinGW sysroot only, programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${GEARSPAN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run through Wine (ctest, try_run).
find_program(GEARSPAN_WINE wine64)
if(NOT GEARSPAN_WINE)
  find_program(GEARSPAN_WINE wine)
endif()
if(GEARSPAN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GEARSPAN_WINE})
endif()
