#pragma once
// The program object the benchmarks that start the document manager share
// (one a process), over a suite root of their own.
#include <testkit/bench.h>
#include <paperdesk/app.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/application.h>

#include <cstdlib>

namespace pdbench {

// A suite root of the benchmark's own with the common sub-routine
// library's key, as its installation makes it.
inline void prepareProgramRoot() {
  static const bool done = [] {
    if (!std::getenv("NORVALENT_PROGRAM_DIR"))
      setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
    setenv("NORVALENT_ROOT", testkit::benchScratchFolder("paperdesk_bench").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::registry::Key key;
    plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines", key);
    return true;
  }();
  (void)done;
}

inline plat::ui::Application& program() {
  prepareProgramRoot();
  static int argc = 1;
  static char name[] = "Paperdesk";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: Qt's statics go before a static one's destructor would run.
  static plat::ui::Application* p = [] {
    plat::ui::ProgramInfo info;
    info.name = "PaperdeskBench";
    info.instance = paperdesk::CPaperdeskApp::instanceRule();
    info.instance.name = "PaperdeskBench";
    info.instance.later = plat::ui::InstanceRule::Later::Run;  // a start per iteration
    auto* a = new plat::ui::Application(argc, argv, info);
    a->start();
    return a;
  }();
  return *p;
}

}  // namespace pdbench
