// Logging to the system log and developer message boxes.
//
//   __QZLOG(__FILE__, __LINE__)("LEVEL: %d goals", n);   // "file(line):  ★★QZLOG输出：LEVEL: 3 goals\r\n"
//   __QZLOG2("V%d.%03d\n", 3, 406);                       // the bare message
//
// Formats and texts of the plain forms are GBK, of the UTF8 forms UTF-8. The log calls share static
// buffers of 65536 bytes (longer output is cut) and the stored file and line of __QZLOG: main thread
// only.
#pragma once

#include <string>

using QZLogPrinter = void (*)(const char* format, ...);

// Stores `file` (GBK, not copied: pass a literal such as __FILE__) and `line`, and returns the printer
// that writes one line: "%s(%d):  ★★QZLOG输出：" with them, the formatted message and "\r\n".
QZLogPrinter __QZLOG(const char* file, int line);
// The same with a UTF-8 format (the prefix is converted to UTF-8).
QZLogPrinter __QZUTF8LOG(const char* file, int line);
// The formatted message alone.
void __QZLOG2(const char* format, ...) __attribute__((format(printf, 1, 2)));
void __QZUTF8LOG2(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As __QZLOG and __QZLOG2 while the log switch is on; nothing otherwise.
QZLogPrinter __QZLOG_IF_ENABLED(const char* file, int line);
void __QZLOG2_IF_ENABLED(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Desktop builds only: the bare message; nothing on the phone.
void __QZLOG_WIN32_ONLY(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The log switch of the _IF_ENABLED forms, off at start.
void qz_logSetEnabled(bool enabled);
bool qz_logIsEnabled();

// Formats the text (qz_vformat: at most 4095 bytes), converts title and text to wide text and shows
// them with qz_osMsgBox; does not wait for the user. Title and format GBK / UTF-8.
void qz_msgBox(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
void qz_msgBoxUTF8(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
