#include "manual_examples.h"

#include "common/number_text.h"
#include "fuse/calculation.h"
#include "rectifier/calculation.h"
#include "rectifier/diode_catalogue.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace manual {
namespace {

// The windows' texts, as a user of the Russian locale sees them.
constexpr std::string_view kComma = ",";

enum class Role {
    LoadVoltage, LoadCurrent, InputVoltage, Capacitance, DiodeCurrent, DiodeVoltage, TypeCount, FirstType,
    Material, FuseCurrent, FuseDiameter,
    Stored, Shown,
    ListName, Entries, First, Last, AtStart,
    Metal, LinearFactor, PreeceFactor,
};

const std::map<std::string, Role, std::less<>>& Roles() {
    static const std::map<std::string, Role, std::less<>> roles = {
        {"Uн, В", Role::LoadVoltage}, {"Uн, V", Role::LoadVoltage},
        {"Iн, А", Role::LoadCurrent}, {"Iн, A", Role::LoadCurrent},
        {"Uвх, В", Role::InputVoltage}, {"Uвх, V", Role::InputVoltage},
        {"C, мкФ", Role::Capacitance}, {"C, µF", Role::Capacitance},
        {"ток диода, А", Role::DiodeCurrent}, {"diode current, A", Role::DiodeCurrent},
        {"напряжение диода, В", Role::DiodeVoltage}, {"diode voltage, V", Role::DiodeVoltage},
        {"типов", Role::TypeCount}, {"types", Role::TypeCount},
        {"первый тип", Role::FirstType}, {"first type", Role::FirstType},
        {"Материал", Role::Material}, {"material", Role::Material},
        {"Ток плавления, А", Role::FuseCurrent}, {"current, A", Role::FuseCurrent},
        {"Диаметр провода, мм", Role::FuseDiameter}, {"diameter, mm", Role::FuseDiameter},
        {"Число в памяти", Role::Stored}, {"stored value", Role::Stored},
        {"В окне", Role::Shown}, {"shown", Role::Shown},
        {"Список", Role::ListName}, {"list", Role::ListName},
        {"пунктов", Role::Entries}, {"entries", Role::Entries},
        {"первый", Role::First}, {"first", Role::First},
        {"последний", Role::Last}, {"last", Role::Last},
        {"при запуске", Role::AtStart}, {"at start", Role::AtStart},
        {"Металл", Role::Metal}, {"metal", Role::Metal},
        {"k, мм/А", Role::LinearFactor}, {"k, mm/A", Role::LinearFactor},
        {"A, А/мм^1,5", Role::PreeceFactor}, {"A, A/mm^1.5", Role::PreeceFactor},
    };
    return roles;
}

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

struct Table {
    std::size_t headerLine;  // 1-based line of the header
    std::vector<std::string> header;
    std::vector<std::pair<std::size_t, std::vector<std::string>>> rows;  // line, cells
};

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string> MarkdownCells(std::string_view line) {
    line = Trim(line);
    if (line.starts_with('|')) line.remove_prefix(1);
    if (line.ends_with('|')) line.remove_suffix(1);
    std::vector<std::string> cells;
    for (;;) {
        const std::size_t bar = line.find('|');
        cells.emplace_back(Trim(line.substr(0, bar)));
        if (bar == std::string_view::npos) break;
        line.remove_prefix(bar + 1);
    }
    return cells;
}

// The few groff escapes an example line may hold, as the reader sees them.
std::string Unescape(std::string_view line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
        } else if (line[i + 1] == '-') {
            out += '-';
            ++i;
        } else if (line[i + 1] == '&') {
            ++i;
        } else if (line.substr(i + 1, 3) == "(mc") {
            out += "µ";
            i += 3;
        } else {
            out += line[i];
        }
    }
    return out;
}

// Columns of a manual page's example block: two or more blanks between them.
std::vector<std::string> BlockCells(std::string_view rawLine) {
    const std::string line = Unescape(rawLine);
    std::vector<std::string> cells;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) break;
        std::size_t end = i;
        while (end < line.size()) {
            if (line[end] == '\t') break;
            if (line[end] == ' ' && end + 1 < line.size() && line[end + 1] == ' ') break;
            ++end;
        }
        cells.emplace_back(Trim(std::string_view(line).substr(i, end - i)));
        i = end;
    }
    return cells;
}

std::vector<Table> Tables(std::string_view text) {
    const std::vector<std::string_view> lines = Lines(text);
    std::vector<Table> tables;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = Trim(lines[i]);
        if (line.starts_with('|') && i + 1 < lines.size() && Trim(lines[i + 1]).starts_with("|-")) {
            Table table{i + 1, MarkdownCells(line), {}};
            std::size_t j = i + 2;
            for (; j < lines.size() && Trim(lines[j]).starts_with('|'); ++j) {
                table.rows.emplace_back(j + 1, MarkdownCells(lines[j]));
            }
            tables.push_back(std::move(table));
            i = j - 1;
        } else if (line == ".nf") {
            Table table{0, {}, {}};
            std::size_t j = i + 1;
            for (; j < lines.size() && Trim(lines[j]) != ".fi"; ++j) {
                if (lines[j].starts_with('.') || lines[j].starts_with('\'')) continue;  // a request
                if (table.headerLine == 0) {
                    table.headerLine = j + 1;
                    table.header = BlockCells(lines[j]);
                } else if (!Trim(lines[j]).empty()) {
                    table.rows.emplace_back(j + 1, BlockCells(lines[j]));
                }
            }
            if (table.headerLine != 0) tables.push_back(std::move(table));
            i = j;
        }
    }
    return tables;
}

