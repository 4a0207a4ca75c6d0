// Times one recalculation on the built-in catalogue and one sweep over every
// pair of ladder inputs. Built with -DCALC_BUILD_BENCHMARKS=ON; not run by CI.
#include "rectifier/calculation.h"
#include "rectifier/diode_catalogue.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CountDefault(benchmark::State& state) {
    const auto& catalogue = rectifier::BuiltInCatalogue();
    for (auto _ : state) benchmark::DoNotOptimize(rectifier::Count("12", "1", catalogue, ","));
}
BENCHMARK(BM_CountDefault);

void BM_CountEveryLadderPair(benchmark::State& state) {
    const auto& catalogue = rectifier::BuiltInCatalogue();
    const auto voltages = rectifier::VoltageLadder(",");
    const auto currents = rectifier::CurrentLadder(",");
    for (auto _ : state) {
        for (const auto& voltage : voltages)
            for (const auto& current : currents) benchmark::DoNotOptimize(rectifier::Count(voltage, current, catalogue, ","));
    }
    state.counters["pairs"] = static_cast<double>(voltages.size() * currents.size());
}
BENCHMARK(BM_CountEveryLadderPair)->Unit(benchmark::kMillisecond);

void BM_Ladders(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(rectifier::VoltageLadder(","));
        benchmark::DoNotOptimize(rectifier::CurrentLadder(","));
    }
}
BENCHMARK(BM_Ladders);

}  // namespace
