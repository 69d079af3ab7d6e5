# Cross build for 64-bit ARM with Debian's own tools: the aarch64-linux-gnu
# compilers of crossbuild-essential-arm64 and the multiarch arm64 packages of
# Qt 5, libusb, libcups and libjpeg (scripts/deps installs them).
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake
#
# Programs built here run on an x86-64 host under qemu-aarch64 (qemu-user);
# the multiarch loader and libraries are found on the host, so no sysroot is
# needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Host tools (moc, uic, rcc, pkg-config) come from the build machine; libraries
# and headers only from the arm64 side.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian ships no aarch64-linux-gnu-pkg-config wrapper: point the plain one
# at the arm64 .pc files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

find_program(QNZEL_QEMU_AARCH64 qemu-aarch64)
if(QNZEL_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QNZEL_QEMU_AARCH64})
endif()
