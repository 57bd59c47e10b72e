/*
 * Pins down the string functions, mostly through tables of cases. The plain functions count
 * positions in characters, from 1, whether the text is UTF-8 or has stray code page 1252 bytes;
 * those in the bytes namespace follow the same rules but count bytes and fold only ASCII letters.
 * Arguments out of range are checked by error number through RaisedNumber. The last test compares
 * the byte search with std::string::find on random texts from a fixed seed, so a failure can be
 * repeated.
 */
#include "platform/vb/strings.h"

#include <gtest/gtest.h>

#include <random>

#include "raises.h"

using namespace vb;

TEST(Text, LengthsAndPositionsCountCharacters) {
    EXPECT_EQ(Len("héllo"), 5);
    EXPECT_EQ(Len("日本語"), 3);
    EXPECT_EQ(Len("\xE9t\xE9"), 3);  // code page 1252 bytes: one character each
    EXPECT_EQ(Mid("日本語テキスト", 2, 3), "本語テ");
    EXPECT_EQ(Mid("naïve", 3), "ïve");
    EXPECT_EQ(Mid("abc", 5), "");
    EXPECT_EQ(Mid("abc", 2, 10), "bc");
    EXPECT_EQ(Left("日本語", 2), "日本");
    EXPECT_EQ(Right("日本語", 2), "本語");
    EXPECT_EQ(Right("ab", 5), "ab");
    EXPECT_EQ(InStr("naïve café", "café"), 7);
    // The start is a character position, and the result is still counted from the beginning of the
    // text, not from the start.
    EXPECT_EQ(InStr(4, "日本語日本語", "日本"), 4);
    EXPECT_EQ(InStr(3, "abcabc", "a"), 4);
    // A start past the end finds nothing and raises nothing.
    EXPECT_EQ(InStr(7, "abcabc", "a"), 0);
    // Empty text is found at the start position itself.
    EXPECT_EQ(InStr(2, "abc", ""), 2);
    EXPECT_EQ(InStr("", "a"), 0);
    EXPECT_EQ(InStrRev("abcabc", "b"), 5);
    // The match has to end by position 4, so the "b" at 5 is passed over and the one at 2 is
    // found.
    EXPECT_EQ(InStrRev("abcabc", "b", 4), 2);
    EXPECT_EQ(InStrRev("abcabc", "bc", 2), 0);  // the match must end by position 2
    EXPECT_EQ(InStrRev("日本語日本語", "本"), 5);
    EXPECT_EQ(StrReverse("añb日"), "日bña");
}

TEST(Text, OutOfRangeArgumentsRaise5) {
    // Position 0 is an error because counting begins at 1, yet a position past the end is allowed:
    // Mid("abc", 5) is just empty.
    EXPECT_EQ(RaisedNumber([] { Mid("abc", 0); }), 5);
    EXPECT_EQ(RaisedNumber([] { Mid("abc", 1, -1); }), 5);
    EXPECT_EQ(RaisedNumber([] { Left("abc", -1); }), 5);
    EXPECT_EQ(RaisedNumber([] { InStr(0, "abc", "a"); }), 5);
    EXPECT_EQ(RaisedNumber([] { InStrRev("abc", "a", 0); }), 5);
    EXPECT_EQ(RaisedNumber([] { Space(-1); }), 5);
    EXPECT_EQ(RaisedNumber([] { Chr(256); }), 5);
    EXPECT_EQ(RaisedNumber([] { Asc(""); }), 5);
}

TEST(Text, TextCompareFoldsEveryScript) {
    struct Case { const char* hay; const char* needle; long pos; };
    // Positions are in characters even where the bytes differ: six letters and a blank come before
    // "МИР", so it is at 8, although each of those letters takes two bytes.
    const Case cases[] = {
        {"CAFÉ au lait", "café", 1},
        {"Привет МИР", "мир", 8},
        {"ΑΒΓ δέλτα", "ΔΈΛΤΑ", 5},
        {"Łódź and ŁÓDŹ", "łódź", 1},
        {"x ÉTÉ", "été", 3},
        {"cafe CAFÉ", "café", 6},      // the ASCII beginning matches first at 1
        {"cafe", "café", 0},           // accents still count
        {"<HTML><Body>", "<body>", 7},  // ASCII path
        {"日本 ABC", "abc", 4},          // ASCII needle after wide characters
    };
    for (const auto& c : cases) EXPECT_EQ(InStr(1, c.hay, c.needle, vbTextCompare), c.pos) << c.needle;
    EXPECT_EQ(InStr(1, "CAFÉ", "café"), 0);
    // A start of -1 means from the end of the text.
    EXPECT_EQ(InStrRev("ÀbÀb", "àB", -1, vbTextCompare), 3);
    // The binary order puts lower case after upper case, so "abc" is the greater.
    EXPECT_EQ(StrComp("abc", "ABC"), 1);
    EXPECT_EQ(StrComp("abc", "ABC", vbTextCompare), 0);
    EXPECT_EQ(StrComp("Éa", "éA", vbTextCompare), 0);
    EXPECT_EQ(StrComp("a", "b", vbTextCompare), -1);
    EXPECT_EQ(StrComp("ab", "a"), 1);
}

