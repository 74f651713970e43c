#pragma once
// A program of its own for one document-area benchmark: its application
// object over a program folder of its own and the frame over the real tree
// and area.  The session ends the image file library and gives the
// application object that was live before back, so that the other
// benchmarks of the program start as they would alone.
#include <paperdesk/folder_tree.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <main_frame.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "document_area.h"
#include "store_fixture.h"

namespace pdbench {

class AreaPanes : public paperdesk::PaneFactory {
 public:
  std::unique_ptr<paperdesk::FolderTreePane> makeTree(QWidget* parent) override {
    return paperdesk::makeFolderTree(parent);
  }
  std::unique_ptr<paperdesk::DocumentAreaPane> makeArea(QWidget* parent) override {
    auto a = std::make_unique<paperdesk::CPaperdeskViewPane>(parent);
    area = a.get();
    return a;
  }
  paperdesk::CPaperdeskViewPane* area = nullptr;
};

struct AreaProgram {
  std::unique_ptr<plat::qt::MessagePump> pump;
  AreaPanes panes;
  std::unique_ptr<paperdesk::CPaperdeskApp> app;
  std::unique_ptr<paperdesk::CMainFrame> frame;
  // The libraries of the application object live before, given back at the end.
  std::unique_ptr<LibrariesTakenOver> handOver;

  // `programFolder` made once by the caller (programFolderCopy); the suite
  // root is the one another benchmark made, or one of its own.
  explicit AreaProgram(const std::string& programFolder) {
    testkit::qtApp();
    prepareRoot();
    handOver = std::make_unique<LibrariesTakenOver>();
    app = std::make_unique<paperdesk::CPaperdeskApp>(programFolder);
    {
      // Another benchmark's application object may have started them.
      plat::ui::script::Script answers;
      answers.messageBox(1, "CommSubRoutinesInit");
      app->LoadSettings();
    }
    pump = std::make_unique<plat::qt::MessagePump>();
    frame = std::make_unique<paperdesk::CMainFrame>(&panes);
    frame->OnCreate();
    frame->resize(1200, 800);
    frame->show();
  }
  ~AreaProgram() {
    frame.reset();
    pump.reset();
    app.reset();
    handOver.reset();
  }
  AreaProgram(const AreaProgram&) = delete;
  AreaProgram& operator=(const AreaProgram&) = delete;
  paperdesk::CPaperdeskViewPane& area() { return *panes.area; }

  // A suite root with the common sub-routines' key; no application object
  // is made for it, so that the common sub-routines start for each session
  // and end with it.
  static void prepareRoot() {
    if (!std::getenv("NORVALENT_ROOT")) {
      setenv("NORVALENT_ROOT", testkit::benchScratchFolder("paperdesk_area_root").c_str(), 1);
    }
    plat::registry::Key key;
    plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines",
                                key);
  }
};

// The area's program with the Desktop open (`programFolder` as for AreaProgram).
struct DesktopProgram : AreaProgram {
  explicit DesktopProgram(const std::string& programFolder) : AreaProgram(programFolder) {
    app->SetCurrentSelection(1, 0, 0);
  }
  // The Desktop emptied again: the area closed, its files removed, opened.
  void empty() {
    area().CloseSelectFolder();
    for (const auto& e : std::filesystem::directory_iterator(app->desktopPath())) std::filesystem::remove_all(e.path());
    area().OpenSelectFolder(0);
  }
};

}  // namespace pdbench
