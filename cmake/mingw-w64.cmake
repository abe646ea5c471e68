# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the posix thread model, for std::thread) and runs
# built programs (generators, tests) under Wine. Everything links statically: the programs need no MinGW DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSERA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSERA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSERA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSERA_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TESSERA_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TESSERA_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TESSERA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")


find_program(TESSERA_WINE NAMES wine wine64)
if(TESSERA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSERA_WINE})
endif()

# The cross-built dependencies (scripts/windows builds them) are searched like the toolchain's own.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSERA_WINDOWS_DEPS)
if(TESSERA_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TESSERA_WINDOWS_DEPS})
endif()
