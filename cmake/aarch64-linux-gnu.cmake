# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build of the engine for 64-bit ARM Linux (aarch64: the Raspberry Pi 3,
# 4 and 5 under a 64-bit system, ARM servers and laptops) with Debian's
# cross compiler (package g++-aarch64-linux-gnu):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake && cmake --build build-arm64 --target vossik
#
# The code generated is for the base ARMv8-A set, which every 64-bit ARM
# processor runs. On an x86-64 machine the engine runs under qemu-user with the
# cross C library (scripts/arm64-test.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# GNU strip keeps the .comment section (the compilers' names), which Debian
# drops from its packages; llvm-strip, which strips the x86-64 package, drops
# it too, and is taken where installed.
find_program(CMAKE_STRIP NAMES llvm-strip aarch64-linux-gnu-strip)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs built here (GoogleTest's discovery runs them at build time,
# ctest later) run under qemu-user with the cross C library.
find_program(VOSSIK_QEMU_AARCH64 qemu-aarch64)
if(VOSSIK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VOSSIK_QEMU_AARCH64} -L ${CMAKE_FIND_ROOT_PATH})
endif()
