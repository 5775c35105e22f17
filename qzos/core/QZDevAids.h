// Developer aids of the framework: timing probes that log milliseconds between marks, and a small
// self-test counter. Both act only while the developer aids are on (qz_dbgIsDebuggerPresent).
#pragma once

#include <string>

// Marks: whole run, big step, small step. Each logs at the source position the milliseconds since
// the three marks, then resets all three / the big and small marks / the small mark.
void __qz_timeDebugReset(const char* file, int line);
void __qz_timeDebugBigStep(const char* file, int line);
void __qz_timeDebugSmallStep(const char* file, int line);
// Closes (true) or reopens the probes.
void __qz_timeDebugClose(bool flag);

// Counts one assertion run (and a pass when `ok`); a failure is logged with its source position.
void __QZ_TEST_ASSERT(const char* file, int line, const char* function, bool ok);
// "断言结果★  RUN %d, PASS %d, ★★..." for the counts so far; with failures a message box first.
// The text is logged and returned (UTF-8).
std::string __QZ_TEST_RESULT();
// Forgets the counts and the marks (tests).
void __qz_devAidsReset();

#define QZ_TEST_ASSERT(ok) __QZ_TEST_ASSERT(__FILE__, __LINE__, __func__, (ok))
