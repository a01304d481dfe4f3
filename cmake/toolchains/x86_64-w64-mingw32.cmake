# Cross build for 64-bit Windows with mingw-w64 (posix threads for std::thread and
# std::mutex), the C and C++ runtimes linked in so the programs run without extra DLLs.
# Use: cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(RILO_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${RILO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RILO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RILO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RILO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run through Wine (see the Windows step in scripts/test).
find_program(RILO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(RILO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RILO_WINE})
endif()
