// Both calculators under the decimal separator of every locale that Qt knows:
// the lists are built with it, every entry reads back to the value it came
// from, and every recalculation runs without an error and gives the results of
// the point separator with the separator changed. The full recalculation runs
// once per distinct separator, a sample once per locale.

#include "common/number_text.h"
#include "fuse/calculation.h"
#include "rectifier/calculation.h"
#include "rectifier/diode_catalogue.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kPoint = ".";

// The point-separator text written with another separator.
std::string WithSeparator(std::string_view text, std::string_view separator) {
    std::string result;
    for (char c : text) {
        if (c == '.') result += separator;
        else result += c;
    }
    return result;
}

std::string CodePoints(const QString& text) {
    std::string result;
    for (const char32_t c : text.toUcs4()) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%sU+%04X", result.empty() ? "" : " ", static_cast<unsigned>(c));
        result += buffer;
    }
    return result;
}

struct Separator {
    QString text;
    std::string utf8;
    std::vector<QLocale> locales;
};

// Every locale Qt knows, grouped by its decimal separator.
const std::map<std::string, Separator>& SeparatorsOfAllLocales(std::size_t* localeCount = nullptr) {
    static std::size_t count = 0;
    static const std::map<std::string, Separator> separators = [] {
        std::map<std::string, Separator> result;
        const QList<QLocale> locales =
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale& locale : locales) {
            const QString point = locale.decimalPoint();
            Separator& s = result[point.toStdString()];
            s.text = point;
            s.utf8 = point.toStdString();
            s.locales.push_back(locale);
        }
        count = static_cast<std::size_t>(locales.size());
        return result;
    }();
    if (localeCount) *localeCount = count;
    return separators;
}

// The lists of both programs, as texts.
struct Lists {
    std::vector<std::string> voltages, currents, diameters, fuseCurrents;
};

Lists ListsWith(std::string_view separator) {
    return {rectifier::VoltageLadder(separator), rectifier::CurrentLadder(separator), fuse::DiameterList(separator),
            fuse::CurrentList(separator)};
}

const Lists& PointLists() {
    static const Lists lists = ListsWith(kPoint);
    return lists;
}

// Every entry of every list, with the point and with `separator`: the same
// count, the same text apart from the separator, and the same binary64 value.
void ExpectSameLists(const Lists& lists, std::string_view separator, const std::string& where) {
    const Lists& point = PointLists();
    const std::pair<const std::vector<std::string>*, const std::vector<std::string>*> pairs[] = {
        {&lists.voltages, &point.voltages},
        {&lists.currents, &point.currents},
        {&lists.diameters, &point.diameters},
        {&lists.fuseCurrents, &point.fuseCurrents}};
    for (auto [list, reference] : pairs) {
        ASSERT_EQ(list->size(), reference->size()) << where;
        for (std::size_t i = 0; i < list->size(); ++i) {
            ASSERT_EQ((*list)[i], WithSeparator((*reference)[i], separator)) << where << ", entry " << i;
            const double value = common::ParseNumber((*list)[i], separator);
            ASSERT_EQ(value, common::ParseNumber((*reference)[i], kPoint)) << where << ", entry " << (*list)[i];
        }
    }
}

void ExpectSameResults(const rectifier::Results& r, const rectifier::Results& point, std::string_view separator,
                       const std::string& where) {
    EXPECT_EQ(r.inputVoltage, WithSeparator(point.inputVoltage, separator)) << where;
    EXPECT_EQ(r.filterCapacitance, WithSeparator(point.filterCapacitance, separator)) << where;
    EXPECT_EQ(r.currentWindowMin, point.currentWindowMin) << where;
    EXPECT_EQ(r.currentWindowMax, point.currentWindowMax) << where;
    EXPECT_EQ(r.voltageWindowMin, point.voltageWindowMin) << where;
    EXPECT_EQ(r.voltageWindowMax, point.voltageWindowMax) << where;
    EXPECT_EQ(r.diodeTypes, point.diodeTypes) << where;
}

// A few selections of each program that read a fraction, for every locale.
void ExpectSampleRecalculations(const Lists& lists, std::string_view separator, const std::string& where) {
    const Lists& point = PointLists();
    const auto& catalogue = rectifier::BuiltInCatalogue();
    const std::pair<std::size_t, std::size_t> rectifierPairs[] = {
        {rectifier::kDefaultVoltageIndex, rectifier::kDefaultCurrentIndex}, {19, 2}, {1, 116}, {240, 0}};
    for (auto [v, c] : rectifierPairs) {
        ExpectSameResults(rectifier::Count(lists.voltages[v], lists.currents[c], catalogue, separator),
                          rectifier::Count(point.voltages[v], point.currents[c], catalogue, kPoint), separator,
                          where + ", " + point.voltages[v] + " V, " + point.currents[c] + " A");
    }
    const std::pair<std::size_t, std::size_t> fuseSelections[] = {
        {fuse::kDefaultDiameterIndex, fuse::kDefaultCurrentIndex}, {35, 0}, {120, 140}};
    for (auto [d, c] : fuseSelections) {
        for (std::string_view mode : fuse::kModes) {
            for (std::string_view material : fuse::kMaterials) {
                EXPECT_EQ(fuse::Calculate(mode, lists.diameters[d], lists.fuseCurrents[c], material, separator),
                          WithSeparator(fuse::Calculate(mode, point.diameters[d], point.fuseCurrents[c], material, kPoint),
                                        separator))
                    << where << ", " << mode << ", " << point.diameters[d] << " mm, " << point.fuseCurrents[c] << " A, "
                    << material;
            }
        }
    }
}