TEST(Text, CaseMappingKeepsLengths) {
    // "ß" stays as it is, since "SS" would make the text longer and shift the positions after it.
    EXPECT_EQ(UCase("straße élan"), "STRAßE ÉLAN");
    // The last sigma becomes "σ" and not the word-final "ς", so letters are mapped one by one
    // without regard to their place.
    EXPECT_EQ(LCase("ÀÉÎ ΣΑΣ ПРИВЕТ"), "àéî σασ привет");
    EXPECT_EQ(LCase("Abc\xC9"), "abc\xC9");  // a stray byte is left alone
}

TEST(Text, TrimsBlanksOnly) {
    // Only the blank after the tab is removed; the tab stops the trimming and protects the blank
    // before it.
    EXPECT_EQ(Trim("  a b \t "), "a b \t");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
}

TEST(Replace, FollowsTheRuntimeRules) {
    struct Case { const char* expr; const char* find; const char* with; long start, count; CompareMethod cmp; const char* out; };
    // A count of -1 means no limit and 0 replaces nothing. In the "GROẞE" case the capital takes
    // three bytes and the searched "ß" two, so the length to cut must come from the matched text,
    // not from the text searched for.
    const Case cases[] = {
        {"aXbxc", "x", "-", 1, -1, vbBinaryCompare, "aXb-c"},
        {"aXbxc", "x", "-", 1, -1, vbTextCompare, "a-b-c"},
        {"aaaa", "aa", "b", 1, -1, vbBinaryCompare, "bb"},      // non-overlapping
        {"aaa", "a", "aa", 1, -1, vbBinaryCompare, "aaaaaa"},   // no re-scan of replacements
        {"abcabc", "b", "X", 3, -1, vbBinaryCompare, "caXc"},   // text before start is dropped
        {"a.b.c", ".", "", 1, 1, vbBinaryCompare, "ab.c"},
        {"abc", "", "X", 1, -1, vbBinaryCompare, "abc"},
        {"abc", "b", "X", 1, 0, vbBinaryCompare, "abc"},
        {"", "a", "b", 1, -1, vbBinaryCompare, ""},
        {"Él et él", "él", "il", 1, -1, vbTextCompare, "il et il"},
        {"日本語日本語", "本", "-", 3, -1, vbBinaryCompare, "語日-語"},
        {"GROẞE", "ß", "ss", 1, -1, vbTextCompare, "GROssE"},    // folded pair of different byte lengths
        {"Ünï ÜNÏ", "ünï", "x", 1, 1, vbTextCompare, "x ÜNÏ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Replace(c.expr, c.find, c.with, c.start, c.count, c.cmp), c.out) << c.expr << " / " << c.find;
    EXPECT_EQ(RaisedNumber([] { Replace("a", "a", "b", 0); }), 5);
    EXPECT_EQ(RaisedNumber([] { Replace("a", "a", "b", 1, -2); }), 5);
}

TEST(Split, EmptyTextLimitAndCompare) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Split("a,b,,c", ","), (V{"a", "b", "", "c"}));
    // Empty text gives no pieces at all, not one empty piece, whereas an empty separator gives the
    // whole text as one piece.
    EXPECT_EQ(Split("", ","), V{});
    EXPECT_EQ(Split("abc", ""), V{"abc"});
    // The limit counts pieces, and the last one keeps the rest with its separators.
    EXPECT_EQ(Split("a,b,c", ",", 2), (V{"a", "b,c"}));
    EXPECT_EQ(Split("aXbxc", "x", -1, vbTextCompare), (V{"a", "b", "c"}));
    EXPECT_EQ(Split("one two"), (V{"one", "two"}));
    EXPECT_EQ(Join({"a", "b", "c"}, "::"), "a::b::c");
    EXPECT_EQ(Join({}, ","), "");
}

TEST(Characters, AnsiCodesAndRepeats) {
    EXPECT_EQ(Chr(65), "A");
    EXPECT_EQ(Chr(233), "é");
    EXPECT_EQ(Chr(128), "€");  // code page 1252, not Latin-1
    EXPECT_EQ(Asc("€uro"), 128);
    EXPECT_EQ(Asc("é"), 233);
    // A character that code page 1252 lacks gives 63, the code of "?".
    EXPECT_EQ(Asc("日"), 63);
    EXPECT_EQ(Asc("\xE9"), 233);
    EXPECT_EQ(AscW("日"), 0x65E5);
    EXPECT_EQ(ChrW(0x65E5), "日");
    // Only the first character is repeated, and it may be several bytes long.
    EXPECT_EQ(String(3, "ab"), "aaa");
    EXPECT_EQ(String(2, "日本"), "日日");
    EXPECT_EQ(String(2, 65), "AA");
    EXPECT_EQ(Space(3), "   ");
}

