// Desktop host: stands in for the phone's host app. Until the game's start-up exists it runs the
// engine's demo (host/DemoHost.h describes the command line); `--demo widgets` opens the widget demo.
#include "engine/services/FileUtils.h"
#include "host/DemoHost.h"
#include "meta/shared/demo/WidgetDemo.h"

int main(int argc, char** argv) {
    if (WidgetDemo::wanted(argc, argv)) return WidgetDemo::run(argc, argv);
    // The demo's fixtures are copied beside the program by the build.
    return demo::runDemoHost(argc, argv, eng::FileUtils::executableDirectory() + "demo-data/");
}