TEST(EveryLocale, BuildsListsThatReadBackAndRecalculates) {
    std::size_t localeCount = 0;
    const auto& separators = SeparatorsOfAllLocales(&localeCount);
    ASSERT_GT(localeCount, 100u);
    std::set<std::string> names;
    for (const auto& entry : separators)
        for (const QLocale& locale : entry.second.locales) names.insert(locale.name().toStdString());
    std::printf("[ evidence ] %zu locales (%zu distinct names), %zu distinct decimal separators:\n", localeCount,
                names.size(), separators.size());
    for (const auto& [utf8, separator] : separators) {
        std::printf("[ evidence ]   \"%s\" (%s, %zu bytes in UTF-8): %zu locales, e.g. %s\n", utf8.c_str(),
                    CodePoints(separator.text).c_str(), utf8.size(), separator.locales.size(),
                    separator.locales.front().name().toStdString().c_str());
        for (const QLocale& locale : separator.locales) {
            const std::string where = locale.name().toStdString() + " (" +
                                      QLocale::languageToString(locale.language()).toStdString() + ", \"" + utf8 + "\")";
            const Lists lists = ListsWith(utf8);
            ExpectSameLists(lists, utf8, where);
            ExpectSampleRecalculations(lists, utf8, where);
            if (::testing::Test::HasFailure()) return;
        }
    }
    RecordProperty("locales", static_cast<int>(localeCount));
    RecordProperty("separators", static_cast<int>(separators.size()));
}

TEST(EveryLocale, RecalculatesEverySelectionUnderEachSeparator) {
    const auto& separators = SeparatorsOfAllLocales();
    const Lists& point = PointLists();
    const auto& catalogue = rectifier::BuiltInCatalogue();

    // The results with the point, once.
    std::vector<rectifier::Results> rectifierPoint;
    for (std::size_t v = 0; v < point.voltages.size(); ++v)
        for (const std::string& current : point.currents)
            rectifierPoint.push_back(rectifier::Count(point.voltages[v], current, catalogue, kPoint));
    std::vector<std::string> fusePoint;
    for (std::string_view mode : fuse::kModes)
        for (const std::string& diameter : point.diameters)
            for (const std::string& current : point.fuseCurrents)
                for (std::string_view material : fuse::kMaterials)
                    fusePoint.push_back(fuse::Calculate(mode, diameter, current, material, kPoint));

    std::size_t rectifierCount = 0, fuseCount = 0;
    for (const auto& [utf8, separator] : separators) {
        const Lists lists = ListsWith(utf8);
        ExpectSameLists(lists, utf8, "separator \"" + utf8 + "\"");
        std::size_t i = 0;
        for (std::size_t v = 0; v < lists.voltages.size(); ++v) {
            for (std::size_t c = 0; c < lists.currents.size(); ++c, ++i) {
                const std::string where = "\"" + utf8 + "\", " + lists.voltages[v] + " V, " + lists.currents[c] + " A";
                try {
                    ExpectSameResults(rectifier::Count(lists.voltages[v], lists.currents[c], catalogue, utf8),
                                      rectifierPoint[i], utf8, where);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << where << ": " << e.what();
                }
                ++rectifierCount;
                if (::testing::Test::HasFailure()) return;
            }
        }
        i = 0;
        for (std::string_view mode : fuse::kModes) {
            for (const std::string& diameter : lists.diameters) {
                for (const std::string& current : lists.fuseCurrents) {
                    for (std::string_view material : fuse::kMaterials) {
                        const std::string expected = WithSeparator(fusePoint[i++], utf8);
                        std::string shown;
                        try {
                            shown = fuse::Calculate(mode, diameter, current, material, utf8);
                        } catch (const std::exception& e) {
                            shown = e.what();
                        }
                        ++fuseCount;
                        if (shown != expected) {
                            ADD_FAILURE() << "\"" << utf8 << "\", " << mode << ", " << diameter << " mm, " << current
                                          << " A, " << material << ": " << shown << ", expected " << expected;
                            return;
                        }
                    }
                }
            }
        }
    }
    std::printf("[ evidence ] %zu separators: %zu rectifier recalculations (%zu per separator) and %zu fuse "
                "recalculations (%zu per separator), none failed\n",
                separators.size(), rectifierCount, rectifierCount / separators.size(), fuseCount,
                fuseCount / separators.size());
    RecordProperty("rectifier_recalculations", static_cast<int>(rectifierCount));
    RecordProperty("fuse_recalculations", static_cast<int>(fuseCount));
}

}  // namespace
