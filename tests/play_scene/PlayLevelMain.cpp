// The play command on its own, for the window test (the game's host program gains it too).
#include "play/nodemove_run.h"

int main(int argc, char** argv) { return runPlayLevel(argc, argv); }
