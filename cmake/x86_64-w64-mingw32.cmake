# Cross build for 64-bit Windows with Debian's g++-mingw-w64-x86-64-posix (the
# POSIX thread model, which std::thread needs). Every program is linked
# statically, so the one .exe runs on a Windows machine with nothing installed.
# The tests run under wine64 (Debian's wine64), in a wine prefix of their own
# under the build folder. The window program is not built here (Debian has no
# Qt for Windows): configure with -DSIMPS_GUI=OFF.
#
# The tests' libraries (GoogleTest, GMP, MPFR) are cross-built from Debian's
# sources by scripts/windows-deps.sh into build/windows-deps/prefix (another
# folder: -DSIMPS_WINDOWS_DEPS=DIR).
#
#   scripts/windows-deps.sh
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake -DSIMPS_GUI=OFF
#   cmake --build build/windows && (cd build/windows && ctest)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SIMPS_CROSS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SIMPS_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SIMPS_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SIMPS_CROSS_TRIPLE}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

if(NOT SIMPS_WINDOWS_DEPS)
  set(SIMPS_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix)
endif()
get_filename_component(SIMPS_WINDOWS_DEPS ${SIMPS_WINDOWS_DEPS} ABSOLUTE)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SIMPS_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${SIMPS_CROSS_TRIPLE} ${SIMPS_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the cross-built libraries' .pc files, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} ${SIMPS_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# wine64, headless and quiet, with a prefix of its own that every Windows
# build of this tree shares (build/wine-prefix, or -DSIMPS_WINE_PREFIX=DIR):
# making one takes some seconds and 700 MB. Its locale is fixed, so the
# programs see the decimal separator "." unless a test sets another in wine's
# registry.
if(NOT SIMPS_WINE_PREFIX)
  set(SIMPS_WINE_PREFIX ${CMAKE_CURRENT_LIST_DIR}/../build/wine-prefix)
endif()
get_filename_component(SIMPS_WINE_PREFIX ${SIMPS_WINE_PREFIX} ABSOLUTE)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SIMPS_WINE_PREFIX)
find_program(SIMPS_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${SIMPS_WINE_PREFIX} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" DISPLAY=
        LC_ALL=C ${SIMPS_WINE64})
