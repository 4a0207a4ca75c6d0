// rectifier::Count alone inside WebAssembly, without the bindings: the same
// cases as evidence/bench/count_benchmark.cpp (which needs Google Benchmark,
// not built for emscripten). Medians of rounds, one line "name microseconds"
// each; run under node by calc_benchmark_web_core (scripts/web-core.sh).
#include "rectifier/calculation.h"
#include "rectifier/diode_catalogue.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

volatile std::size_t sink;  // keeps each result from being optimised away

template <class Work>
double PerCallMicroseconds(Work work, int count, int rounds = 7) {
    for (int i = 0; i < count; ++i) work(i);  // warm up
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) work(i);
        const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        times.push_back(elapsed.count() / count);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    const auto& catalogue = rectifier::BuiltInCatalogue();
    const auto voltages = rectifier::VoltageLadder(",");
    const auto currents = rectifier::CurrentLadder(",");
    const int pairs = static_cast<int>(voltages.size() * currents.size());
    std::printf("core_count_12V_1A %.3f\n", PerCallMicroseconds([&](int) {
        sink = rectifier::Count("12", "1", catalogue, ",").diodeTypes.size();
    }, 20000));
    std::printf("core_count_every_pair %.3f\n", PerCallMicroseconds([&](int i) {
        const auto& voltage = voltages[static_cast<std::size_t>(i) / currents.size()];
        const auto& current = currents[static_cast<std::size_t>(i) % currents.size()];
        sink = rectifier::Count(voltage, current, catalogue, ",").diodeTypes.size();
    }, pairs, 5));
}
