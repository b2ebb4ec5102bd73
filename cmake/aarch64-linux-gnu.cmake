# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the
# tests run under qemu-aarch64 (Debian's qemu-user) on the cross toolchain's
# library path. ARM64 libraries (gtest, mpfr, ...) come from Debian's arm64
# packages (dpkg --add-architecture arm64). The window program is not built
# here: configure with -DSIMPS_GUI=OFF.
#
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DSIMPS_GUI=OFF
#   cmake --build build/arm64 && (cd build/arm64 && ctest)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(SIMPS_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${SIMPS_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SIMPS_CROSS_TRIPLE}-g++)

# Debian's multiarch layout: headers in /usr/include (shared) and
# /usr/include/aarch64-linux-gnu, libraries in /usr/lib/aarch64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE ${SIMPS_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${SIMPS_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config must read the arm64 .pc files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${SIMPS_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Test programs (and gtest's test discovery) run under emulation. The loader
# and the C library must come from one package: the arm64 -dev packages pull in
# Debian's multiarch libc6:arm64 (under /lib/aarch64-linux-gnu, listed in the
# host's ld.so.cache), and the cross toolchain's loader with that C library
# hangs in pthread_create. So the emulator's root is / when the multiarch
# loader is there, else the cross toolchain's library path.
find_program(SIMPS_QEMU_AARCH64 qemu-aarch64 REQUIRED)
if(EXISTS /lib/ld-linux-aarch64.so.1)
  set(SIMPS_QEMU_ROOT /)
else()
  set(SIMPS_QEMU_ROOT /usr/${SIMPS_CROSS_TRIPLE})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${SIMPS_QEMU_AARCH64} -L ${SIMPS_QEMU_ROOT})
