#pragma once
// The program a window under test runs in, as a program's main makes it:
// started with `name` as its instance name (a later start ends) and closing
// on signals, so that SIGTERM (a logout) closes the window marked as its
// main window.  Header-only: it needs PlatUi, which every user links.
#include <plat/ui/application.h>

#include <string>

namespace testkit {

struct SignalledProgram {
  // `program`: the command's name (argv[0]).  `started` tells whether the
  // start found no other instance.
  explicit SignalledProgram(const char* name = "EditorEndProbe", const char* program = "editor")
      : arg0(program),
        application(argc, argv, {.name = name, .instance = {.later = plat::ui::InstanceRule::Later::End}}) {
    started = application.start() == plat::ui::Application::Start::First;
    application.closeOnSignals();
  }
  SignalledProgram(const SignalledProgram&) = delete;
  SignalledProgram& operator=(const SignalledProgram&) = delete;

  int argc = 1;
  std::string arg0;
  char* argv[2] = {arg0.data(), nullptr};
  plat::ui::Application application;
  bool started = false;
};

}  // namespace testkit
