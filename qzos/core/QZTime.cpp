// Wall-clock time of the framework.
#include "qzos/core/QZTime.h"

#include <ctime>
#include <sys/time.h>

// Reads the system clock through gettimeofday, either as one double of seconds or split into
// calendar fields; the qz_time functions only forward to their qz_os counterparts.
double qz_osNowSec()
{
    timeval tv {};
    ::gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

double qz_timeNowSec()
{
    return qz_osNowSec();
}

QZDateTime qz_osGetDateTime(bool utc)
{
    timeval tv {};
    ::gettimeofday(&tv, nullptr);
    const time_t now = tv.tv_sec;
    tm local {};
    ::localtime_r(&now, &local);
    tm fields = local;
    if (utc)
        ::gmtime_r(&now, &fields);

    QZDateTime dt {};
    dt.year = fields.tm_year + 1900;
    dt.month = fields.tm_mon + 1;
    dt.day = fields.tm_mday;
    dt.hour = fields.tm_hour;
    dt.minute = fields.tm_min;
    dt.second = fields.tm_sec;
    dt.millisecond = static_cast<int32_t>(tv.tv_usec / 1000);
    // tm_gmtoff counts seconds east of UTC, hence the minus: 28800 gives -480. It comes from local
    // even when UTC fields are wanted.
    dt.minutesWest = static_cast<int32_t>(-local.tm_gmtoff / 60);
    dt.seconds = static_cast<int64_t>(now);
    dt.isUtc = utc ? 1 : 0;
    return dt;
}

QZDateTime qz_timeGetLocal(bool utc)
{
    return qz_osGetDateTime(utc);
}
