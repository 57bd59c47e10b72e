/*
 * Checks the VB date functions: formatting, reading dates from text, the clock, and date
 * arithmetic. Nearly all of it depends on two settings shared by the whole process, the current
 * locale and the source of the current time. The fixture fixes the clock for each test, and the
 * tests set the locale through scoped objects that put the old one back. Most tests are tables run
 * through one loop, with results compared as text in a fixed layout.
 */
#include "platform/vb/datetime.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/vb/format.h"
#include "raises.h"

using namespace vb;

namespace {

// Parts left out are zero, so a bare date means midnight.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return DateFromParts({y, mo, d, h, mi, s}); }

// A fixed clock: 1 July 2010, 09:30:15.
class DateTest : public ::testing::Test {
protected:
    // Texts without a year take it from the clock, so the parsing table needs a fixed one: "June
    // 5" becomes 2010-06-05.
    void SetUp() override { SetNowSource([] { return At(2010, 7, 1, 9, 30, 15); }); }
    // An empty source brings back the real clock, so the fixed time does not reach other tests.
    void TearDown() override { SetNowSource({}); }
};

// Writes a date in one layout whatever locale the test has set, and "(no date)" where parsing
// failed. The argument is worked out before the scope here begins, so a parse in the call still
// runs under the caller's locale.
std::string Show(std::optional<DateTime> d) {
    if (!d) return "(no date)";
    ScopedLocale iso(Locale::YearFirst());
    return FormatAsDate(*d, "yyyy-mm-dd hh:nn:ss");
}

}  // namespace

