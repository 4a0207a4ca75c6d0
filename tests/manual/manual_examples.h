#pragma once
// Reads the worked examples out of a document and computes each one again with
// the cores, as the windows would show it (FormatNumber with the comma).
//
// An example is a row of a table whose header a reader takes for an ordinary
// table heading; the header's cells say what each column holds:
//   - in Markdown, a table of `|` cells with its `|---|` line;
//   - in a manual page, an `.nf` ... `.fi` block whose first line is the
//     header, its columns set apart by two or more blanks.
// The header cells it knows (Russian or English):
//   rectifier: "Uн, В" and "Iн, А" (the inputs), with any of "Uвх, В",
//     "C, мкФ", "ток диода, А" and "напряжение диода, В" (the windows, written
//     "(0,9; 4,5)": both bounds excluded), "типов" (how many types fit, 0 for
//     "Нет"), "первый тип";
//   fuse: "Материал" with "Ток плавления, А" and "Диаметр провода, мм": the
//     first of these two is the input, the second the result;
//   number text: "число в памяти" (a decimal written in full, read as the
//     nearest binary64) and "в окне" (its text);
//   lists: "Список" (the caption of a list) with "пунктов", "первый",
//     "последний" and "при запуске";
//   the fuse's constants: "Металл" with "k, мм/А" and "A, А/мм^1,5".
// A table with one known cell and one it does not know is an error, so that a
// mistyped header cannot quietly leave its examples unchecked.

#include <string>
#include <string_view>
#include <vector>

namespace manual {

enum class Kind { Rectifier, Fuse, NumberText, List, Constants };

struct Report {
    int examples[5] = {0, 0, 0, 0, 0};  // checked rows, by Kind
    std::vector<std::string> failures;  // one line each, with the document's line number

    int Count(Kind kind) const { return examples[static_cast<int>(kind)]; }
};

// `text` is the whole document; `name` prefixes every failure.
Report CheckDocument(std::string_view text, std::string_view name);

}  // namespace manual
