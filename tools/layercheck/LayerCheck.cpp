// LayerCheck: the table's reader and the walk over the tree.
#include "tools/layercheck/LayerCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layercheck {

namespace {

// Reads a table of units and allowed arrows, then holds the includes of a source tree against it.
// The parser fills the prefix and arrow maps; what a unit reaches through its arrows is worked out
// on first demand and cached. The tree walk maps each source file and each include target to a
// unit and asks the table whether the pair is allowed. The table must be parsed before the walk,
// since a file without a unit is passed over.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool isSource(const fs::path& p) {
    const std::string e = p.extension().string();
    return e == ".h" || e == ".hpp" || e == ".cpp" || e == ".cc" || e == ".inl";
}

// Judges by the last path component alone, so "SDL2/SDL_mixer.h" counts as well as "SDL.h".
bool isSdlHeader(const std::string& name) {
    const std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    return base.rfind("SDL", 0) == 0;
}

} // namespace

bool Table::parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        if (w[0] == "unit") {
            if (w.size() < 4 || w[2] != "=") {
                error = "line " + std::to_string(n) + ": want \"unit <name> = <path prefix>...\"";
                return false;
            }
            for (size_t i = 3; i < w.size(); ++i) m_prefixToUnit[w[i]] = w[1];
        } else if (w.size() >= 2 && w[1] == "->") {
            auto& to = m_arrows[w[0]];
            for (size_t i = 2; i < w.size(); ++i) to.insert(w[i]);
            // A name that is neither a known prefix nor a unit named so far becomes its own path
            // prefix. Only the left side of an arrow does this, so a folder named solely on the
            // right gets no prefix here.
            if (w[0] != kSdl && !m_prefixToUnit.count(w[0]) &&
                std::none_of(m_prefixToUnit.begin(), m_prefixToUnit.end(),
                             [&](const auto& p) { return p.second == w[0]; }))
                m_prefixToUnit[w[0]] = w[0];
        } else {
            error = "line " + std::to_string(n) + ": want \"<unit> -> <unit>...\" or \"unit <name> = <prefix>...\"";
            return false;
        }
    }
    // Cached reaches were built from the earlier arrows and would be stale now.
    m_closure.clear();
    return true;
}

// A prefix must end where the path ends, or at '/' or '.': "play/ChainModel" matches
// "play/ChainModel.h" but not "play/ChainModelView.h". The longest match lets a unit carve single
// files out of a folder that belongs to another.
std::string Table::unitOf(const std::string& path) const {
    std::string best, unit;
    for (const auto& [prefix, name] : m_prefixToUnit) {
        const bool match = path.compare(0, prefix.size(), prefix) == 0 &&
                           (path.size() == prefix.size() || path[prefix.size()] == '/' || path[prefix.size()] == '.');
        if (match && prefix.size() > best.size()) best = prefix, unit = name;
    }
    return unit;
}

const std::set<std::string>& Table::reach(const std::string& unit) const {
    auto done = m_closure.find(unit);
    if (done != m_closure.end()) return done->second;
    std::set<std::string>& out = m_closure[unit]; // empty while being computed: cycles end here
    // Gathered apart from the cache entry, because a unit that leads back to itself has that very
    // entry iterated below.
    std::set<std::string> all;
    auto it = m_arrows.find(unit);
    if (it != m_arrows.end()) {
        for (const std::string& to : it->second) {
            if (to == "*") {
                // The star takes in the units that have a prefix; SDL gets none from an arrow
                // line, so it still has to be named.
                for (const auto& [prefix, name] : m_prefixToUnit) all.insert(name);
                continue;
            }
            all.insert(to);
            if (to == kSdl) continue;
            // With a -> b and b -> SDL c, a reaches b and c but not SDL.
            for (const std::string& further : reach(to))
                if (further != kSdl) all.insert(further);
        }
    }
    out = std::move(all);
    return out;
}

bool Table::allows(const std::string& from, const std::string& to) const {
    if (from.empty() || to.empty() || from == to) return true;
    return reach(from).count(to) > 0;
}

std::string Violation::text() const {
    return file + ":" + std::to_string(line) + ": includes \"" + include + "\": " + fromUnit + " may not include " + toUnit;
}

std::vector<Violation> checkTree(const std::string& top, const Table& table) {
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Violation> out;
    const fs::path root(top);
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == "build" || name.rfind('.', 0) == 0)) {
            // Has to come before the loop's increment, which would otherwise step into the folder.
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && isSource(it->path())) files.push_back(it->path());
    }
    // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string rel = fs::relative(file, root).generic_string();
        const std::string from = table.unitOf(rel);
        if (from.empty()) continue;
        std::ifstream in(file);
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            ++n;
            std::smatch m;
            if (!std::regex_search(line, m, includeLine)) continue;
            const std::string inc = m[2];
            std::string to;
            // Tested before the quote style, so SDL headers count in either form, while other
            // angle-bracket includes leave the unit empty and pass.
            if (isSdlHeader(inc)) {
                to = kSdl;
            } else if (m[1] == "\"") {
                const fs::path beside = file.parent_path() / inc;
                // From play/ChainModel.cpp, an existing "../vesk/hTimer.h" becomes
                // "vesk/hTimer.h", the top-relative form with '/' that the prefixes are matched
                // against.
                const std::string target = fs::exists(beside) ? fs::relative(beside, root).lexically_normal().generic_string() : inc;
                to = table.unitOf(target);
            }
            if (!to.empty() && !table.allows(from, to)) out.push_back({rel, n, inc, from, to});
        }
    }
    return out;
}

} // namespace layercheck
