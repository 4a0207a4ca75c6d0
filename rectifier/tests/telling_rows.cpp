#include "telling_rows.h"

#include "rectifier/diode_catalogue.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace rectifier::testing {

const std::vector<TellingRow>& TellingRows() {
    static const std::vector<TellingRow> rows = [] {
        std::ifstream file(TELLING_ROWS_TSV, std::ios::binary);
        if (!file) throw std::runtime_error("cannot open " TELLING_ROWS_TSV);
        std::vector<TellingRow> result;
        std::string line;
        while (std::getline(file, line)) {
            const std::size_t tab = line.find('\t');
            const DiodeCatalogue parsed = ParseCatalogue(line.substr(tab + 1));
            result.push_back({std::stoul(line.substr(0, tab)), parsed.at(0)});
        }
        return result;
    }();
    return rows;
}

const DiodeCatalogue& TellingCatalogue() {
    static const DiodeCatalogue catalogue = [] {
        DiodeCatalogue result;
        for (const TellingRow& row : TellingRows()) result.push_back(row.type);
        return result;
    }();
    return catalogue;
}

}  // namespace rectifier::testing
