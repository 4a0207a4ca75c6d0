#include "rectifier/diode_catalogue.h"

#include "common/number_text.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace calc_embedded {
extern const char kDiodesTsv[];
extern const std::size_t kDiodesTsvSize;
}  // namespace calc_embedded

namespace rectifier {

DiodeCatalogue ParseCatalogue(std::string_view tsv) {
    DiodeCatalogue catalogue;
    // Room for one row a line at once: growing step by step would move the
    // rows built so far again and again, a third of the time of the parse.
    catalogue.reserve(static_cast<std::size_t>(std::count(tsv.begin(), tsv.end(), '\n')) + 1);
    std::size_t lineNumber = 0;
    while (!tsv.empty()) {
        ++lineNumber;
        const std::size_t end = tsv.find('\n');
        std::string_view line = tsv.substr(0, end);
        tsv.remove_prefix(end == std::string_view::npos ? tsv.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::string_view fields[3];
        std::size_t count = 0;
        for (;;) {
            const std::size_t tab = line.find('\t');
            if (count < 3) fields[count] = line.substr(0, tab);
            ++count;
            if (tab == std::string_view::npos) break;
            line.remove_prefix(tab + 1);
        }
        if (count != 3 || fields[0].empty() || fields[1].empty() || fields[2].empty()) {
            throw CatalogueError("diode catalogue, line " + std::to_string(lineNumber) +
                                 ": expected three non-empty tab-separated fields");
        }
        catalogue.push_back({std::string(fields[0]), std::string(fields[1]), std::string(fields[2])});
    }
    return catalogue;
}

std::vector<RatedValues> ReadRatings(const DiodeCatalogue& catalogue) {
    std::vector<RatedValues> ratings;
    ratings.reserve(catalogue.size());
    for (const DiodeType& row : catalogue) {
        const double current = common::ParseNumber(row.ratedCurrent, kCatalogueDecimalSeparator);
        const double voltage = common::ParseNumber(row.ratedVoltage, kCatalogueDecimalSeparator);
        ratings.push_back({current, voltage});
    }
    return ratings;
}

namespace {

struct BuiltIn {
    DiodeCatalogue rows;
    std::vector<RatedValues> ratings;
};

const BuiltIn& TheBuiltIn() {
    static const BuiltIn builtIn = [] {
        BuiltIn b;
        b.rows = ParseCatalogue(std::string_view(calc_embedded::kDiodesTsv, calc_embedded::kDiodesTsvSize));
        b.ratings = ReadRatings(b.rows);
        return b;
    }();
    return builtIn;
}

}  // namespace

const DiodeCatalogue& BuiltInCatalogue() { return TheBuiltIn().rows; }

const std::vector<RatedValues>& BuiltInRatings() { return TheBuiltIn().ratings; }

}  // namespace rectifier
