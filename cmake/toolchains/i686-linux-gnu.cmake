# 32-bit x86 Linux with Debian's cross compiler (g++-i686-linux-gnu), the
# tests run under user-mode QEMU. GCC's default for this target is the x87
# unit with excess precision, which the fuse core's arithmetic must not depend
# on; no option here changes that, so the tests see the default code.
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake")
calc_debian_cross_linux(i686 i686-linux-gnu qemu-i386)
