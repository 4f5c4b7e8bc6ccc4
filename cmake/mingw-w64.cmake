# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, for std::thread). The libraries come from TOLVARO_WINDOWS_PREFIX,
# which tools/windows-deps.sh fills; programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOLVARO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOLVARO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLVARO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLVARO_MINGW_TRIPLE}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)
# The C++ runtime goes into each program; the main thread's stack is as
# large as on Linux.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,--stack,8388608")

if(NOT TOLVARO_WINDOWS_PREFIX AND DEFINED ENV{TOLVARO_WINDOWS_PREFIX})
  set(TOLVARO_WINDOWS_PREFIX "$ENV{TOLVARO_WINDOWS_PREFIX}")
endif()
# try_compile projects read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOLVARO_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TOLVARO_MINGW_TRIPLE})
if(TOLVARO_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${TOLVARO_WINDOWS_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${TOLVARO_WINDOWS_PREFIX}")
  # Only the cross-built libraries' .pc files, never the machine's own.
  set(ENV{PKG_CONFIG_LIBDIR} "${TOLVARO_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test discovery and the tests themselves run the programs under Wine.
# A launch that Wine drops before the program starts is tried again.
find_program(TOLVARO_WINE wine)
if(TOLVARO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
endif()
