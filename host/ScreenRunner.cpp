// ScreenRunner: one meta screen as the first scene, on the game's start-up and the host's loop.
#include "host/ScreenRunner.h"

#include "engine/core/Director.h"
#include "host/GameStart.h"
#include "host/ScreenReport.h"
#include "meta/PageHelp.h"
#include "meta/PageMain.h"
#include "meta/PageMap.h"
#include "qzos/core/QZScene.h"
#include "qzos/core/QZSceneStack.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace host {

namespace {

struct Options {
    HostOptions host;
    ScreenReportOptions report;
    std::string screen;
};

bool parse(int argc, char** argv, Options& o)
{
    o.host.app.title = gameTitle();
    for (int i = 1; i < argc; ++i) {
        const OptionResult r = parseHostOption(argc, argv, i, o.host, "SCREEN");
        if (r == OptionResult::bad) return false;
        if (r == OptionResult::taken) continue;
        bool bad = false;
        if (parseScreenReportOption(argc, argv, i, o.report, bad)) {
            if (bad) return false;
            continue;
        }
        const std::string s = argv[i];
        if (s == "--screen" && i + 1 < argc) {
            o.screen = argv[++i];
        } else {
            std::fprintf(stderr, "SCREEN: unknown or incomplete option %s\n", s.c_str());
            return false;
        }
    }
    if (o.screen != "map" && o.screen != "title" && o.screen != "help") {
        std::fprintf(stderr, "SCREEN: --screen takes map, title or help (not \"%s\")\n", o.screen.c_str());
        return false;
    }
    return true;
}

} // namespace

bool wantsScreen(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--screen")) return true;
    return false;
}

int runScreen(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) return 2;
    eng::SdlApp app;
    if (o.report.seeded || !o.report.folder.empty()) installScreenReport(app, o.report);
    if (o.screen == "title") {
        // The application shell's own launch; the title's pictures decode while the window opens.
        prefetchFirstScreen(&PageMain::pictureFiles);
        if (!launchGame(app, o.host)) return 1;
    } else {
        if (!startGame(app, o.host)) return 1;
        // The help screen is pushed over the map, as the map's help button does: its BACK pops
        // back to the map instead of ending the program.
        QZScene* first = PageMap::createScene();
        if (!first) {
            endGame(app);
            return 1;
        }
        eng::Director::getInstance()->runWithScene(first);
        if (o.screen == "help") {
            app.step(1);
            if (QZScene* help = PageHelp::createScene()) qz_scenePush(help);
        }
    }
    app.step(1);
    const int status = runHostLoop(app, o.host, "SCREEN");
    removeScreenReport(app);
    endGame(app);
    return status;
}

} // namespace host
