// Desktop host: starts the game. Until the window exists this runs a short headless demo.
#include <cstdio>

int main(int argc, char** argv) {
    std::printf("linkgame: engine layer not built yet\n");
    return 0;
}
