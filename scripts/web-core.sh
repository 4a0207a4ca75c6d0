# The cores in WebAssembly: configures and builds, with Debian's emscripten,
# the cores, their tests and the JavaScript module of the web edition
# (web/core), in a build tree of its own. Sourced by scripts/test and
# scripts/build-web:
#   calc_build_web_core <top> <dir> [cmake options...]
# The module is then <dir>/web/core/calculators.js with calculators.wasm
# beside it; `ctest --test-dir <dir>` runs the tests under node.
# shellcheck shell=bash

calc_build_web_core() {
    local top="$1" dir="$2"
    shift 2
    # -Os: the module is downloaded; the tests run the same code as the page.
    cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/emscripten.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DCALC_BUILD_WINDOWS=OFF "$@"
    cmake --build "$dir" -j "$(nproc)"
}
