/* Recognising dates and times of day in texts. */
#include <gtest/gtest.h>

#include "rux_all.h"

namespace {

// Feeds texts to the recogniser of dates and times and compares the kind it returns and the value
// it stores. Two table tests share this row type. Order 1 reads the day first and -1 the month
// first, while times are accepted with other orders too. Values start at -1, so a rejected text
// that stored something would show. Day numbers are compared only with each other, which leaves
// their origin open.
struct Case {
    const char *text;
    int order;
    int kind;     /* 2 date, 1 time, 0 invalid */
    double value; /* checked for times only */
};

TEST(IsTime, TimesOfDayAreCountedInSeconds) {
    const Case cases[] = {
        {"12:30:15.5", 1, 1, 45015.5},
        {"0:0:0", 1, 1, 0},
        {"23:59:59", 0, 1, 86399},
        {"12:30", 1, 1, 45000},
        {"1:02:03.25", 7, 1, 3723.25},
        {"24:61:00", 1, 0, 0},
        {"12:60", 1, 0, 0},
        {"12:00:60", 1, 0, 0},
        {"12:30.5", 1, 0, 0},
        {"12:30:15.", 1, 0, 0},
        {"12:30:15.5x", 1, 0, 0},
        {"12:30:15.5.1", 1, 0, 0},
        {"1:2:3:4", 1, 0, 0},
        {"12:", 1, 0, 0},
        {"12::30", 1, 0, 0},
        {":12:30", 1, 0, 0},
        {" 12:30", 1, 0, 0},
        {"12:30 ", 1, 0, 0},
        {"12:30-01", 1, 0, 0},
        {"12", 1, 0, 0},
        {"", 1, 0, 0},
        {"99999999999:00", 1, 0, 0},
    };
    // The value is hours * 3600 + minutes * 60 + seconds: 12:30:15.5 gives 43200 + 1800 + 15.5 =
    // 45015.5.
    for (const Case &k : cases) {
        double value = -1;
        EXPECT_EQ(rux_is_time(k.text, k.order, &value), k.kind) << k.text;
        EXPECT_EQ(value, k.kind ? k.value : -1) << k.text;
    }
    EXPECT_EQ(rux_is_time(nullptr, 1, nullptr), 0);
}

TEST(IsTime, DatesFollowTheGregorianCalendar) {
    const Case cases[] = {
        {"29.02.2000", 1, 2, 0},  {"29.02.2001", 1, 0, 0},  {"29/02/1900", 1, 0, 0},
        {"29-02-2400", 1, 2, 0},  {"29.2.2004", 1, 2, 0},   {"31.04.2000", 1, 0, 0},
        {"30.04.2000", 1, 2, 0},  {"31.12.1999", 1, 2, 0},  {"0.1.2000", 1, 0, 0},
        {"1.13.2000", 1, 0, 0},   {"1.0.2000", 1, 0, 0},    {"1.1.0", 1, 2, 0},
        {"02/29/2000", -1, 2, 0}, {"29/02/2000", -1, 0, 0}, {"12/31/1999", -1, 2, 0},
        {"1.2", 1, 0, 0},         {"1.2.2000.5", 1, 0, 0},  {"1.2-2000", 1, 0, 0},
        {"1.2.", 1, 0, 0},        {"1..2000", 1, 0, 0},     {"a1.2.2000", 1, 0, 0},
    };
    for (const Case &k : cases) {
        double value = -1;
        EXPECT_EQ(rux_is_time(k.text, k.order, &value), k.kind) << k.text;
        // The table holds no day numbers, so for an accepted date only the kind is checked.
        if (k.kind == 0) {
            EXPECT_EQ(value, -1) << k.text;
        }
    }
}

TEST(IsTime, DayNumbersCountCalendarDays) {
    auto day = [](const char *text, int order = 1) {
        double v = 0;
        EXPECT_EQ(rux_is_time(text, order, &v), 2) << text;
        return v;
    };
    EXPECT_EQ(day("1.3.2000") - day("29.2.2000"), 1);
    // 1900 is divisible by 100 but not by 400, so it has no 29 February and the two days are
    // neighbours.
    EXPECT_EQ(day("1.3.1900") - day("28.2.1900"), 1);
    EXPECT_EQ(day("1.3.2001") - day("28.2.2001"), 1);
    EXPECT_EQ(day("1.1.2001") - day("1.1.2000"), 366);
    EXPECT_EQ(day("1.1.1901") - day("1.1.1900"), 365);
    EXPECT_EQ(day("1.1.2401") - day("1.1.2400"), 366);
    // Year 0 is accepted and counts as a leap year.
    EXPECT_EQ(day("1.1.1") - day("1.1.0"), 366);
    // 400 * 365 days plus 97 leap days.
    EXPECT_EQ(day("1.1.2000") - day("1.1.1600"), 146097); /* one 400-year cycle */
    EXPECT_EQ(day("31.12.1999") - day("24.12.1999"), 7);
    EXPECT_EQ(day("12/24/1999", -1), day("24.12.1999"));
}

TEST(IsTime, IllegalOrderIsReportedForDates) {
    double value = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(rux_is_time("1.1.2000", 0, &value), 0);
    EXPECT_EQ(rux_is_time("1.1.2000", 2, &value), 0);
    // Reading the capture ends it, so both calls come first and their messages are compared as one
    // text.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "rux_is_time: illegal value (0) of arg 2\nrux_is_time: illegal value (2) of arg 2\n");
    EXPECT_EQ(value, -1);
}

} // namespace
