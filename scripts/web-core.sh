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
    # Release (-O3), as the other builds: with -Os the module is 6 KB smaller
    # gzipped, but Count takes five to ten times as long. The tests run the
    # same code as the page.
    cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/emscripten.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCALC_BUILD_WINDOWS=OFF "$@"
    cmake --build "$dir" -j "$(calc_jobs)"
}

# Prints, as Markdown table rows "| measure | value |", the module's size
# (raw and gzipped, the .wasm and the .js), the time of rectifier::Count alone
# in WebAssembly (web/core/bench/count_timing.cpp) and of one call of each
# kind through the module (web/core/bench/module_benchmark.mjs), under node:
# medians, nothing asserted.
#   calc_benchmark_web_core <top> <dir>     (<dir> built by calc_build_web_core)
calc_benchmark_web_core() {
    local top="$1" dir="$2" module="$2/web/core" file
    for file in calculators.wasm calculators.js; do
        printf '| %s, raw / gzipped (-9) | %s / %s bytes |\n' "$file" \
            "$(stat -c %s "$module/$file")" "$(gzip -9c "$module/$file" | wc -c)"
    done
    { /usr/bin/node --no-experimental-fetch "$module/web_count_timing.js"
      /usr/bin/node "$top/web/core/bench/module_benchmark.mjs" "$module/calculators.js"; } |
        awk '
            BEGIN {
                what["core_count_12V_1A"] = "The core alone in WebAssembly: rectifier::Count at 12 V, 1 A"
                what["core_count_every_pair"] = "The core alone in WebAssembly: rectifier::Count, every ladder pair in turn, per call"
                what["module_ready"] = "Module loaded and ready under node (import, compile, instantiate)"
                what["count_12V_1A"] = "rectifierCount at 12 V, 1 A, through the bindings"
                what["count_every_pair"] = "rectifierCount, every ladder pair in turn, per call"
                what["fuse_calculate_default"] = "fuseCalculate at the start-up selections"
                what["both_ladders"] = "Both rectifier ladders built and handed over"
            }
            { t = $2; unit = t >= 1000 ? sprintf("%.1f ms", t / 1000) : sprintf("%.1f µs", t)
              printf "| %s | %s |\n", what[$1], unit }'
}