// The letter m means minutes right after an hour and months elsewhere, while n is always minutes.
// An AM/PM mark anywhere in the pattern turns the hours to the 12-hour clock, so 14 becomes 02.
// The day of the year is 360 because 2008 has 366 days and six are left after 25 December.
// Weekdays count from Sunday, which makes Thursday 5.
TEST_F(DateTest, FormatPatternTable) {
    ScopedLocale us(Locale::UsEnglish());
    const DateTime d = At(2008, 12, 25, 14, 5, 9);  // a Thursday
    struct Case { const char* pattern; const char* out; };
    const Case cases[] = {
        {"yyyy-mm-dd", "2008-12-25"},
        {"yy-mm-dd", "08-12-25"},
        {"h:mm:ss", "14:05:09"},
        {"h:m", "14:5"},
        {"m/d/yyyy", "12/25/2008"},
        {"m/d/yy", "12/25/08"},
        {"d/m/yyyy", "25/12/2008"},
        {"d/m/yy", "25/12/08"},
        {"mmmm d, yyyy", "December 25, 2008"},
        {"dd-mmm-yy", "25-Dec-08"},
        {"dddd", "Thursday"},
        {"ddd", "Thu"},
        {"hh:mm AM/PM", "02:05 PM"},
        {"h:mm am/pm", "2:05 pm"},
        {"h A/P", "2 P"},
        {"mm-dd-yyyy_hh-nn-ss_AM/PM", "12-25-2008_02-05-09_PM"},
        {"general date", "12/25/2008 2:05:09 PM"},
        {"General Date", "12/25/2008 2:05:09 PM"},
        {"long date", "Thursday, December 25, 2008"},
        {"short date", "12/25/2008"},
        {"long time", "2:05:09 PM"},
        {"short time", "14:05"},
        {"q", "4"},
        {"y", "360"},
        {"ww", "52"},
        {"w", "5"},
        {"\"on\" dddd", "on Thursday"},
        {"c", "12/25/2008 2:05:09 PM"},
        {"YYYY-MM-DD", "2008-12-25"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatAsDate(d, c.pattern), c.out) << c.pattern;
    // "General date" leaves out a part that is zero: midnight shows no time, and half a day with
    // no whole days shows no date.
    EXPECT_EQ(FormatAsDate(At(2008, 12, 25), "general date"), "12/25/2008");
    EXPECT_EQ(FormatAsDate(DateTime(0.5), "general date"), "12:00:00 PM");
    EXPECT_EQ(CStr(Variant(d)), "12/25/2008 2:05:09 PM");
    // Hour 0 is written as 12 on the 12-hour clock.
    EXPECT_EQ(FormatAsDate(At(2008, 12, 25, 0, 5), "hh:mm AM/PM"), "12:05 AM");
}

TEST_F(DateTest, FormatFollowsTheLocale) {
    Locale dotted = Locale::UsEnglish();
    // The slash in a pattern stands for the locale's separator and is not copied as it is.
    dotted.dateSeparator = ".";
    {
        ScopedLocale scope(dotted);
        EXPECT_EQ(FormatAsDate(At(2009, 5, 3), "m/d/yyyy"), "5.3.2009");
    }
    ScopedLocale uk(Locale::DayFirst());
    // The same named format changes with the locale, here in the order of day and month and in the
    // 24-hour clock.
    EXPECT_EQ(FormatAsDate(At(2008, 12, 25, 14, 5, 9), "general date"), "25/12/2008 14:05:09");
    EXPECT_EQ(FormatAsDate(At(2008, 12, 5), "long date"), "05 December 2008");
}

// The locale decides only where both readings are possible: 5/3/2009 is 3 May or 5 March, but
// 25/12/2008 fits one way whatever the order. Two-digit years split at 30, so 29 is 2029 and 30 is
// 1930. A month and year without a day give the first, and a time alone falls on the zero date,
// 1899-12-30. Text left over at the end makes the whole thing no date, apart from a closing full
// stop or spaces.
TEST_F(DateTest, ReadsDateTextsUnderBothOrders) {
    struct Case { const char* text; const char* monthFirst; const char* dayFirst; };
    const Case cases[] = {
        {"12/25/2008", "2008-12-25 00:00:00", "2008-12-25 00:00:00"},  // only one way fits
        {"25/12/2008", "2008-12-25 00:00:00", "2008-12-25 00:00:00"},
        {"5/3/2009", "2009-05-03 00:00:00", "2009-03-05 00:00:00"},
        {"5-3-2009", "2009-05-03 00:00:00", "2009-03-05 00:00:00"},
        {"5.3.2009", "2009-05-03 00:00:00", "2009-03-05 00:00:00"},
        {"3 May 2009 14:22", "2009-05-03 14:22:00", "2009-05-03 14:22:00"},
        {"June 5", "2010-06-05 00:00:00", "2010-06-05 00:00:00"},
        {"5-Jun-09", "2009-06-05 00:00:00", "2009-06-05 00:00:00"},
        {"2008-12-25", "2008-12-25 00:00:00", "2008-12-25 00:00:00"},
        {"Dec 25, 2008 10:30:00 PM", "2008-12-25 22:30:00", "2008-12-25 22:30:00"},
        {"Thursday, December 25, 2008", "2008-12-25 00:00:00", "2008-12-25 00:00:00"},
        {"SEPT 9 2009", "2009-09-09 00:00:00", "2009-09-09 00:00:00"},
        {"June 2009", "2009-06-01 00:00:00", "2009-06-01 00:00:00"},
        {"12/2008", "2008-12-01 00:00:00", "2008-12-01 00:00:00"},
        {"12/25", "2010-12-25 00:00:00", "2010-12-25 00:00:00"},
        {"12/25/08", "2008-12-25 00:00:00", "2008-12-25 00:00:00"},
        {"1/1/30", "1930-01-01 00:00:00", "1930-01-01 00:00:00"},
        {"1/1/29", "2029-01-01 00:00:00", "2029-01-01 00:00:00"},
        {"14:22", "1899-12-30 14:22:00", "1899-12-30 14:22:00"},
        {"2:22 PM", "1899-12-30 14:22:00", "1899-12-30 14:22:00"},
        {"12:00 AM", "1899-12-30 00:00:00", "1899-12-30 00:00:00"},
        {"  12/25/2008  2:22:05 pm ", "2008-12-25 14:22:05", "2008-12-25 14:22:05"},
        // Stretches of running text as a date scanner cuts them out.
        {"12 Apr 2007 09:15:00 ", "2007-04-12 09:15:00", "2007-04-12 09:15:00"},
        {"12 Apr 2007 09:15:00 G", "(no date)", "(no date)"},
        {"June 3, 2008.", "2008-06-03 00:00:00", "2008-06-03 00:00:00"},
        {"on June 3, 2008.", "(no date)", "(no date)"},
        {"3/5/08)", "(no date)", "(no date)"},
        {"3/5/08", "2008-03-05 00:00:00", "2008-05-03 00:00:00"},
        {"12/25/08 b", "(no date)", "(no date)"},
        {"Dec 3, 2008 10:15", "2008-12-03 10:15:00", "2008-12-03 10:15:00"},
        {"", "(no date)", "(no date)"},
        {"word", "(no date)", "(no date)"},
        {"5", "(no date)", "(no date)"},
        {"Date:12/25/2008", "(no date)", "(no date)"},
        {"13/13/2008", "(no date)", "(no date)"},
        {"2/30/2009", "(no date)", "(no date)"},
        {"25:00", "(no date)", "(no date)"},
        {"12:61", "(no date)", "(no date)"},
        {"13:00 PM", "(no date)", "(no date)"},
        {"12/25/2008 x", "(no date)", "(no date)"},
        {"June 5 July", "(no date)", "(no date)"},
        {"1/2/3/4", "(no date)", "(no date)"},
    };
    for (const auto& c : cases) {
        {
            // The inner block ends the US locale before the day-first one is set, so each parse
            // runs under just one of them.
            ScopedLocale us(Locale::UsEnglish());
            EXPECT_EQ(Show(ParseDateText(c.text)), c.monthFirst) << '"' << c.text << "\" month first";
            // IsDate has to agree with the parser on each row, so it is checked against the same
            // column.
            EXPECT_EQ(IsDate(c.text), std::string(c.monthFirst) != "(no date)") << c.text;
        }
        ScopedLocale uk(Locale::DayFirst());
        EXPECT_EQ(Show(ParseDateText(c.text)), c.dayFirst) << '"' << c.text << "\" day first";
    }
}

TEST_F(DateTest, ExplicitOrderNeverSwaps) {
    ScopedLocale us(Locale::UsEnglish());  // the locale's order must not matter
    EXPECT_EQ(Show(ParseDateInOrder("5/3/2009", DateOrder::DMY)), "2009-03-05 00:00:00");
    EXPECT_EQ(Show(ParseDateInOrder("5/3/09", DateOrder::DMY)), "2009-03-05 00:00:00");
    EXPECT_EQ(Show(ParseDateInOrder("5/3/2009", DateOrder::MDY)), "2009-05-03 00:00:00");
    // With an order given, 25 cannot be a month and the parse fails; the other order is not tried.
    EXPECT_EQ(Show(ParseDateInOrder("25/12/2008", DateOrder::MDY)), "(no date)");
    EXPECT_EQ(Show(ParseDateInOrder("12/25/2008", DateOrder::DMY)), "(no date)");
    // A text that starts with the year is read as year, month, day under either order, and a month
    // given by name leaves nothing to choose.
    EXPECT_EQ(Show(ParseDateInOrder("2009-03-05", DateOrder::DMY)), "2009-03-05 00:00:00");
    EXPECT_EQ(Show(ParseDateInOrder("3 May 2009 14:22", DateOrder::MDY)), "2009-05-03 14:22:00");
    // A date written in a chosen order reads back as the same date.
    for (DateOrder o : {DateOrder::DMY, DateOrder::MDY}) {
        // Day and month are both below 13, so a mixed-up order would give 4 July instead of
        // failing, and the comparison would catch it.
        DateTime d = At(2009, 4, 7);
        std::string text = FormatAsDate(d, o == DateOrder::DMY ? "d/m/yyyy" : "m/d/yyyy");
        EXPECT_EQ(ParseDateInOrder(text, o), d) << text;
    }
}

TEST_F(DateTest, ConversionsUseTheLocale) {
    {
        ScopedLocale us(Locale::UsEnglish());
        EXPECT_EQ(CDate(Variant("5/3/2009")), At(2009, 5, 3));
        // The time in the text is read but dropped; TimeValue below does the opposite and drops
        // the date.
        EXPECT_EQ(DateValue("5/3/2009 14:22"), At(2009, 5, 3));
        EXPECT_EQ(TimeValue("5/3/2009 14:22"), DateTime(SerialFromHms(14, 22, 0)));
        // 13 is VB's type mismatch, raised where ParseDateText would just return no date.
        EXPECT_EQ(RaisedNumber([] { DateValue("word"); }), 13);
        EXPECT_EQ(RaisedNumber([] { CDate(Variant("word")); }), 13);
    }
    ScopedLocale uk(Locale::DayFirst());
    EXPECT_EQ(CDate(Variant("5/3/2009")), At(2009, 3, 5));
    EXPECT_TRUE(IsDate(Variant(At(2009, 3, 5))));
    // A plain number is not taken for a date, even though dates are stored as numbers.
    EXPECT_FALSE(IsDate(Variant(5)));
}

TEST_F(DateTest, ClockReadsTheSource) {
    EXPECT_EQ(Now(), At(2010, 7, 1, 9, 30, 15));
    EXPECT_EQ(Date(), At(2010, 7, 1));
    EXPECT_EQ(Time(), DateTime(SerialFromHms(9, 30, 15)));
    // Seconds since midnight: 32400 + 1800 + 15 = 34215.
    EXPECT_NEAR(Timer(), 9 * 3600 + 30 * 60 + 15, 1e-6);
    // Drops the fixture's clock partway through the test to show that Now then reads the real one.
    SetNowSource({});
    DateTime real = Now();
    EXPECT_GT(real.value, At(2020, 1, 1).value);
}

// Adding months or years keeps the day where it can and otherwise takes the last day of the month:
// 31 January plus one month is 28 February. Steps of months carry over years, so January 2009
// minus 13 months is December 2007. Interval names ignore case.
TEST_F(DateTest, DateAddAndSerials) {
    struct Case { const char* iv; double n; DateTime from, to; };
    const Case cases[] = {
        {"m", 1, At(2009, 1, 31), At(2009, 2, 28)},
        {"m", -13, At(2009, 1, 15), At(2007, 12, 15)},
        {"yyyy", 1, At(2008, 2, 29), At(2009, 2, 28)},
        {"q", 1, At(2009, 11, 15), At(2010, 2, 15)},
        {"d", -1, At(2009, 3, 1), At(2009, 2, 28)},
        {"ww", 2, At(2009, 1, 1), At(2009, 1, 15)},
        {"h", 25, At(2009, 1, 1), At(2009, 1, 2, 1)},
        {"n", -30, At(2009, 1, 1, 0, 10), At(2008, 12, 31, 23, 40)},
        {"S", 61, At(2009, 1, 1), At(2009, 1, 1, 0, 1, 1)},
        {"d", 1, At(1899, 12, 29, 6), At(1899, 12, 30, 6)},  // across the zero date
    };
    // Both sides go through Show, so they are compared to the second and tiny rounding differences
    // in the fractions do not matter.
    for (const auto& c : cases) EXPECT_EQ(Show(DateAdd(c.iv, c.n, c.from)), Show(c.to)) << c.iv << " " << c.n;
    EXPECT_EQ(RaisedNumber([] { DateAdd("x", 1, DateTime(0)); }), 5);
    // The year would be 10899, past the last year a VB date can hold, 9999.
    EXPECT_EQ(RaisedNumber([] { DateAdd("yyyy", 9000, DateTime(0)); }), 5);
    EXPECT_EQ(DateSerial(9, 1, 1), At(2009, 1, 1));
    // Parts out of range carry over: month 13 is January of the next year, and day 0 is the last
    // day of the month before.
    EXPECT_EQ(DateSerial(2009, 13, 1), At(2010, 1, 1));
    EXPECT_EQ(DateSerial(2009, 3, 0), At(2009, 2, 28));
    // The result is not cut to one day: 25 hours stay one day and one hour.
    EXPECT_EQ(TimeSerial(25, 0, 0).value, 25.0 / 24);
    EXPECT_EQ(Weekday(At(2008, 12, 25)), 5);
    // The second argument names the first day of the week. Counted from Monday, Thursday is 4
    // instead of 5.
    EXPECT_EQ(Weekday(At(2008, 12, 25), 2), 4);
    // The day before the zero date has the value -1, so the weekday sum must also hold for
    // negative numbers.
    EXPECT_EQ(Weekday(At(1899, 12, 29)), 6);
    EXPECT_EQ(MonthName(1), "January");
    EXPECT_EQ(MonthName(12, true), "Dec");
    EXPECT_EQ(WeekdayName(1), "Sunday");
    EXPECT_EQ(WeekdayName(1, true, 2), "Mon");
    EXPECT_EQ(RaisedNumber([] { MonthName(13); }), 5);
}

// Most intervals count the borders crossed, not the time that passed: 31 December to 1 January is
// a whole "yyyy", and two minutes around midnight are one "d". "w" is different and counts full
// spans of seven days, so 13 days give 1. "ww" counts the Sundays reached, so Saturday to Sunday
// is already 1 while Sunday to the next Saturday is 0. Going backwards gives a negative count.
TEST_F(DateTest, DateDiffCountsBoundaries) {
    struct Case { const char* iv; DateTime a, b; long n; };
    const Case cases[] = {
        {"d", At(2009, 1, 1, 23, 59), At(2009, 1, 2, 0, 1), 1},   // one midnight
        {"d", At(2009, 1, 2, 0, 1), At(2009, 1, 1, 23, 59), -1},
        {"d", At(2009, 1, 1), At(2009, 1, 1, 23, 59), 0},
        {"d", At(2009, 1, 1, 12), At(2009, 1, 8, 1), 7},
        {"d", At(1899, 12, 29, 18), At(1899, 12, 30, 6), 1},      // negative date values
        {"y", At(2009, 1, 1), At(2009, 3, 1), 59},
        {"yyyy", At(2008, 12, 31), At(2009, 1, 1), 1},
        {"q", At(2009, 3, 31), At(2009, 4, 1), 1},
        {"m", At(2009, 1, 31), At(2009, 2, 1), 1},
        {"h", At(2009, 1, 1, 10, 59), At(2009, 1, 1, 11, 0), 1},
        {"n", At(2009, 1, 1, 10, 59, 59), At(2009, 1, 1, 11, 0, 0), 1},
        {"s", At(2009, 1, 1), At(2009, 1, 2), 86400},
        {"w", At(2009, 1, 1), At(2009, 1, 14), 1},
        {"ww", At(2009, 1, 3), At(2009, 1, 4), 1},                // Saturday to Sunday
        {"ww", At(2009, 1, 4), At(2009, 1, 10), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DateDiff(c.iv, c.a, c.b), c.n) << c.iv << " " << Show(c.a) << " " << Show(c.b);
    EXPECT_EQ(RaisedNumber([] { DateDiff("z", DateTime(0), DateTime(1)); }), 5);
}
