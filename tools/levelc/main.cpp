// levelc: compiles the level sources into the level file, and dumps a level file back to text.
#include "tools/levelc/LevelSet.h"

#include "board/nodefile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: levelc build <folder> -o <nodesave.dat>\n"
                 "       levelc dump <nodesave.dat> -o <folder>\n");
    // Status 2 marks a bad command line; failures while building or dumping return 1.
    return 2;
}

// Ends with "nothing written", so it suits only failures that come before any output file is in
// place.
int report(const std::vector<std::string>& errors) {
    for (const std::string& e : errors) std::fprintf(stderr, "LEVEL: %s\n", e.c_str());
    std::fprintf(stderr, "LEVEL: nothing written\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The order is fixed: mode, input, "-o", output, so "build -o x.dat levels" gets the usage
    // text.
    if (args.size() != 4 || args[2] != "-o") return usage();
    const std::string& mode = args[0];
    const std::string& in = args[1];
    const std::string& out = args[3];
    std::vector<std::string> errors;

    if (mode == "build") {
        std::vector<uint8_t> bytes;
        if (!levelc::buildLevels(in, bytes, errors)) return report(errors);
        std::string err;
        if (!levelc::writeFileAtomically(out, bytes.data(), bytes.size(), err)) return report({err});
        return 0;
    }
    if (mode == "dump") {
        std::vector<uint8_t> bytes = nodefile::readFile(in);
        // An empty result covers both a missing and a zero-length file, hence the double wording.
        if (bytes.empty()) return report({in + ": missing or empty"});
        std::vector<std::pair<std::string, std::string>> files;
        // Every level is turned into text in memory first, so a failure here comes before the
        // first write.
        if (!levelc::dumpLevels(bytes, in, files, errors)) return report(errors);
        for (const auto& [name, text] : files) {
            std::string err;
            if (!levelc::writeFileAtomically(std::filesystem::path(out) / name, text.data(), text.size(), err)) {
                // Files from earlier rounds are already written, so report() and its closing line
                // would be untrue here.
                std::fprintf(stderr, "LEVEL: %s\n", err.c_str());
                return 1;
            }
        }
        return 0;
    }
    return usage();
}
