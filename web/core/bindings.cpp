// The JavaScript face of the cores (web/BINDINGS.md): the lists, Count,
// Calculate and the number text, handed over as plain JavaScript arrays,
// objects and strings. Nothing is computed here; every text comes from the
// cores, and an error of theirs reaches JavaScript as an Error with the
// core's own message.

#include "common/number_text.h"
#include "fuse/calculation.h"
#include "rectifier/calculation.h"
#include "rectifier/diode_catalogue.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using emscripten::val;

// Runs `work` and returns its result as a JavaScript value, or, when the
// cores refuse, a JavaScript Error carrying their text, which the module's
// JavaScript side (throw_errors.js) throws. Nothing is thrown through
// WebAssembly: an exception leaving it would skip freeing the call's
// arguments, and every refused text would stay in memory.
template <class Work>
val Guarded(Work&& work) {
    std::string message;
    try {
        return val(std::forward<Work>(work)());
    } catch (const std::exception& error) {
        message = error.what();
    }
    return val::global("Error").new_(val(message));
}

val Strings(const std::vector<std::string>& texts) { return val::array(texts); }

val RectifierVoltageLadder(const std::string& separator) { return Strings(rectifier::VoltageLadder(separator)); }
val RectifierCurrentLadder(const std::string& separator) { return Strings(rectifier::CurrentLadder(separator)); }

val RectifierCount(const std::string& voltageText, const std::string& currentText, const std::string& separator) {
    return Guarded([&] {
        const rectifier::Results results =
            rectifier::Count(voltageText, currentText, rectifier::BuiltInCatalogue(), separator);
        val object = val::object();
        object.set("inputVoltage", results.inputVoltage);
        object.set("filterCapacitance", results.filterCapacitance);
        object.set("diodeTypes", Strings(results.diodeTypes));
        return object;
    });
}

val FuseDiameterList(const std::string& separator) { return Strings(fuse::DiameterList(separator)); }
val FuseCurrentList(const std::string& separator) { return Strings(fuse::CurrentList(separator)); }

val FuseCalculate(const std::string& mode, const std::string& diameterText, const std::string& currentText,
                  const std::string& material, const std::string& separator) {
    return Guarded([&] { return fuse::Calculate(mode, diameterText, currentText, material, separator); });
}

std::string FormatNumber(double value, const std::string& separator) { return common::FormatNumber(value, separator); }

val ParseNumber(const std::string& text, const std::string& separator) {
    return Guarded([&] { return common::ParseNumber(text, separator); });
}

// The start-up selections, as plain objects of indices.
struct RectifierDefaults {
    int voltageIndex, currentIndex;
};
struct FuseDefaults {
    int modeIndex, diameterIndex, currentIndex, materialIndex;
};

template <std::size_t N>
std::array<std::string, N> Texts(const std::array<std::string_view, N>& views) {
    std::array<std::string, N> texts;
    for (std::size_t i = 0; i < N; ++i) texts[i] = std::string(views[i]);
    return texts;
}

// A fixed-size array of texts handed over as a plain JavaScript array.
template <std::size_t N, std::size_t... I>
void RegisterTexts(const char* name, std::index_sequence<I...>) {
    auto array = emscripten::value_array<std::array<std::string, N>>(name);
    (array.element(emscripten::index<I>()), ...);
}

}  // namespace

EMSCRIPTEN_BINDINGS(calculators) {
    using emscripten::constant;
    using emscripten::function;

    function("rectifierVoltageLadder", &RectifierVoltageLadder);
    function("rectifierCurrentLadder", &RectifierCurrentLadder);
    function("rectifierCount", &RectifierCount);
    emscripten::value_object<RectifierDefaults>("RectifierDefaults")
        .field("voltageIndex", &RectifierDefaults::voltageIndex)
        .field("currentIndex", &RectifierDefaults::currentIndex);
    emscripten::value_object<FuseDefaults>("FuseDefaults")
        .field("modeIndex", &FuseDefaults::modeIndex)
        .field("diameterIndex", &FuseDefaults::diameterIndex)
        .field("currentIndex", &FuseDefaults::currentIndex)
        .field("materialIndex", &FuseDefaults::materialIndex);
    RegisterTexts<fuse::kModes.size()>("Modes", std::make_index_sequence<fuse::kModes.size()>());
    RegisterTexts<fuse::kMaterials.size()>("Materials", std::make_index_sequence<fuse::kMaterials.size()>());

    constant("rectifierDefaults", RectifierDefaults{static_cast<int>(rectifier::kDefaultVoltageIndex),
                                                    static_cast<int>(rectifier::kDefaultCurrentIndex)});
    constant("rectifierNoFittingType", std::string(rectifier::kNoFittingType));

    constant("fuseModes", Texts(fuse::kModes));
    constant("fuseModeDiameter", std::string(fuse::kModeDiameter));
    constant("fuseMaterials", Texts(fuse::kMaterials));
    function("fuseDiameterList", &FuseDiameterList);
    function("fuseCurrentList", &FuseCurrentList);
    constant("fuseDefaults",
             FuseDefaults{static_cast<int>(fuse::kDefaultModeIndex), static_cast<int>(fuse::kDefaultDiameterIndex),
                          static_cast<int>(fuse::kDefaultCurrentIndex), static_cast<int>(fuse::kDefaultMaterialIndex)});
    function("fuseCalculate", &FuseCalculate);

    function("formatNumber", &FormatNumber);
    function("parseNumber", &ParseNumber);
}
