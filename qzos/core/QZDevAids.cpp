// Timing probes and the self-test counter.
#include "qzos/core/QZDevAids.h"

#include "qzos/core/QZDebug.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZString.h"

#include <chrono>

namespace {

// Marks in seconds on the steady clock. A negative value means not started: the first probe then
// sets all three to now and logs 0 for each span.
double s_whole = -1, s_big = -1, s_small = -1;
bool s_closed = false;
int s_runs = 0, s_passes = 0;

double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Logs the three spans with `format` and returns now.
double probe(const char* file, int line, const char* format)
{
    const double t = nowSeconds();
    if (s_whole < 0) s_whole = s_big = s_small = t;
    // The time was taken before this call and becomes the new mark, so the cost of logging falls
    // into the next span.
    __QZUTF8LOG(file, line)(format, (t - s_whole) * 1000.0, (t - s_big) * 1000.0, (t - s_small) * 1000.0);
    return t;
}

bool active() { return !s_closed && qz_dbgIsDebuggerPresent(); }

} // namespace

void __qz_timeDebugReset(const char* file, int line)
{
    if (!active()) return;
    s_whole = s_big = s_small = probe(file, line, "全局清零：全长 %.02f 毫秒, 大步长 %.02f 毫秒，小步长 %.02f 毫秒");
}

void __qz_timeDebugBigStep(const char* file, int line)
{
    if (!active()) return;
    // probe reads the old marks before the assignment: with marks at 10.0, 12.0 and 12.5 and now
    // 13.0 it logs 3000, 1000 and 500 ms, then the big and small marks become 13.0.
    s_big = s_small = probe(file, line, "大步长清零：全长 %.02f 毫秒, 大步长 %.02f 毫秒，小步长 %.02f 毫秒");
}

void __qz_timeDebugSmallStep(const char* file, int line)
{
    if (!active()) return;
    s_small = probe(file, line, "运行时间：全长 %.02f 毫秒, 大步长 %.02f 毫秒，小步长 %.02f 毫秒");
}

void __qz_timeDebugClose(bool flag) { s_closed = flag; }

void __QZ_TEST_ASSERT(const char* file, int line, const char* function, bool ok)
{
    ++s_runs;
    if (ok) {
        ++s_passes;
        return;
    }
    __QZUTF8LOG2("%s(%d): %s() 测试出错 ■, ■test %d, pass %d■\n", file, line, function, s_runs, s_passes);
}

std::string __QZ_TEST_RESULT()
{
    // Without a single run this is true, since 0 == 0.
    const bool all = s_runs == s_passes;
    std::string text = qz_format("断言结果★  RUN %d, PASS %d, ★★%s", s_runs, s_passes, all ? "完美通过★★  ★" : "发现错误");
    if (!all) {
        // Shown before the failure count is appended, so the box lacks the count that the log and
        // the result carry.
        qz_msgBoxUTF8("测试没有通过", "%s", text.c_str());
        text += qz_format(" %d 个★\n", s_runs - s_passes);
    } else {
        text += "\n";
    }
    __QZUTF8LOG2("%s", text.c_str());
    return text;
}

void __qz_devAidsReset()
{
    s_whole = s_big = s_small = -1;
    s_closed = false;
    s_runs = s_passes = 0;
}
