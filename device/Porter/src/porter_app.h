#pragma once
// The port controller program: command line, start-up, the "cPorter"
// window with its commands, the tray icon and menu, the about box and the
// stop.
namespace porter {

// The whole program; the process's exit code.
int RunPorter(int argc, char** argv);

}  // namespace porter
