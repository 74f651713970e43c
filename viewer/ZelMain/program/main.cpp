// The viewer program ZelMain (started as LumoView and LumoEdit too): its
// whole work is the viewer library's application.
#include <zelmain/app.h>

int main(int argc, char** argv) { return ZelMainProgramMain(argc, argv); }
