// The desktop host: stands in for the phone's host app. One program, one start-up and one run
// loop; the options pick what runs first (see usage()).
#include "engine/services/FileUtils.h"
#include "host/DemoHost.h"
#include "host/PlayLevelRunner.h"
#include "host/ScreenRunner.h"
#include "host/WidgetDemo.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Chooses from the command line which part of the program runs first and passes the arguments on
// to it. main() asks each way in, in a fixed order, whether the arguments are meant for it, and
// the first that accepts them runs and supplies the exit status. If none does, the game starts at
// its title screen. Where the argument list has to be changed, a new one is built that keeps the
// closing null pointer of argv.
void usage()
{
    std::printf(
        "usage: linkgame [options]                    the game: title screen, map, levels\n"
        "       linkgame --level N [--seed S] [--record FILE]   level N straight into play\n"
        "       linkgame --level N [--seed S] --bot [--record FILE]\n"
        "                                            a scripted player finishes level N headless\n"
        "       linkgame --replay FILE [--until FRAME]  replays a record headless, prints the result\n"
        "       linkgame --screen title|map|help        one screen first\n"
        "       linkgame --demo widgets|engine          the widget demo or the engine's test scene\n"
        "options of the game and --screen (for tests that drive the window):\n"
        "  --seed S            every level starts its random sources from S\n"
        "  --report-screens D  each settled screen of a level named on standard error and saved\n"
        "                      as D/<name>.png; each wait of the board for a chain named with chains\n"
        "options of every way in:\n"
        "  --headless          no window, even when a display is there\n"
        "  --frames N          stop after N steps of 1/60 s (headless: as fast as possible)\n"
        "  --screenshot F      save the last frame as PNG\n"
        "  --script \"...\"      injected touches first: tap x y; drag x1 y1 x2 y2; wait N; shot F\n"
        "  --renderer R        software, opengl or opengles2\n"
        "  --size WxH          the window size\n"
        "  --hold              after --frames, keep the window open until it is closed\n"
        "File names are relative to the folder the program was started from. Closing the window,\n"
        "SIGTERM or SIGINT saves and ends the program with status 0.\n");
}

bool has(int argc, char** argv, const char* what)
{
    // Starts at 1 to skip the program's name. The word is matched whole and at any position.
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], what)) return true;
    return false;
}

// argv without the two words argv[at], argv[at + 1].
std::vector<char*> without(int argc, char** argv, int at)
{
    // Only the pointers are copied; the strings remain those of argv.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i)
        if (i != at && i != at + 1) rest.push_back(argv[i]);
    rest.push_back(nullptr);
    return rest;
}

} // namespace

int main(int argc, char** argv)
{
    // Tested first, so a request for help wins over every other option.
    if (has(argc, argv, "--help") || has(argc, argv, "-h")) {
        usage();
        return 0;
    }
    if (WidgetDemo::wanted(argc, argv)) return WidgetDemo::run(argc, argv);
    if (host::wantsScreen(argc, argv)) return host::runScreen(argc, argv);
    if (host::wantsPlayLevel(argc, argv)) return host::runPlayLevel(argc, argv);
    // The bound guarantees that argv[i + 1] exists. A "--demo" as the last word is therefore not
    // matched here.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") != 0) continue;
        if (std::strcmp(argv[i + 1], "engine") != 0) {
            std::fprintf(stderr, "linkgame: --demo takes widgets or engine (not \"%s\")\n", argv[i + 1]);
            return 2;
        }
        // The engine's test scene; its fixtures are copied beside the program by the build.
        std::vector<char*> rest = without(argc, argv, i);
        // The closing null is not an argument, hence the - 1: "linkgame --demo engine --headless"
        // leaves two words and the null, so the count passed is 2.
        return demo::runDemoHost(int(rest.size()) - 1, rest.data(), eng::FileUtils::executableDirectory() + "demo-data/");
    }
    // The game itself: the title screen first.
    std::vector<char*> args(argv, argv + argc);
    // Writable arrays, because the argument list holds char* and a string literal can't be used as
    // one. They live in main()'s frame, so the pointers stay valid throughout runScreen().
    char screen[] = "--screen", title[] = "title";
    args.push_back(screen);
    args.push_back(title);
    args.push_back(nullptr);
    return host::runScreen(int(args.size()) - 1, args.data());
}