bool Contains(const std::vector<std::string>& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

std::string Window(double low, double high) {
    std::string text = "(";
    text += common::FormatNumber(low, kComma);
    text += "; ";
    text += common::FormatNumber(high, kComma);
    text += ')';
    return text;
}

std::string FuseMaterial(std::string_view written) {
    static const std::map<std::string, std::string_view, std::less<>> english = {
        {"copper", fuse::kMaterialCopper}, {"brass", fuse::kMaterialBrass},
        {"aluminium", fuse::kMaterialAluminium}, {"iron", fuse::kMaterialIron}};
    if (const auto it = english.find(written); it != english.end()) return std::string(it->second);
    return std::string(written);
}

struct ListFacts {
    std::vector<std::string> entries;
    std::size_t atStart;
};

std::optional<ListFacts> ListNamed(std::string_view caption) {
    if (caption == "Напряжение, Uн") return ListFacts{rectifier::VoltageLadder(kComma), rectifier::kDefaultVoltageIndex};
    if (caption == "Ток нагрузки, Iн") return ListFacts{rectifier::CurrentLadder(kComma), rectifier::kDefaultCurrentIndex};
    if (caption == "Диаметр провода") return ListFacts{fuse::DiameterList(kComma), fuse::kDefaultDiameterIndex};
    if (caption == "Ток плавления") return ListFacts{fuse::CurrentList(kComma), fuse::kDefaultCurrentIndex};
    const auto texts = [](const auto& array) { return std::vector<std::string>(array.begin(), array.end()); };
    if (caption == "Расчёт") return ListFacts{texts(fuse::kModes), fuse::kDefaultModeIndex};
    if (caption == "Материал") return ListFacts{texts(fuse::kMaterials), fuse::kDefaultMaterialIndex};
    return std::nullopt;
}

class Checker {
public:
    Checker(std::string_view name, Report& report) : name_(name), report_(report) {}

    void Check(const Table& table) {
        std::vector<std::optional<Role>> roles;
        bool known = false, unknown = false;
        for (const std::string& cell : table.header) {
            const auto it = Roles().find(cell);
            roles.push_back(it == Roles().end() ? std::nullopt : std::optional<Role>(it->second));
            (it == Roles().end() ? unknown : known) = true;
        }
        if (!known) return;  // an ordinary table
        line_ = table.headerLine;
        if (unknown) return Fail("an example table with a header cell this test does not know");
        const auto has = [&](Role role) { return std::find(roles.begin(), roles.end(), role) != roles.end(); };
        Kind kind;
        if (has(Role::LoadVoltage) && has(Role::LoadCurrent)) kind = Kind::Rectifier;
        else if (has(Role::Material) && has(Role::FuseCurrent) && has(Role::FuseDiameter)) kind = Kind::Fuse;
        else if (has(Role::Stored) && has(Role::Shown)) kind = Kind::NumberText;
        else if (has(Role::ListName)) kind = Kind::List;
        else if (has(Role::Metal)) kind = Kind::Constants;
        else return Fail("an example table without the columns of its inputs");
        if (table.rows.empty()) return Fail("an example table without rows");

        for (const auto& [line, cells] : table.rows) {
            line_ = line;
            if (cells.size() != roles.size()) {
                Fail("a row of " + std::to_string(cells.size()) + " cells under a header of " +
                     std::to_string(roles.size()));
                continue;
            }
            std::map<Role, std::string> row;
            std::vector<Role> order;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                row[*roles[c]] = cells[c];
                order.push_back(*roles[c]);
            }
            try {
                switch (kind) {
                case Kind::Rectifier: CheckRectifier(row); break;
                case Kind::Fuse: CheckFuse(row, order); break;
                case Kind::NumberText: CheckNumberText(row); break;
                case Kind::List: CheckList(row); break;
                case Kind::Constants: CheckConstants(row); break;
                }
            } catch (const std::exception& error) {
                Fail(std::string("the core refused the example: ") + error.what());
            }
            ++report_.examples[static_cast<int>(kind)];
        }
    }

private:
    void Fail(const std::string& message) {
        report_.failures.push_back(std::string(name_) + ":" + std::to_string(line_) + ": " + message);
    }

    void Expect(std::string_view what, const std::string& written, const std::string& computed) {
        if (written != computed) {
            Fail(std::string(what) + ": the document says \"" + written + "\", the core gives \"" + computed + "\"");
        }
    }

    void CheckRectifier(std::map<Role, std::string>& row) {
        const std::string& voltage = row[Role::LoadVoltage];
        const std::string& current = row[Role::LoadCurrent];
        if (!Contains(rectifier::VoltageLadder(kComma), voltage)) Fail("Uн \"" + voltage + "\" is not in the list");
        if (!Contains(rectifier::CurrentLadder(kComma), current)) Fail("Iн \"" + current + "\" is not in the list");
        const rectifier::Results r = rectifier::Count(voltage, current, rectifier::BuiltInCatalogue(), kComma);
        const bool none = r.diodeTypes == std::vector<std::string>{rectifier::kNoFittingType};
        for (const auto& [role, written] : row) {
            switch (role) {
            case Role::InputVoltage: Expect("Uвх", written, r.inputVoltage); break;
            case Role::Capacitance: Expect("C", written, r.filterCapacitance); break;
            case Role::DiodeCurrent:
                Expect("the diode current window", written, Window(r.currentWindowMin, r.currentWindowMax));
                break;
            case Role::DiodeVoltage:
                Expect("the diode voltage window", written, Window(r.voltageWindowMin, r.voltageWindowMax));
                break;
            case Role::TypeCount:
                Expect("the number of fitting types", written, std::to_string(none ? 0 : r.diodeTypes.size()));
                break;
            case Role::FirstType: Expect("the first type", written, r.diodeTypes.front()); break;
            default: break;
            }
        }
    }

    void CheckFuse(std::map<Role, std::string>& row, const std::vector<Role>& order) {
        const bool diameterMode = std::find(order.begin(), order.end(), Role::FuseCurrent) <
                                  std::find(order.begin(), order.end(), Role::FuseDiameter);
        const std::string material = FuseMaterial(row[Role::Material]);
        if (!Contains(ListNamed("Материал")->entries, material)) Fail("no material \"" + material + "\"");
        const auto diameters = fuse::DiameterList(kComma);
        const auto currents = fuse::CurrentList(kComma);
        if (diameterMode) {
            const std::string& current = row[Role::FuseCurrent];
            if (!Contains(currents, current)) Fail("the current \"" + current + "\" is not in the list");
            Expect("the diameter", row[Role::FuseDiameter],
                   fuse::Calculate(fuse::kModeDiameter, diameters[fuse::kDefaultDiameterIndex], current, material,
                                   kComma));
        } else {
            const std::string& diameter = row[Role::FuseDiameter];
            if (!Contains(diameters, diameter)) Fail("the diameter \"" + diameter + "\" is not in the list");
            Expect("the melting current", row[Role::FuseCurrent],
                   fuse::Calculate(fuse::kModeCurrent, diameter, currents[fuse::kDefaultCurrentIndex], material,
                                   kComma));
        }
    }

    void CheckNumberText(std::map<Role, std::string>& row) {
        const double value = common::ParseNumber(row[Role::Stored], kComma);
        Expect("the text of " + row[Role::Stored], row[Role::Shown], common::FormatNumber(value, kComma));
    }

    void CheckList(std::map<Role, std::string>& row) {
        const std::optional<ListFacts> list = ListNamed(row[Role::ListName]);
        if (!list) return Fail("no list \"" + row[Role::ListName] + "\"");
        for (const auto& [role, written] : row) {
            switch (role) {
            case Role::Entries: Expect("the number of entries", written, std::to_string(list->entries.size())); break;
            case Role::First: Expect("the first entry", written, list->entries.front()); break;
            case Role::Last: Expect("the last entry", written, list->entries.back()); break;
            case Role::AtStart: Expect("the entry chosen at start", written, list->entries[list->atStart]); break;
            default: break;
            }
        }
    }

    // The core keeps the factors to itself, but the window shows them: at 1 A
    // the linear law gives k + 0,005 mm, and at 1 mm Preece's law gives A.
    // A factor may be written with a point, as an English page writes it.
    void CheckConstants(std::map<Role, std::string>& row) {
        const std::string material = FuseMaterial(row[Role::Metal]);
        if (!Contains(ListNamed("Материал")->entries, material)) return Fail("no material \"" + material + "\"");
        const auto comma = [](std::string text) {
            std::replace(text.begin(), text.end(), '.', ',');
            return text;
        };
        const auto diameters = fuse::DiameterList(kComma);
        const auto currents = fuse::CurrentList(kComma);
        if (row.contains(Role::LinearFactor)) {
            const double k = common::ParseNumber(comma(row[Role::LinearFactor]), kComma);
            Expect("k + 0,005 mm, the diameter at 1 A", common::FormatNumber(k + 0.005, kComma),
                   fuse::Calculate(fuse::kModeDiameter, diameters[fuse::kDefaultDiameterIndex], "1", material, kComma));
        }
        if (row.contains(Role::PreeceFactor)) {
            Expect("A, the melting current at 1 mm", comma(row[Role::PreeceFactor]),
                   fuse::Calculate(fuse::kModeCurrent, "1", currents[fuse::kDefaultCurrentIndex], material, kComma));
        }
    }

    std::string_view name_;
    Report& report_;
    std::size_t line_ = 0;
};

}  // namespace

Report CheckDocument(std::string_view text, std::string_view name) {
    Report report;
    Checker checker(name, report);
    for (const Table& table : Tables(text)) checker.Check(table);
    return report;
}

}  // namespace manual
