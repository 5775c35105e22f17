// A small reader of XML property lists (dict, array, key, string, integer, real, true, false), for
// checking the atlases and particle files the asset pipeline writes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

struct PlistValue {
    enum class Kind { String, Integer, Real, Bool, Dict, Array };
    Kind kind = Kind::String;
    std::string text;                                       // string, or the number as written
    bool flag = false;
    std::map<std::string, std::shared_ptr<PlistValue>> dict;
    std::vector<std::shared_ptr<PlistValue>> array;

    const PlistValue* get(const std::string& key) const;    // null when absent or not a dict
    double number() const;                                  // integer or real; 0 otherwise
};

// Parses the text; on failure returns null and puts a message with the byte offset into `error`.
std::shared_ptr<PlistValue> parsePlist(const std::string& text, std::string& error);

// "{a,b}" -> two numbers; "{{a,b},{c,d}}" -> four numbers. False when the text is not of that form.
bool parsePlistNumbers(const std::string& text, std::vector<double>& out);