TEST(Like, PatternTable) {
    struct Case { const char* text; const char* pattern; bool binary; bool text_; };
    // Each row is matched twice: the first flag is the result of the binary comparison, the second
    // that of the text comparison. Special characters inside brackets stand for themselves,
    // "[!...]" matches one character not listed, and the empty "[]" matches no character at all,
    // so "a[]b" fits "ab".
    const Case cases[] = {
        {"abc", "a*", true, true},
        {"abc", "a?c", true, true},
        {"a1c", "a#c", true, true},
        {"abc", "a#c", false, false},
        {"b", "[a-c]", true, true},
        {"B", "[a-c]", false, true},
        {"d", "[!a-c]", true, true},
        {"b", "[!a-c]", false, false},
        {"ABC", "abc", false, true},
        {"", "*", true, true},
        {"x", "", false, false},
        {"", "", true, true},
        {"aXbXc", "*X*X*", true, true},
        {"aXbc", "*X*X*", false, false},
        {"*", "[*]", true, true},
        {"a-b", "a[-]b", true, true},
        {"a[b", "a[[]b", true, true},
        {"café", "caf?", true, true},
        {"ÉTÉ", "été", false, true},
        {"abcd", "*c", false, false},
        {"hello world", "*[! 0-9a-zA-Z]*", false, false},
        {"hello, world", "*[! 0-9a-zA-Z]*", true, true},
        {"ab", "a[]b", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Like(c.text, c.pattern), c.binary) << c.text << " Like " << c.pattern;
        EXPECT_EQ(Like(c.text, c.pattern, vbTextCompare), c.text_) << c.text << " Like " << c.pattern << " (text)";
    }
    // A bracket that is never closed makes the pattern invalid, which is an error and not a failed
    // match.
    EXPECT_EQ(RaisedNumber([] { Like("a", "[abc"); }), 93);
}

TEST(Bytes, SameRulesOverRawBytes) {
    EXPECT_EQ(bytes::Len("é"), 2);
    EXPECT_EQ(bytes::InStr(1, "<HTML><Body>", "<body>", vbTextCompare), 7);
    // The stray byte counts as one, so "caf", that byte and the blank put the tag at 6.
    EXPECT_EQ(bytes::InStr(1, "caf\xE9 <A href", "<a", vbTextCompare), 6);
    EXPECT_EQ(bytes::InStrRev("aXbXc", "x", -1, vbTextCompare), 4);
    EXPECT_EQ(bytes::Mid("h\xE9llo", 2, 2), "\xE9l");
    EXPECT_EQ(bytes::Replace("<IMG SRC=a><img src=b>", "src=", "data-src=", 1, -1, vbTextCompare),
              "<IMG data-src=a><img data-src=b>");
    EXPECT_EQ(bytes::LCase("ÀB"), "Àb");  // only ASCII letters fold
    EXPECT_EQ(bytes::StrComp("ABC", "abd", vbTextCompare), -1);
}

// The case-blind search filters sixteen starts at a time and finishes the
// tail one by one; a reference scan over random texts keeps both honest,
// including bytes ("@" and "`", "\r" and "-") that differ only in bit 0x20.
TEST(Bytes, CaseBlindSearchAgreesWithAPlainScan) {
    std::mt19937 rng(7);
    const std::string alphabet = "aAbB1 -@`\r";
    auto text = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
        return s;
    };
    auto lower = [](std::string s) {
        // std::tolower needs a value in the unsigned char range, and a plain char may be negative.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        // Texts of 0 to 69 bytes cover no full block of sixteen, several blocks, and tails of
        // different lengths.
        std::string hay = text(rng() % 70), needle = text(1 + rng() % 5);
        // The start may equal the length of the text, so a search that begins at the very end is
        // tried too.
        std::size_t from = hay.empty() ? 0 : rng() % (hay.size() + 1);
        std::size_t want = lower(hay).find(lower(needle), from);
        // When the reference finds nothing, want is npos, so misses are compared as strictly as
        // hits.
        ASSERT_EQ(bytes::Find(hay, needle, from, vbTextCompare), want) << '"' << hay << "\" / \"" << needle << '"';
        ASSERT_EQ(bytes::Find(hay, needle, from, vbBinaryCompare), hay.find(needle, from)) << hay << " / " << needle;
    }
}
