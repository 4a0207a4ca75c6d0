// The time of one recalculation as the windows run it: what a user's choice
// in a list sets off, the calculation and the window's update with it (the
// rectifier's Count with the rebuild of ComboBox3, the fuse window's Calculate
// with the new text of Text1), and separately with the repaint that follows.
// Built with -DCALC_BUILD_BENCHMARKS=ON; run by scripts/benchmark.

#include "common/gui/window_setup.h"
#include "fuse/calculation.h"
#include "fuse/form1.h"
#include "rectifier/calculation.h"
#include "rectifier/diode_catalogue.h"
#include "rectifier/tform1.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

namespace {

QComboBox* List(QWidget& form, const char* name) {
    auto* list = form.findChild<QComboBox*>(QLatin1String(name));
    if (!list) qFatal("no list %s", name);
    return list;
}

// Shows the window and lets it run until `ready` holds (its first show or its
// construction did the start-up work).
template <class Ready>
void ShowAndWait(QWidget& form, Ready&& ready) {
    form.show();
    form.activateWindow();
    QElapsedTimer clock;
    clock.start();
    while (!ready() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!ready()) qFatal("the window did not finish its start-up");
}

// A choice of entry `index` in `list` as the user makes it: the selection
// moves and the list reports the user's activation.
void Choose(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// The pair of ladder entries whose result lists the most diode types.
std::pair<int, int> PairWithMostTypes() {
    const auto voltages = rectifier::VoltageLadder(",");
    const auto currents = rectifier::CurrentLadder(",");
    std::pair<int, int> best{0, 0};
    std::size_t most = 0;
    for (std::size_t v = 0; v < voltages.size(); ++v)
        for (std::size_t c = 0; c < currents.size(); ++c) {
            const std::size_t types =
                rectifier::Count(voltages[v], currents[c], rectifier::BuiltInCatalogue(), ",").diodeTypes.size();
            if (types > most) {
                most = types;
                best = {static_cast<int>(v), static_cast<int>(c)};
            }
        }
    return best;
}

enum class Rectifier { EveryCurrent, EveryVoltage, MostTypes };

// Every iteration is one choice that changes a selection; the counter
// "recalculations" must then be 1 a choice.
void BM_RectifierRecalculation(benchmark::State& state, Rectifier which, bool repaint) {
    TForm1 form;
    ShowAndWait(form, [&form] { return form.countRuns() == 1; });
    QComboBox* voltage = List(form, "ComboBox1");
    QComboBox* current = List(form, "ComboBox2");
    QComboBox* types = List(form, "ComboBox3");
    QComboBox* list = which == Rectifier::EveryVoltage ? voltage : current;
    int first = 0, second = 0;  // MostTypes alternates between two currents
    if (which == Rectifier::MostTypes) {
        const auto [v, c] = PairWithMostTypes();
        Choose(voltage, v);
        first = c;
        second = c > 0 ? c - 1 : c + 1;
        // As counters, which scripts/benchmark reads as numbers.
        const auto number = [](const QString& text) { return QString(text).replace(u',', u'.').toDouble(); };
        state.counters["volts"] = number(voltage->itemText(v));
        state.counters["amperes"] = number(current->itemText(c));
    }
    int index = list->currentIndex();
    const int runsBefore = form.countRuns();
    std::size_t typesShown = 0;
    for (auto _ : state) {
        if (which == Rectifier::MostTypes)
            index = index == first ? second : first;
        else
            index = (index + 1) % list->count();
        Choose(list, index);
        if (repaint) QCoreApplication::processEvents();
        typesShown += static_cast<std::size_t>(types->count());
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["recalculations"] = benchmark::Counter((form.countRuns() - runsBefore) / iterations);
    state.counters["types"] = benchmark::Counter(static_cast<double>(typesShown) / iterations);
}
BENCHMARK_CAPTURE(BM_RectifierRecalculation, every_current_at_12_V, Rectifier::EveryCurrent, false);
BENCHMARK_CAPTURE(BM_RectifierRecalculation, every_voltage_at_1_A, Rectifier::EveryVoltage, false);
BENCHMARK_CAPTURE(BM_RectifierRecalculation, most_types, Rectifier::MostTypes, false);
BENCHMARK_CAPTURE(BM_RectifierRecalculation, every_current_at_12_V_repainted, Rectifier::EveryCurrent, true);

enum class Fuse { EveryCurrent, EveryDiameter };

void BM_FuseRecalculation(benchmark::State& state, Fuse which, bool repaint) {
    fuse::Form1 form;
    ShowAndWait(form, [&form] { return form.isActiveWindow(); });
    // The diameter mode reads the current list, the other mode the diameter list.
    if (which == Fuse::EveryDiameter) List(form, "Combo1")->setCurrentIndex(1);
    QComboBox* list = List(form, which == Fuse::EveryCurrent ? "Combo3" : "Combo2");
    int index = list->currentIndex();
    const int runsBefore = form.CalculateRuns();
    for (auto _ : state) {
        index = (index + 1) % list->count();
        Choose(list, index);
        if (repaint) QCoreApplication::processEvents();
    }
    state.counters["recalculations"] =
        benchmark::Counter((form.CalculateRuns() - runsBefore) / static_cast<double>(state.iterations()));
}
BENCHMARK_CAPTURE(BM_FuseRecalculation, every_current_for_the_diameter, Fuse::EveryCurrent, false);
BENCHMARK_CAPTURE(BM_FuseRecalculation, every_diameter_for_the_current, Fuse::EveryDiameter, false);
BENCHMARK_CAPTURE(BM_FuseRecalculation, every_current_for_the_diameter_repainted, Fuse::EveryCurrent, true);

}  // namespace

int main(int argc, char* argv[]) {
    // Headless unless told otherwise; the windows are never on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    common::SetUpWindows();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
