// The host's demo runner on the render tests' fixtures: what the Xvfb window test starts.
#include "host/DemoHost.h"

int main(int argc, char** argv) {
    return demo::runDemoHost(argc, argv, std::string(QZ_SOURCE_DIR) + "/tests/engine_render/data/");
}
