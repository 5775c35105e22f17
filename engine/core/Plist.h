// Reading XML property lists (the format of sprite-frame atlases and particle files) and the
// brace notation of their geometry strings ("{x,y}", "{{x,y},{w,h}}").
#pragma once

#include "engine/core/Value.h"
#include "engine/math/Vec2.h"

#include <string>

namespace eng {

class Plist {
public:
    // Parses a whole document. On failure returns false and, when `error` is given, sets a message
    // "line N: what" (1-based line of the XML text).
    static bool parse(const std::string& xml, Value& root, std::string* error = nullptr);
    // Reads `name` through FileUtils and parses it; the root must be a dictionary. An empty map on
    // any failure, which is logged as "PLIST: <name>: line N: what" (missing files too).
    static ValueMap readFile(const std::string& name);
    // The same, telling a missing or broken file apart from an empty dictionary.
    static bool readFile(const std::string& name, ValueMap& out, std::string* error = nullptr);

    // "{1,2}" -> (1, 2); "{{1,2},{3,4}}" -> rect (1, 2, 3, 4). Spaces are allowed; a malformed
    // string gives zeros and false from the checked forms.
    static Vec2 pointFromString(const std::string& s);
    static Size sizeFromString(const std::string& s);
    static Rect rectFromString(const std::string& s);
    static bool parsePoint(const std::string& s, Vec2& out);
    static bool parseRect(const std::string& s, Rect& out);
};

} // namespace eng
