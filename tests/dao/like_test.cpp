#include <gtest/gtest.h>

#include "platform/dao/like.h"

namespace {

struct LikeCase {
    const char* text;
    const char* pattern;
    bool match;
};

TEST(JetLike, PatternTable) {
    const LikeCase cases[] = {
        {"Hello World", "*world*", true},  // without regard to case
        {"Hello World", "*WORLD", true},
        {"Hello World", "hello", false},   // the whole text must match
        {"Hello", "h?llo", true},
        {"Hllo", "h?llo", false},
        {"Room 101", "Room ###", true},
        {"Room 10a", "Room ###", false},
        {"cat", "[a-c]at", true},
        {"Cat", "[a-c]at", true},
        {"rat", "[a-c]at", false},
        {"rat", "[!a-c]at", true},
        {"bat", "[!a-c]at", false},
        {"a*b", "a[*]b", true},            // a bracketed pattern character is literal
        {"axb", "a[*]b", false},
        {"50%", "*[%]", true},
        {"[x", "[x", true},                // no closing bracket: a plain "["
        {"", "*", true},
        {"", "?", false},
        {"abc", "", false},
        {"aaa", "*a*a*a*", true},
        {"aa", "*a*a*a*", false},
        {"Stra\xC3\x9F" "e", "stra?e", true},             // one character, two bytes
        {"\xC3\x84pfel", "\xC3\xA4*", true},               // case of non-ASCII letters
        // The whole-word search: one character before and after that is not a
        // letter, a digit or "!".
        {"see the cat sat", "*[!a-z!0-9]cat[!a-z!0-9]*", true},
        {"cat at the start", "*[!a-z!0-9]cat[!a-z!0-9]*", false},
        {"the end is cat", "*[!a-z!0-9]cat[!a-z!0-9]*", false},
        {"a concatenation", "*[!a-z!0-9]cat[!a-z!0-9]*", false},
        {"!cat!", "*[!a-z!0-9]cat[!a-z!0-9]*", false},
        {"(cat)", "*[!a-z!0-9]cat[!a-z!0-9]*", true},
        {"don't stop", "*[!a-z!0-9]don't[!a-z!0-9]*", false},
        {" don't stop", "*[!a-z!0-9]don't[!a-z!0-9]*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dao::JetLike(c.text, c.pattern), c.match) << '"' << c.text << "\" Like \"" << c.pattern << '"';
}

TEST(JetLike, LongTextWithLateMatchIsLinearEnough) {
    std::string text(2'000'000, 'a');
    text += "needle";
    EXPECT_TRUE(dao::JetLike(text, "*NEEDLE*"));
    EXPECT_FALSE(dao::JetLike(text, "*needles*"));
}

}  // namespace
