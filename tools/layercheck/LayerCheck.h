// LayerCheck: which folder may include which. A table of units (path prefixes of the source tree)
// and the arrows between them; every quoted include and every SDL include of every source file is
// held against it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace layercheck {

// The pseudo-unit of the SDL headers (<SDL.h>, <SDL_mixer.h>, ...). Arrows to it are never
// inherited: a unit sees SDL only when its own line names it.
inline constexpr const char* kSdl = "SDL";

class Table {
public:
    // Reads the table text. Lines: "unit <name> = <prefix>..." names a unit made of path prefixes
    // (a unit named like a path without a "unit" line is that folder); "<name> -> <name>..." lists
    // what a unit may include, "*" standing for every unit. Units see what the units they may include
    // see. '#' starts a comment. Returns false and sets `error` ("line 3: ...") on a bad line.
    bool parse(const std::string& text, std::string& error);

    // The unit of a path relative to the tree's top: the one with the longest matching prefix
    // ("play/ChainModel" holds play/ChainModel.h and play/ChainModel.cpp), or "" for none.
    std::string unitOf(const std::string& path) const;
    // Whether unit `from` may include a file of unit `to`. A unit always includes itself; files of
    // no unit may be included by all and are not checked.
    bool allows(const std::string& from, const std::string& to) const;

private:
    std::map<std::string, std::string> m_prefixToUnit;
    std::map<std::string, std::set<std::string>> m_arrows;
    mutable std::map<std::string, std::set<std::string>> m_closure;
    const std::set<std::string>& reach(const std::string& unit) const;
};

struct Violation {
    std::string file;     // relative to the top
    int line = 0;
    std::string include;  // as written
    std::string fromUnit, toUnit;
    std::string text() const; // "play/ChainModel.cpp:4: includes "vesk/hTimer.h": play_rules may not include vesk"
};

// Every violation under `top` (folders `build`, `.git` and hidden ones skipped); files are .h, .hpp,
// .cpp, .cc and .inl. Quoted includes are taken relative to the including file when such a file
// exists, else relative to the top.
std::vector<Violation> checkTree(const std::string& top, const Table& table);

} // namespace layercheck
