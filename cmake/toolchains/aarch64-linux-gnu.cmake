# 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu), the
# tests run under user-mode QEMU. The target has fused multiply-add; the
# project's -ffp-contract=off keeps the compiler from contracting with it.
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake")
calc_debian_cross_linux(aarch64 aarch64-linux-gnu qemu-aarch64)
