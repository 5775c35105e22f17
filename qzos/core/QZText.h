// Conversions between the three text forms of the program: GBK (code page 936, the game's own
// literals and INI keys), UTF-8 (the engine and the host) and wide text (one code point per element).
// Invalid input never fails: each bad character becomes "?".
#pragma once

#include <string>

std::wstring qz_gbkToWchar(const std::string& text);
std::string qz_wcharToGbk(const std::wstring& wide);
std::wstring qz_utf8ToWchar(const std::string& text);
std::string qz_wcharToUtf8(const std::wstring& wide);

// Through wide text; an all-ASCII input is returned unchanged.
std::string qz_gbkToUtf8(const std::string& text);
std::string qz_utf8ToGbk(const std::string& text);

// True when no byte is 0x80 or above; the text ends at its first 0 byte.
bool qz_isAscii(const char* text);
bool qz_isAscii(const std::string& text);

// Percent-encoding of the UTF-8 form: letters, digits and $-._!'()* stay, every other byte of the
// UTF-8 form becomes "%" and two upper-case hex digits.
std::string qz_wcharToUrl(const std::wstring& wide);
std::string qz_gbkToUrl(const std::string& text);
