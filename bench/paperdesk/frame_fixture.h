#pragma once
// A program's worth of the document manager for the benchmarks that need
// the folder tree: its own application object over a copy of the program
// folder, a real frame over the real tree with a document area that
// answers through window-less tiles, and the Desktop folder "Letters".
// Made once and shared, since the application object is the process's.
#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/folder_tree.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/script.h>
#include <testkit/paperdesk_facts_area.h>
#include <testkit/qt_app.h>

#include <memory>

#include "main_frame.h"
#include "store_fixture.h"

namespace pdbench {

class FramePanes : public paperdesk::PaneFactory {
 public:
  std::unique_ptr<paperdesk::FolderTreePane> makeTree(QWidget* parent) override {
    return paperdesk::makeFolderTree(parent);
  }
  std::unique_ptr<paperdesk::DocumentAreaPane> makeArea(QWidget* parent) override {
    return std::make_unique<pdtest::StoreFactsArea>(parent);
  }
};

struct FrameBench {
  std::unique_ptr<paperdesk::CPaperdeskApp> app;
  std::unique_ptr<plat::qt::MessagePump> pump;
  FramePanes panes;
  std::unique_ptr<paperdesk::CMainFrame> frame;
  paperdesk::FolderNo folder = 0;

  static FrameBench& get() {
    static FrameBench* b = [] {
      testkit::qtApp();
      StoreBench& store = StoreBench::get();
      // Each library starts once in a process: the frame's application
      // object takes them over, so that a start benchmark can end them.
      if (store.app->scribe.initialised) {
        store.app->scribe.entry<uint32_t (*)()>(paperdesk::ScribeEntry::ScribeExit)();
        store.app->scribe.initialised = false;
      }
      if (store.app->adjunct.initialised) {
        store.app->adjunct.entry<int32_t (*)()>(paperdesk::AdjunctEntry::CommSubRoutinesExit)();
        store.app->adjunct.initialised = false;
      }
      auto* s = new FrameBench;
      s->app = std::make_unique<paperdesk::CPaperdeskApp>(programFolderCopy(testkit::benchScratchFolder("paperdesk_frame_bench")));
      {
        plat::ui::script::Script answers;
        answers.messageBox(1, "CommSubRoutinesInit");
        s->app->LoadSettings();
      }
      paperdesk::InstallDustBox();
      s->pump = std::make_unique<plat::qt::MessagePump>();
      s->frame = std::make_unique<paperdesk::CMainFrame>(&s->panes);
      s->frame->OnCreate();
      s->frame->show();
      s->folder = s->app->CreateFolder(0, "Letters", s->app->desktopPath() + "Letters");
      return s;
    }();
    return *b;
  }
};

}  // namespace pdbench
