// Desktop host: stands in for the phone's host app. Until the game's start-up and its screens exist,
// `linkgame` opens level 1 straight into play; the other commands are listed in the README.
#include "engine/services/FileUtils.h"
#include "host/DemoHost.h"
#include "meta/ScreenRunner.h"
#include "meta/shared/demo/WidgetDemo.h"
#include "play/nodemove_run.h"

#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (WidgetDemo::wanted(argc, argv)) return WidgetDemo::run(argc, argv);
    if (wantsScreen(argc, argv)) return runScreen(argc, argv);
    if (wantsPlayLevel(argc, argv)) return runPlayLevel(argc, argv);
    if (argc == 1) {
        char level[] = "--level";
        char one[] = "1";
        std::vector<char*> args = {argv[0], level, one, nullptr};
        return runPlayLevel(3, args.data());
    }
    // `--demo engine` (or any of the demo's own options): the engine's test scene. Its fixtures are
    // copied beside the program by the build.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--demo") == 0 && i + 1 < argc && std::strcmp(argv[i + 1], "engine") == 0) {
            ++i;
            continue;
        }
        rest.push_back(argv[i]);
    }
    rest.push_back(nullptr);
    return demo::runDemoHost(int(rest.size()) - 1, rest.data(), eng::FileUtils::executableDirectory() + "demo-data/");
}
