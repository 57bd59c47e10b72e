// Multiple save-as names: the counting template's width and first number,
// and a record title made into a file name.
#include <gtest/gtest.h>

#include <string>

#include "mainwin/multi_save.h"

namespace {

TEST(ExportNames, TemplatesGiveTheirWidthAndFirstNumber) {
    struct Case {
        const char* templ;
        const char* first;   // the first name, "" when the template has no start
        const char* second;
    } cases[] = {
        {"001", "001", "002"}, {"000", "0000", "0001"}, {"0000", "0000", "0001"}, {"0001", "0001", "0002"},
        {"0010", "010", "011"}, {"0012", "012", "013"}, {"01", "01", "02"},       {"0", "00", "01"},
        {"5", "5", "6"},       {"abc", "0", "1"},      {"", "0", "1"},           {"00a", "", ""},
    };
    for (const auto& c : cases) {
        const auto t = mainwin::ReadNameTemplate(c.templ);
        if (!*c.first) {
            EXPECT_FALSE(t.start) << c.templ;
            continue;
        }
        ASSERT_TRUE(t.start) << c.templ;
        EXPECT_EQ(mainwin::CountedName(*t.start, t.width), c.first) << c.templ;
        EXPECT_EQ(mainwin::CountedName(*t.start + 1, t.width), c.second) << c.templ;
    }
    // Past the width the number simply grows.
    EXPECT_EQ(mainwin::CountedName(1000, 3), "1000");
}

TEST(ExportNames, TitlesBecomeNamesAFolderReadsAsThey) {
    struct Case {
        const char* title;
        const char* name;
    } cases[] = {
        {"What? A/B: C|D", "What. A-B- C-D"},
        {"Is it?", "Is it"},
        {"<tag> \"quoted\" *star*", "(tag) 'quoted'  star"},
        {"back\\slash", "back-slash"},
        {"A; B", "A B"},
        {"..hidden", "hidden"},
        {"line\nbreak\ttab", "linebreaktab"},
        {"", ""},
        {"?", ""},
        {"Résumé – été", "Résumé – été"},
    };
    for (const auto& c : cases) EXPECT_EQ(mainwin::FileNameFromTitle(c.title), c.name) << c.title;
    // A long title is cut, never inside a character.
    std::string longTitle;
    for (int i = 0; i < 150; ++i) longTitle += "é";
    const std::string cut = mainwin::FileNameFromTitle(longTitle);
    EXPECT_LE(cut.size(), 200u);
    EXPECT_EQ(cut.size() % 2, 0u);
}

}  // namespace
