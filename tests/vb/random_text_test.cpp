// Random texts mixing ASCII, multi-byte characters and stray bytes: the
// character functions must cut only at character boundaries, and the readers
// must refuse what they cannot read without failing in any other way.
#include <gtest/gtest.h>

#include <random>

#include "platform/vb/datetime.h"
#include "platform/vb/encoding.h"
#include "platform/vb/strings.h"

using namespace vb;

namespace {

std::string RandomText(std::mt19937& rng, std::size_t n) {
    static const char* pieces[] = {"a", "B", " ", "/", ":", "1", "9", "é", "Ж", "日", "\xE9", "\xC3", "\x80", "PM", "May", ",", "-"};
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    return s;
}

}  // namespace

TEST(RandomText, SlicesMeetAtCharacterBoundaries) {
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        const std::string s = RandomText(rng, rng() % 12);
        const long len = Len(s);
        for (long k = 0; k <= len + 1; ++k) {
            ASSERT_EQ(Left(s, k) + Mid(s, k + 1), s) << k;
            ASSERT_EQ(Len(Left(s, k)), std::min(k, len));
            ASSERT_EQ(Left(s, k) + Right(s, std::max(0L, len - k)), s);
            if (k >= 1 && k <= len) {
                const std::string one = Mid(s, k, 1);
                ASSERT_EQ(Len(one), 1);
                ASSERT_GE(InStr(s, one), 1);
                ASSERT_LE(InStr(s, one), k);
                ASSERT_GE(InStrRev(s, one), k);
                ASSERT_EQ(InStr(k, s, one), k);
            }
        }
        // Reversed stray bytes may join into a valid character, so only valid
        // text must come back from a double reversal.
        if (IsValidUtf8(s)) {
            ASSERT_EQ(StrReverse(StrReverse(s)), s);
            ASSERT_EQ(Len(StrReverse(s)), len);
        }
        ASSERT_EQ(Len(UCase(s)), len);
        ASSERT_EQ(Join(Split(s, "/"), "/"), s);
        ASSERT_EQ(Replace(s, "x", "x"), s);
    }
}

TEST(RandomText, ReadersRefuseCleanly) {
    std::mt19937 rng(5);
    ScopedLocale us(Locale::UsEnglish());
    for (int round = 0; round < 3000; ++round) {
        const std::string s = RandomText(rng, rng() % 8);
        if (auto d = ParseDateText(s)) {
            // Whatever reads as a date reads back the same from its own text.
            EXPECT_EQ(ParseDateText(FormatGeneralDate(*d)), *d) << s;
        }
        try {
            Like(s, RandomText(rng, rng() % 5), vbTextCompare);
        } catch (const Error& e) {
            ASSERT_EQ(e.Number(), err::InvalidPatternString);
        }
    }
}
