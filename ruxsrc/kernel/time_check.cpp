/* Recognising a date ("d.m.y", "m/d/y", "d-m-y") or a time of day ("h:m:s.f") in a text. */
#include <cctype>
#include <cstdio>

#include "rux_kernel.h"

namespace {

/* Larger numbers are not part of any date or time and would overflow. */
constexpr long long kMaxNumber = 999999999;

bool is_leap(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int month_length(long long year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

/* Days since 1 January 1970 of the proleptic Gregorian calendar. */
long long day_number(long long year, int month, int day) {
    /* Years begin on 1 March so that a leap day ends its year; 400 years
     * (146097 days) are added so that January of year 0 stays positive. */
    constexpr long long kCycleYears = 400, kCycleDays = 146097;
    constexpr long long kMarchOfYear0To1970 = 719468;
    const long long y = (month <= 2 ? year - 1 : year) + kCycleYears;
    const long long m = month <= 2 ? month + 9 : month - 3; /* 0 = March        */
    const long long days_before_month = (153 * m + 2) / 5;  /* 31,30,31,30,31.. */
    const long long days = 365 * y + y / 4 - y / 100 + y / 400 + days_before_month + day - 1;
    return days - kCycleDays - kMarchOfYear0To1970;
}

/* Reads an unsigned decimal number at *p; false when none or too large. */
bool read_number(const char *&p, long long &value) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p - '0');
        if (value > kMaxNumber) return false;
        ++p;
    }
    return true;
}

} // namespace

extern "C" int rux_is_time(const char *text, int order, double *value) {
    if (text == nullptr) return 0;
    const char *p = text;
    long long num[3] = {0, 0, 0};
    int count = 0;
    char sep = '\0';
    double fraction = 0.0;
    if (!read_number(p, num[count++])) return 0;
    while (*p != '\0') {
        const char c = *p;
        const bool date_sep = c == '-' || c == '.' || c == '/';
        if (sep == ':' && count == 3 && c == '.') {
            /* the fraction of the seconds runs to the end of the text */
            double scale = 0.1;
            ++p;
            if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
            for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, scale /= 10)
                fraction += (*p - '0') * scale;
            if (*p != '\0') return 0;
            break;
        }
        if (!(date_sep || c == ':') || (sep != '\0' && c != sep) || count == 3) return 0;
        sep = c;
        ++p;
        if (!read_number(p, num[count++])) return 0;
    }

    if (sep == ':') {
        const long long minutes = num[1], seconds = num[2];
        if (minutes > 59 || seconds > 59) return 0;
        if (value) *value = static_cast<double>(num[0] * 3600 + minutes * 60 + seconds) + fraction;
        return 1;
    }
    if (sep == '\0' || count < 3) return 0; /* a date needs day, month and year */
    if (order != 1 && order != -1) {
        std::fprintf(stderr, "rux_is_time: illegal value (%d) of arg 2\n", order);
        return 0;
    }
    const long long day = order == 1 ? num[0] : num[1];
    const long long month = order == 1 ? num[1] : num[0];
    const long long year = num[2];
    if (month < 1 || month > 12) return 0;
    if (day < 1 || day > month_length(year, static_cast<int>(month))) return 0;
    if (value)
        *value =
            static_cast<double>(day_number(year, static_cast<int>(month), static_cast<int>(day)));
    return 2;
}
