# Cross-compiling for 32-bit Windows with Debian's MinGW-w64 (posix thread model), all static so
# that the programs need no DLL beside them. TAVRIN_MINGW_HOST=x86_64-w64-mingw32 gives the 64-bit
# build that scripts/build-windows.sh runs where 32-bit Wine cannot run.
if(NOT TAVRIN_MINGW_HOST)
  set(TAVRIN_MINGW_HOST i686-w64-mingw32)
endif()
string(REGEX REPLACE "-.*" "" TAVRIN_MINGW_ARCH "${TAVRIN_MINGW_HOST}")

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TAVRIN_MINGW_ARCH})

set(CMAKE_C_COMPILER ${TAVRIN_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVRIN_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVRIN_MINGW_HOST}-windres)
set(CMAKE_AR ${TAVRIN_MINGW_HOST}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TAVRIN_MINGW_HOST}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW sysroot and from TAVRIN_WINDOWS_PREFIXES (our own
# builds of GoogleTest, wxWidgets and the header-only libraries), never from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TAVRIN_MINGW_HOST} ${TAVRIN_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVRIN_MINGW_HOST TAVRIN_WINDOWS_PREFIXES)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Wine runs the test programs when CTest or gtest_discover_tests needs them.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
