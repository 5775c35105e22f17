// The widget demo on its own (the same as `linkgame --demo widgets`); see WidgetDemo.h.
#include "meta/shared/demo/WidgetDemo.h"

int main(int argc, char** argv) { return WidgetDemo::run(argc, argv, 1); }
