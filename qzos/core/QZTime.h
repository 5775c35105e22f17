// Wall-clock time of the framework: seconds since 1970 and the broken-down date and time.
#pragma once

#include <cstdint>

// The broken-down time of qz_osGetDateTime.
struct QZDateTime {
    int32_t year;        // full year, e.g. 2015
    int32_t month;       // 1..12
    int32_t day;         // day of the month, 1..31
    int32_t hour;        // 0..23
    int32_t minute;      // 0..59
    int32_t second;      // 0..60
    int32_t millisecond; // 0..999
    int32_t minutesWest; // minutes west of UTC of the system time zone (UTC+8 gives -480)
    int64_t seconds;     // seconds since 1970-01-01 UTC (64 bits: correct past 2038)
    int32_t isUtc;       // 1: the fields above are UTC, 0: local time
};

// Seconds since 1970-01-01 UTC, microsecond resolution.
double qz_osNowSec();
double qz_timeNowSec();

// Now, broken down as UTC when `utc` is true, else as local time.
QZDateTime qz_osGetDateTime(bool utc);
QZDateTime qz_timeGetLocal(bool utc);
