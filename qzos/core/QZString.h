// String helpers of the framework: bounded formatting, joining, trimming, splitting, replacing and
// lower-casing byte strings (GBK or UTF-8 alike).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

// Formatted text of at most 4095 bytes (longer output is cut).
std::string qz_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string qz_vformat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// vsnprintf into `buffer` of `size` bytes (always NUL-terminated when size > 0); returns what
// vsnprintf returns.
int qz_snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// "{" + the strings joined by "," + "}".
std::string qz_toString(const std::vector<std::string>& strings);
// Without leading and trailing spaces, tabs, carriage returns and line feeds.
std::string qz_stringTrim(const std::string& text);
// The pieces between occurrences of `separator`; empty pieces in between are kept, a separator at the
// very end adds no empty last piece, and a text without the separator is one piece, itself.
std::vector<std::string> qz_stringSplit(const std::string& text, const std::string& separator);
// Every occurrence of `from` replaced by `to`, left to right, resuming after each replacement. An
// empty `from` changes nothing.
std::string qz_stringReplaceAll(const std::string& text, const std::string& from, const std::string& to);
std::wstring qz_stringReplaceAllW(const std::wstring& wide, const std::wstring& from, const std::wstring& to);
// The same with `gbkFrom` and `gbkTo` given as GBK text.
std::wstring qz_stringReplaceAllWA(const std::wstring& wide, const std::string& gbkFrom, const std::string& gbkTo);
// ASCII letters lowered, as tolower() of the default "C" locale does; other bytes unchanged.
std::string qz_stringToLower(const std::string& text);
