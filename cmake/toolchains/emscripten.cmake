# WebAssembly with Debian's emscripten (package emscripten: 3.1.6 on Debian
# 12, 3.1.69 on 13), the tests run under node. Built on emscripten's own
# toolchain file, with:
# - web/core/compat/libcxx.h force-included into every C++ file: the C++20
#   library pieces its libc++ (13 on Debian 12, 18 on 13) lacks, for this
#   build alone;
# - WebAssembly exceptions, without which emscripten compiles every catch
#   away and a text that does not parse could never be reported;
# - memory that grows, for the tests' tables;
# - node as the emulator, so that ctest runs the tests as on the host.
#
# Debian ships emscripten's system libraries prebuilt, in a frozen cache
# under /usr/share/emscripten (read only, never written), so any user builds
# without building or writing a cache of its own.
#
# Debian's emscripten runs its JavaScript tools under node and finds their
# modules (acorn) where Debian installs them; a node that is not Debian's
# looks for them only when told by NODE_PATH, which the link step is given.
# Node 18 and later have fetch(), with which emscripten's output would try to
# fetch its .wasm file instead of reading it; --no-experimental-fetch makes it
# read the file (browsers are not affected).
set(CALC_EMSCRIPTEN_ROOT "/usr/share/emscripten" CACHE PATH "Emscripten's installation")
include("${CALC_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

set(CALC_NODE "/usr/bin/node" CACHE FILEPATH "Node, to run the tests and the JavaScript tools")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CALC_NODE}" --no-experimental-fetch)
set(CMAKE_CXX_LINKER_LAUNCHER env "NODE_PATH=/usr/share/nodejs")
set(CMAKE_C_LINKER_LAUNCHER env "NODE_PATH=/usr/share/nodejs")

get_filename_component(calc_compat_header "${CMAKE_CURRENT_LIST_DIR}/../../web/core/compat/libcxx.h" ABSOLUTE)
set(CMAKE_CXX_FLAGS_INIT "-include \"${calc_compat_header}\" -fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1")

# GoogleTest, built from its sources, without threads: a WebAssembly build
# with threads would need shared memory, which no test here wants.
set(gtest_disable_pthreads ON CACHE BOOL "GoogleTest without threads")
