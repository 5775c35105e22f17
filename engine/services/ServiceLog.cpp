// Log lines of the engine services, written whole to standard error.
#include "engine/services/ServiceLog.h"

#include <cstdarg>
#include <cstdio>

namespace eng {

void serviceLog(const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", line);  // one call, so that lines of two threads do not interleave
}

} // namespace eng
