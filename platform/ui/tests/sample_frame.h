#pragma once
// A small program's main frame built only on the platform layer: a menu
// bar of numbered commands with a sub-menu and radio items, a tool bar
// with pictures drawn in code, a status bar of three panes and a splitter
// between two views.  The tests drive it as a user would.
#include <plat/ui/frame.h>
#include <plat/ui/splitter.h>

#include <string>
#include <vector>

class SampleFrame : public plat::ui::Frame {
 public:
  enum Command {
    New = 100,
    Open = 101,
    Exit = 102,
    RecentFirst = 110,  // the recent files, 110 to 119
    RecentLast = 119,
    ToolBarShown = 200,
    ZoomHalf = 210,
    ZoomWhole = 211,
    ZoomDouble = 212,
    Undo = 300,
    Delete = 301,
    PaneDocument = 900,  // status panes
    PaneCount = 901,
  };
  SampleFrame();

  // What the frame has done, in order ("new", "open", "recent 111", ...).
  std::vector<std::string> done;
  bool canUndo = false;
  bool refuseClose = false;
  int zoom = ZoomWhole;
  plat::ui::ToolBar* tools() const { return commandBars().front(); }
  plat::ui::Splitter* splitter() const { return splitter_; }

 private:
  plat::ui::Splitter* splitter_;
};

// The tool-bar pictures: New, Open, Undo, each 16 by 16.
QImage sampleToolPictures();
