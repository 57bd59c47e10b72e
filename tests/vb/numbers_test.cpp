/*
 * Holds tables of inputs and expected results for reading, rounding and formatting numbers, each
 * run in a loop that prints the failing case. Output depends on the current locale, so the
 * formatting tests install one for their own scope and do not rely on the machine's settings. The
 * last test goes through Format, which chooses number, date or text handling from the value and
 * the pattern.
 */
#include "platform/vb/numbers.h"

#include <gtest/gtest.h>

#include "platform/vb/format.h"
#include "platform/vb/locale.h"
#include "raises.h"

using namespace vb;

TEST(Val, ReadsTheLeadingNumber) {
    struct Case { const char* text; double value; };
    // Blanks, tabs and line feeds are skipped even between digits, and reading stops at the first
    // character that cannot continue the number, so "12 34 ab 5" gives 1234. Up to four hex digits
    // are read as a signed 16-bit value: &H8000 is 32768 - 65536 = -32768, while the five digits
    // of &H10000 give 65536.
    const Case cases[] = {
        {"  1 2 3", 123},   {"12abc", 12},       {"abc", 0},         {"", 0},
        {"&H1F", 31},       {"&hff", 255},       {"&HFFFF", -1},     {"&H8000", -32768},
        {"&H10000", 65536}, {"&HFFFFFFFF", -1},  {"&O17", 15},       {"&H", 0},
        {"1e3", 1000},      {"1.5e", 1.5},       {"1d2", 100},       {"-3.5", -3.5},
        {"- 3", -3},        {"+7", 7},           {"--5", 0},         {".5", 0.5},
        {"1,234", 1},       {"12 34 ab 5", 1234}, {"\t4\n2", 42},    {"3.2.1", 3.2},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(RaisedNumber([] { Val("1e999"); }), 6);
    // Nine hex digits no longer fit in 32 bits, which raises overflow and does not wrap.
    EXPECT_EQ(RaisedNumber([] { Val("&H100000000"); }), 6);
}

TEST(Round, HalfGoesToEven) {
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(2.51), 3);
    // 0.125 is exact in binary, so this is a true tie between 0.12 and 0.13 and the even digit
    // wins.
    EXPECT_DOUBLE_EQ(Round(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(Round(12.345, 1), 12.3);
    EXPECT_EQ(RaisedNumber([] { Round(1.0, -1); }), 5);
    // Fix cuts towards zero and Int goes down, so they differ only for negative fractions.
    EXPECT_EQ(Fix(-2.7), -2);
    EXPECT_EQ(Int(-2.7), -3);
    EXPECT_EQ(Hex(255), "FF");
    EXPECT_EQ(Hex(-1), "FFFFFFFF");
    EXPECT_EQ(Oct(8), "10");
}

TEST(FormatNumber, PatternTable) {
    ScopedLocale us(Locale::UsEnglish());
    struct Case { double value; const char* pattern; const char* out; };
    // "#" prints nothing for a missing digit, so 0 under "###" is empty, but a decimal point in
    // the pattern is kept: 12 becomes "12." and 0 under "#.##" is ".". A comma after the last
    // digit place divides by 1000, so 1234567 becomes 1234.567 and prints as "1,235". Semicolons
    // separate the forms for positive, negative and zero.
    const Case cases[] = {
        {0, "###,###,###", ""},
        {1234567, "###,###,###", "1,234,567"},
        {999, "###,###,###", "999"},
        {1234, "##,###,###", "1,234"},
        {0, "##,###,###", ""},
        {1234.6, "##,###,###", "1,235"},
        {12, "###,###", "12"},
        {0, "###", ""},
        {45, "###", "45"},
        {0.25, "###,###.###", ".25"},
        {12, "###,###.###", "12."},
        {1234.5678, "###,###.###", "1,234.568"},
        {3.14159, "0.00", "3.14"},
        {0.125, "0.00", "0.13"},   // Format rounds a half up, unlike Round
        {1.005, "0.00", "1.01"},
        {2.5, "0", "3"},
        {5, "00", "05"},
        {123, "00", "123"},
        {0, "#,##0", "0"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0.5, "0%", "50%"},
        {-1234.5, "#,##0.0", "-1,234.5"},
        {-5, "0;(0)", "(5)"},
        {0, "0;-0;\"zero\"", "zero"},
        {1234567, "#,##0,", "1,235"},
        {12345, "0.00E+00", "1.23E+04"},
        {0.00012, "0.0E-00", "1.2E-04"},
        {5551234, "###-####", "555-1234"},
        {7, "\"#\"0", "#7"},
        {5, "Fixed", "5.00"},
        {1234.5, "Standard", "1,234.50"},
        {0.256, "Percent", "25.60%"},
        {-1234.5, "Currency", "($1,234.50)"},
        {0, "#.##", "."},
        {1, "Yes/No", "Yes"},
        {0, "On/Off", "Off"},
        {1.5, "", "1.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatAsNumber(c.value, c.pattern), c.out) << c.value << " " << c.pattern;
    EXPECT_FALSE(FormatAsNumber(1.0 / 0.0, "#,##0.00").empty());  // no crash on a value without digits
}

TEST(FormatNumber, UsesTheLocaleSeparators) {
    // Only the two separators differ from the US settings, so a failure here points at them.
    Locale de = Locale::UsEnglish();
    de.decimalSeparator = ",";
    de.thousandsSeparator = ".";
    ScopedLocale scope(de);
    EXPECT_EQ(FormatAsNumber(1234567.5, "#,##0.00"), "1.234.567,50");
    EXPECT_EQ(FormatAsNumber(1234567, "##,###,###"), "1.234.567");
    EXPECT_EQ(FormatAsNumber(0.25, "###,###.###"), ",25");
    EXPECT_EQ(FormatAsNumber(1.5, ""), "1,5");
}

TEST(FormatValue, ChoosesByKind) {
    ScopedLocale us(Locale::UsEnglish());
    EXPECT_EQ(Format(Variant("1234"), "#,##0"), "1,234");
    EXPECT_EQ(Format(Variant(1234567), "##,###,###"), "1,234,567");
    // Null gives empty text whatever the pattern, while an empty Variant counts as 0.
    EXPECT_EQ(Format(Variant::Null(), "0"), "");
    EXPECT_EQ(Format(Variant(), "0"), "0");
    EXPECT_EQ(Format(Variant("word"), "0.00"), "word");
    EXPECT_EQ(Format(Variant("12/25/2008"), "yyyy-mm-dd"), "2008-12-25");
    // The fraction of a date serial is the part of the day gone by, so .5 is 12:00.
    EXPECT_EQ(Format(Variant(39807.5), "yyyy-mm-dd hh:nn"), "2008-12-25 12:00");
    EXPECT_EQ(Format(Variant(true)), "True");
    // The value must be printed with single precision; widened to a double it would show as
    // 0.10000000149.
    EXPECT_EQ(Format(Variant(0.1f)), "0.1");
    EXPECT_EQ(Format(Variant(Currency::FromDouble(2.5))), "2.5");
}
