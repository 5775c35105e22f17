// Logging to the system log and developer message boxes.
#include "qzos/core/QZLog.h"

#include "qzos/core/QZPlatform.h"
#include "qzos/core/QZString.h"
#include "qzos/core/QZText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// "%s(%d):  ★★QZLOG输出：" in GBK.
const char kPrefixFormat[] = "%s(%d):  \xA1\xEF\xA1\xEFQZLOG\xCA\xE4\xB3\xF6\xA3\xBA";

// Size of each working buffer, terminator included; longer messages are cut. The buffers are
// static and shared by all the printers, so each call overwrites the last one's text and calls
// must not overlap.
constexpr size_t kBufferSize = 65536;
char s_prefix[kBufferSize];
char s_message[kBufferSize];
char s_text[kBufferSize];

// Only the pointer is kept, so the name must stay valid until the printer has run; a string
// literal such as __FILE__ does.
const char* s_file = "";
int s_line = 0;
bool s_enabled = false;

enum class Encoding { Gbk, Utf8 };

std::wstring toWide(const char* text, Encoding encoding)
{
    return encoding == Encoding::Gbk ? qz_gbkToWchar(text) : qz_utf8ToWchar(text);
}

void writeLine(const char* format, va_list args, Encoding encoding)
{
    std::vsnprintf(s_message, kBufferSize, format, args);
    // The prefix is written in the message's own encoding, because the joined text is converted to
    // wide characters in one go. The UTF-8 format is converted once, on first use.
    if (encoding == Encoding::Gbk) {
        std::snprintf(s_prefix, kBufferSize, kPrefixFormat, s_file, s_line);
    } else {
        static const std::string utf8Format = qz_gbkToUtf8(kPrefixFormat);
        std::snprintf(s_prefix, kBufferSize, utf8Format.c_str(), s_file, s_line);
    }
    // "%s%s\r\n" of prefix and message, cut to the buffer (the line break is cut last).
    size_t n = 0;
    for (const char* part : {static_cast<const char*>(s_prefix), static_cast<const char*>(s_message), "\r\n"}) {
        // n never exceeds kBufferSize − 1, so the subtraction cannot wrap and a byte remains for
        // the terminator. With a 40-byte prefix and a full message of 65535 bytes, 65495 bytes of
        // the message fit and the line break is dropped.
        const size_t take = std::min(std::strlen(part), kBufferSize - 1 - n);
        std::memcpy(s_text + n, part, take);
        n += take;
    }
    s_text[n] = '\0';
    qz_osLog(toWide(s_text, encoding));
}

void writeBare(const char* format, va_list args, Encoding encoding)
{
    std::vsnprintf(s_message, kBufferSize, format, args);
    qz_osLog(toWide(s_message, encoding));
}

void printGbk(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(format, args, Encoding::Gbk);
    va_end(args);
}

void printUtf8(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeLine(format, args, Encoding::Utf8);
    va_end(args);
}

void printNothing(const char*, ...) {}

} // namespace

// Stores the position and returns the printer, so that a call reads __QZLOG(file, line)(format,
// ...). The printer reads the position when it runs, so call it before the next __QZLOG() or
// __QZUTF8LOG() replaces it.
QZLogPrinter __QZLOG(const char* file, int line)
{
    s_file = file ? file : "";
    s_line = line;
    return &printGbk;
}

QZLogPrinter __QZUTF8LOG(const char* file, int line)
{
    s_file = file ? file : "";
    s_line = line;
    return &printUtf8;
}

void __QZLOG2(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeBare(format, args, Encoding::Gbk);
    va_end(args);
}

void __QZUTF8LOG2(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeBare(format, args, Encoding::Utf8);
    va_end(args);
}

QZLogPrinter __QZLOG_IF_ENABLED(const char* file, int line)
{
    // While logging is off the caller still gets a callable printer, so its arguments are
    // evaluated all the same; the stored position stays unchanged.
    return s_enabled ? __QZLOG(file, line) : &printNothing;
}

void __QZLOG2_IF_ENABLED(const char* format, ...)
{
    if (!s_enabled)
        return;
    va_list args;
    va_start(args, format);
    writeBare(format, args, Encoding::Gbk);
    va_end(args);
}

// The condition is "not Android", so every other platform logs here, not just Windows.
void __QZLOG_WIN32_ONLY(const char* format, ...)
{
#if !defined(__ANDROID__)
    va_list args;
    va_start(args, format);
    writeBare(format, args, Encoding::Gbk);
    va_end(args);
#else
    (void)format;
#endif
}

void qz_logSetEnabled(bool enabled)
{
    // Affects only the two _IF_ENABLED functions; the others write regardless.
    s_enabled = enabled;
}

bool qz_logIsEnabled()
{
    return s_enabled;
}

void qz_msgBox(const char* title, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formats into its own string and not the static buffers, so a box leaves a pending log text
    // alone. The title is shown as it is and not treated as a format.
    std::string text = qz_vformat(format, args);
    va_end(args);
    qz_osMsgBox(qz_gbkToWchar(title ? title : ""), qz_gbkToWchar(text));
}

void qz_msgBoxUTF8(const char* title, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = qz_vformat(format, args);
    va_end(args);
    qz_osMsgBox(qz_utf8ToWchar(title ? title : ""), qz_utf8ToWchar(text));
}
