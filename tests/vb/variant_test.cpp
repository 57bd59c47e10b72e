/*
 * Checks three things about Variant: which contents count as a value, how conversions round or
 * raise an error, and how two values compare. Conversions that must fail are run through a small
 * helper that returns the error number, or 0 if nothing was thrown.
 */
#include "platform/vb/variant.h"

#include <gtest/gtest.h>

using namespace vb;

TEST(HasValue, FollowsTheProgramsRule) {
    struct Case { Variant v; bool expected; };
    // Numbers count unless they are zero, but a date counts even at serial 0. Empty text and a
    // single blank do not count, though two blanks do. Booleans and bytes are never a value here,
    // not even True or 5.
    const Case cases[] = {
        {Variant(), false},
        {Variant::Null(), false},
        {Variant(std::int16_t(0)), false},
        {Variant(std::int16_t(3)), true},
        {Variant(0), false},
        {Variant(-7), true},
        {Variant(0.0f), false},
        {Variant(0.5), true},
        {Variant(Currency{0}), false},
        {Variant(Currency{1}), true},
        {Variant(DateTime(0)), true},
        {Variant(""), false},
        {Variant(" "), false},
        {Variant("  "), true},
        {Variant("x"), true},
        {Variant(true), false},
        {Variant(false), false},
        {Variant(std::uint8_t(5)), false},
        {Variant(ObjectPtr()), false},
        {Variant::CVErr(5), false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasValue(c.v), c.expected) << c.v.TypeName();
}

TEST(Conversions, RaiseTheRuntimeErrors) {
    auto number = [](auto f) {
        try { f(); } catch (const Error& e) { return e.Number(); }
        return 0;
    };
    EXPECT_EQ(number([] { CStr(Variant::Null()); }), 94);
    EXPECT_EQ(number([] { CLng(Variant("abc")); }), 13);
    // 40000 is above 32767, the largest 16-bit integer.
    EXPECT_EQ(number([] { CInt(Variant(40000)); }), 6);
    EXPECT_EQ(number([] { CLng(Variant(3e10)); }), 6);
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(CInt(Variant(2.5)), 2);
    EXPECT_EQ(CInt(Variant(3.5)), 4);
    EXPECT_EQ(CLng(Variant(" 12 ")), 12);
    EXPECT_EQ(CLng(Variant("&HFFFF")), -1);
    EXPECT_EQ(CStr(Variant(true)), "True");
    EXPECT_EQ(CStr(Variant(0.1)), "0.1");
    // This number needs 16 digits and switches to the exponent form; the one below has 15 and is
    // written out.
    EXPECT_EQ(CStr(Variant(1e15)), "1E+15");
    EXPECT_EQ(CStr(Variant(123456789012345.0)), "123456789012345");
    EXPECT_TRUE(CBool(Variant("True")));
    EXPECT_FALSE(CBool(Variant(0)));
}

TEST(Compare, NullIsNeitherEqualNorUnequal) {
    // Null compared with True and with False gives false both times, so a false result does not
    // prove that two values differ.
    EXPECT_FALSE(Equals(Variant::Null(), Variant(true)));
    EXPECT_FALSE(Equals(Variant::Null(), Variant(false)));
    EXPECT_TRUE(Equals(Variant("abc"), Variant("ABC"), true));
    EXPECT_FALSE(Equals(Variant("abc"), Variant("ABC")));
    EXPECT_TRUE(Equals(Variant(3), Variant(3.0)));
}

TEST(Compare, TextCompareFoldsAccentedLetters) {
    EXPECT_TRUE(Equals(Variant("ÉCOLE"), Variant("école"), true));
    EXPECT_FALSE(Equals(Variant("ÉCOLE"), Variant("école")));
    EXPECT_FALSE(Equals(Variant("ecole"), Variant("école"), true));
    EXPECT_EQ(Compare(Variant("b"), Variant("A"), true), 1);
    EXPECT_EQ(Compare(Variant("b"), Variant("A")), 1);
    // Folding case reverses this pair: as text "a" comes before "B", but in the binary order 0x61
    // comes after 0x42.
    EXPECT_EQ(Compare(Variant("a"), Variant("B"), true), -1);
    EXPECT_EQ(Compare(Variant("a"), Variant("B")), 1);  // binary: lower case after upper case
}
