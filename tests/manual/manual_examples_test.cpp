// Every worked example of the manual and of the manual pages, computed again
// by the cores; and, on small made-up documents, that a wrong number, an input
// no list offers or a mistyped header is caught.

#include "manual_examples.h"

#include "manual_documents.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

namespace manual {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool IsManualPage(const std::string& text) { return text.find("\n.TH ") != std::string::npos; }

class Document : public ::testing::TestWithParam<const char*> {};

TEST_P(Document, ItsExamplesAreWhatTheCoresGive) {
    const std::string text = ReadFile(GetParam());
    ASSERT_FALSE(text.empty()) << GetParam() << " cannot be read";
    const Report report = CheckDocument(text, GetParam());
    for (const std::string& failure : report.failures) ADD_FAILURE() << failure;
    // Each manual page says in short how each of its program's results is
    // found, with an example of each.
    if (IsManualPage(text)) {
        const bool rectifier = report.Count(Kind::Rectifier) > 0, fuse = report.Count(Kind::Fuse) > 0;
        EXPECT_TRUE(rectifier || fuse) << GetParam() << " has no worked example";
    }
}

INSTANTIATE_TEST_SUITE_P(Manual, Document, ::testing::ValuesIn(kManualDocuments),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = std::string(info.param);
                             name = name.substr(name.find_last_of('/') + 1);
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// Both programs' pages in both languages are among the documents: pages moved
// out of the folders CMake looks in would otherwise go unchecked unnoticed.
TEST(Manual, FindsEveryManualPage) {
    int pages = 0;
    for (const char* path : kManualDocuments) pages += IsManualPage(ReadFile(path));
    EXPECT_GE(pages, 4);
}

// The Russian manual as a whole shows an example of every kind.
TEST(Manual, HasExamplesOfEveryKind) {
    int counts[5] = {0, 0, 0, 0, 0};
    for (const char* path : kManualDocuments) {
        const std::string text = ReadFile(path);
        if (IsManualPage(text)) continue;
        const Report report = CheckDocument(text, path);
        for (int kind = 0; kind < 5; ++kind) counts[kind] += report.examples[kind];
    }
    EXPECT_GT(counts[static_cast<int>(Kind::Rectifier)], 0);
    EXPECT_GT(counts[static_cast<int>(Kind::Fuse)], 0);
    EXPECT_GT(counts[static_cast<int>(Kind::NumberText)], 0);
    EXPECT_GT(counts[static_cast<int>(Kind::List)], 0);
    EXPECT_GT(counts[static_cast<int>(Kind::Constants)], 0);
}

struct Case {
    const char* name;
    const char* document;
    int examples;         // rows checked
    const char* failure;  // a piece of the one failure expected, or "" for none
};

const Case kCases[] = {
    {"a right rectifier row",
     "Text.\n\n| Uн, В | Iн, А | Uвх, В | C, мкФ | ток диода, А | напряжение диода, В | первый тип |\n"
     "|---|---|---|---|---|---|---|\n| 12 | 1 | 15,6 | 2666 | (0,9; 4,5) | (18; 180) | 2Д202В |\n",
     1, ""},
    {"Uвх one tenth off",
     "| Uн, В | Iн, А | Uвх, В |\n|---|---|---|\n| 13 | 1,1 | 22,1 |\n", 1, "Uвх: the document says \"22,1\""},
    {"C one microfarad off",
     "| Uн, В | Iн, А | C, мкФ |\n|---|---|---|\n| 1,5 | 0,15 | 3199 |\n", 1, "C: the document says \"3199\""},
    {"a wrong first type",
     "| Uн, В | Iн, А | первый тип |\n|---|---|---|\n| 12 | 1 | КД202А |\n", 1, "the first type"},
    {"a bound of the voltage window off",
     "| Uн, В | Iн, А | напряжение диода, В |\n|---|---|---|\n| 20 | 1 | (30; 301) |\n", 1,
     "the diode voltage window"},
    {"a wrong number of types",
     "| Uн, В | Iн, А | типов |\n|---|---|---|\n| 1 | 500 | 1 |\n", 1, "the number of fitting types"},
    {"a load voltage no list offers",
     "| Uн, В | Iн, А | Uвх, В |\n|---|---|---|\n| 12,5 | 1 | 16,2 |\n", 1, "is not in the list"},
    {"a fuse diameter one thousandth off",
     "| Материал | Ток плавления, А | Диаметр провода, мм |\n|---|---|---|\n| Медь | 1 | 0,04 |\n", 1,
     "the diameter: the document says \"0,04\""},
    {"the exact current where the cut shows one thousandth less",
     "| Материал | Диаметр провода, мм | Ток плавления, А |\n|---|---|---|\n| Медь | 0,09 | 2,5 |\n", 1,
     "the melting current: the document says \"2,5\""},
    {"a number text rounded to the shortest text instead of 15 digits",
     "| Число в памяти | В окне |\n|---|---|\n| 0,95000000000000029 | 0,95000000000000029 |\n", 1,
     "the text of"},
    {"a wrong list length",
     "| Список | пунктов | первый | последний | при запуске |\n|---|---|---|---|---|\n"
     "| Напряжение, Uн | 240 | 1 | 1000 | 12 |\n",
     1, "the number of entries"},
    {"a mistyped header (Latin B for В)",
     "| Uн, В | Iн, А | Uвх, B |\n|---|---|---|\n| 12 | 1 | 15,6 |\n", 0, "does not know"},
    {"a wrong linear factor",
     "| Металл | k, мм/А | A, А/мм^1,5 |\n|---|---|---|\n| Медь | 0,035 | 80 |\n", 1, "k + 0,005 mm"},
    {"a wrong Preece factor, written with a point",
     ".nf\nmetal   k, mm/A  A, A/mm^1.5\nbrass   0.05     70.5\n.fi\n", 1, "the melting current at 1 mm"},
    {"an ordinary table",
     "| Полоса | kU |\n|---|---|\n| малые токи | 0,8 |\n", 0, ""},
    {"a right manual-page block",
     ".SH EXAMPLE\n.PP\n.nf\nmaterial  current, A  diameter, mm\ncopper    1           0,039\n.fi\n", 1, ""},
    {"a manual-page block with a wrong number",
     ".PP\n.nf\nUн, V  Iн, A  Uвх, V  C, \\(mcF  first type\n12     1      15,6    2667    2Д202В\n.fi\n", 1,
     "C: the document says \"2667\""},
};

class MadeUpDocument : public ::testing::TestWithParam<Case> {};

TEST_P(MadeUpDocument, IsJudgedAsItShouldBe) {
    const Case& c = GetParam();
    const Report report = CheckDocument(c.document, "made-up");
    int examples = 0;
    for (const int count : report.examples) examples += count;
    EXPECT_EQ(examples, c.examples);
    if (std::string(c.failure).empty()) {
        EXPECT_TRUE(report.failures.empty()) << report.failures.front();
    } else {
        ASSERT_EQ(report.failures.size(), 1u);
        EXPECT_NE(report.failures.front().find(c.failure), std::string::npos) << report.failures.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MadeUpDocument, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "case_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace manual
