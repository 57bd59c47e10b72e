/*
 * Checks how regional settings are derived from locale names and environment variables, and how
 * they steer the reading and writing of dates and numbers. The formatting and parsing calls take
 * no locale argument and use the current one, which is shared state. Tests therefore set it
 * through a ScopedLocale, or change the environment and call ResetLocale.
 */
#include "platform/vb/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/vb/datetime.h"
#include "platform/vb/format.h"

using namespace vb;

TEST(Locale, TakenFromLocaleNames) {
    Locale us = Locale::FromName("en_US.UTF-8");
    EXPECT_EQ(us.dateOrder, DateOrder::MDY);
    EXPECT_EQ(us.shortDateFormat, "m/d/yyyy");
    EXPECT_EQ(us.longTimeFormat, "h:nn:ss AM/PM");

    Locale de = Locale::FromName("de_DE");
    EXPECT_EQ(de.dateOrder, DateOrder::DMY);
    EXPECT_EQ(de.dateSeparator, ".");
    EXPECT_EQ(de.decimalSeparator, ",");
    EXPECT_EQ(de.thousandsSeparator, ".");
    // monthNames counts from 0, so index 2 is March.
    EXPECT_EQ(de.monthNames[2], "März");

    EXPECT_EQ(Locale::FromName("ja_JP").dateOrder, DateOrder::YMD);
    // Dates from one locale, numbers from another.
    Locale mixed = Locale::FromName("en_GB", "de_DE");
    EXPECT_EQ(mixed.dateOrder, DateOrder::DMY);
    EXPECT_EQ(mixed.decimalSeparator, ",");
    // Plain, empty and unknown names fall back to the US formats and do not fail.
    for (const char* plain : {"C", "POSIX", "", "xx_YY"}) {
        Locale l = Locale::FromName(plain);
        EXPECT_EQ(l.shortDateFormat, "m/d/yyyy") << plain;
        EXPECT_EQ(l.monthNames[0], "January") << plain;
    }
}

TEST(Locale, SystemSettingsComeFromTheEnvironment) {
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(Locale::FromSystem().decimalSeparator, ",");
    // LC_ALL overrides the single categories, so it has to go before LC_TIME and LC_NUMERIC can
    // show their effect.
    unsetenv("LC_ALL");
    setenv("LC_TIME", "en_GB.UTF-8", 1);
    setenv("LC_NUMERIC", "C", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    Locale l = Locale::FromSystem();
    EXPECT_EQ(l.dateOrder, DateOrder::DMY);
    // LC_NUMERIC wins over LANG here; German settings alone would give a comma.
    EXPECT_EQ(l.decimalSeparator, ".");
    ResetLocale();
    EXPECT_EQ(CurrentLocale().dateOrder, DateOrder::DMY);  // the default follows the system
    unsetenv("LC_TIME");
    unsetenv("LC_NUMERIC");
    unsetenv("LANG");
    // Without this second reset later tests could still see the locale taken from the variables
    // just removed.
    ResetLocale();
}

TEST(Locale, DatesReadAndWrittenInAForeignLocale) {
    ScopedLocale de(Locale::FromName("de_DE"));
    const DateTime d = DateFromParts({2008, 12, 25, 14, 5, 9});
    EXPECT_EQ(FormatAsDate(d, "long date"), "Donnerstag, 25. Dezember 2008");
    EXPECT_EQ(FormatAsDate(d, "general date"), "25.12.2008 14:05:09");
    EXPECT_EQ(FormatAsDate(d, "m/d/yyyy"), "12.25.2008");  // "/" is the locale's separator
    EXPECT_EQ(ParseDateText("25.12.2008 14:05:09"), d);
    EXPECT_EQ(ParseDateText("3. März 2009"), DateFromParts({2009, 3, 3}));
    EXPECT_EQ(ParseDateText("3 March 2009"), DateFromParts({2009, 3, 3}));  // English names are always read
    // The pattern is written with US signs in any locale; only the output gets the local ones.
    EXPECT_EQ(FormatAsNumber(1234.5, "#,##0.00"), "1.234,50");
    EXPECT_EQ(CStr(Variant(d)), "25.12.2008 14:05:09");
}

// The program writes dates as text (the general date, the long date) and
// reads them back later; that must give the same date under any settings.
TEST(Locale, WrittenDatesReadBackUnderEverySetting) {
    // The dates cover a day and month that could be swapped (2 January), a time without a date,
    // and one second after midnight.
    const DateTime dates[] = {
        DateFromParts({2008, 12, 25, 14, 5, 9}),
        DateFromParts({2009, 1, 2}),
        DateTime(SerialFromHms(9, 3, 0)),
        DateFromParts({1999, 7, 31, 0, 0, 1}),
    };
    for (const char* name : {"en_US", "en_GB", "de_DE", "fr_FR", "es_ES", "pt_BR", "ru_RU", "pl_PL", "fi_FI",
                             "sv_SE", "nl_NL", "tr_TR", "ja_JP", "zh_CN", "ko_KR", "ar_EG", "hi_IN"}) {
        ScopedLocale scope(Locale::FromName(name));
        for (DateTime d : dates) {
            const std::string general = FormatGeneralDate(d);
            EXPECT_EQ(ParseDateText(general), d) << name << ": " << general;
            // A serial below 1 holds only a time, so there is no long date to read back.
            if (d.value >= 1) {
                const std::string longDate = FormatAsDate(d, "long date");
                // The long date drops the time, so 14:05:09 is cut off with DateValue before
                // comparing.
                EXPECT_EQ(ParseDateText(longDate), DateValue(Variant(d))) << name << ": " << longDate;
            }
        }
    }
}
