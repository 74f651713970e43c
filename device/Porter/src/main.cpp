// Porter: the resident port controller.
#include "porter_app.h"

int main(int argc, char** argv) { return porter::RunPorter(argc, argv); }
