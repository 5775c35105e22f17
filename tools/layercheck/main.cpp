// layercheck: holds every include of the source tree against the table of allowed arrows.
// Usage: layercheck <tree top> <table file>. Prints one line per wrong include; status 1 when any.
#include "tools/layercheck/LayerCheck.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: layercheck <tree top> <table file>\n");
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::fprintf(stderr, "LAYERS: %s: cannot be read\n", argv[2]);
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    layercheck::Table table;
    std::string error;
    if (!table.parse(text.str(), error)) {
        std::fprintf(stderr, "LAYERS: %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    const auto violations = layercheck::checkTree(argv[1], table);
    for (const auto& v : violations) std::printf("LAYERS: %s\n", v.text().c_str());
    if (violations.empty()) std::printf("LAYERS: every include follows the table\n");
    return violations.empty() ? 0 : 1;
}
