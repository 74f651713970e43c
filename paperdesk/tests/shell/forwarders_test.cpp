// The listed pane operations through the main frame and the facade, over
// recording panes: each row is called with distinct arguments, which the
// pane must get as they are; the frame and the facade give the pane's
// value or 0/1 as the row says, and the facade answers 0 and calls
// nothing without a main window.  Then the operations written out by hand:
// those of the open folder, the window's rectangles and the find dialog's.
#include <paperdesk/app.h>

#include <QApplication>

#include <tuple>

#include "frame_fixture.h"

namespace {

using paperdesk::CMainFrame;
using paperdesk::CPaperdeskApp;

// The n-th distinct argument of a type; receivers point at scratch room
// the recording panes never touch.
template <class T>
T sample(int& n) {
  ++n;
  if constexpr (std::is_pointer_v<T>) {
    alignas(16) static unsigned char scratch[64];
    return reinterpret_cast<T>(scratch);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "s" + std::to_string(n);
  } else {
    return T(10 + n);
  }
}

struct Outcome {
  std::string args;  // as the pane should record them
  long long result = 0;
};

template <class C, class R, class... P>
Outcome call(C& target, R (C::*fn)(P...)) {
  [[maybe_unused]] int n = 0;  // none for operations without arguments
  std::tuple<std::decay_t<P>...> args{sample<std::decay_t<P>>(n)...};
  Outcome o;
  o.args = std::apply([](const auto&... a) { return pdtest::argList(a...); }, args);
  o.result = static_cast<long long>(std::apply([&](auto&... a) { return (target.*fn)(a...); }, args));
  return o;
}

struct Row {
  const char* name;
  const char* op;
  char frameResult, facadeResult;  // V value, B 0/1, N no facade method
  Outcome (*viaFrame)(CMainFrame&);
  Outcome (*viaFacade)(CPaperdeskApp&);
};

#define PDTEST_FACADE_V(name) [](CPaperdeskApp& a) { return call(a, &CPaperdeskApp::name); }
#define PDTEST_FACADE_B(name) PDTEST_FACADE_V(name)
#define PDTEST_FACADE_N(name) nullptr
#define PDTEST_ROW(frameResult, facadeResult, R, name, op, params, args) \
  {#name,                                                                \
   #op,                                                                  \
   #frameResult[0],                                                      \
   #facadeResult[0],                                                     \
   [](CMainFrame& f) { return call(f, &CMainFrame::name); },             \
   PDTEST_FACADE_##facadeResult(name)},
const Row kRows[] = {PAPERDESK_TREE_OPERATIONS(PDTEST_ROW) PAPERDESK_AREA_OPERATIONS(PDTEST_ROW)};
#undef PDTEST_ROW
#undef PDTEST_FACADE_V
#undef PDTEST_FACADE_B
#undef PDTEST_FACADE_N

class Forwarders : public pdtest::FrameTest {};

TEST_F(Forwarders, EveryListedOperationReachesItsPaneAsGiven) {
  CMainFrame& f = frame();
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.name);
    for (const int answer : {7, 0}) {
      log.answers[r.op] = answer;
      const long long value = r.frameResult == 'V' ? answer : answer != 0;
      log.calls.clear();
      const Outcome o = r.viaFrame(f);
      EXPECT_EQ(o.result, value);
      EXPECT_EQ(log.calls, (std::vector<std::string>{std::string(r.op) + "(" + o.args + ")"}));
      if (!r.viaFacade) continue;
      log.calls.clear();
      const Outcome a = r.viaFacade(app());
      EXPECT_EQ(a.result, r.facadeResult == 'V' ? answer : answer != 0);
      EXPECT_EQ(log.calls, (std::vector<std::string>{std::string(r.op) + "(" + a.args + ")"}));
    }
  }

  closeFrame();
  log.calls.clear();
  for (const Row& r : kRows) {
    if (r.viaFacade) {
      EXPECT_EQ(r.viaFacade(app()).result, 0) << r.name;
    }
  }
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(Forwarders, OperationsOnTheOpenFolderAndByOtherNames) {
  CMainFrame& f = frame();
  app().selection().folder = 9;
  int x = 0, y = 0;
  std::string path;
  log.answers["UpdateViewArea"] = 4;
  log.answers["CheckDocumentHandlingOfFolder"] = 6;
  const struct {
    std::function<int()> call;
    const char* recorded;
    int result;
  } rows[] = {
      {[&] { return app().GetCurrentFolderPath(&path); }, "GetFolderPath(9,text)", 1},
      {[&] { return app().GetCurrentFolderViewOrigin(&x, &y); }, "GetFolderViewOrigin(9,p,p)", 1},
      {[&] { return app().SetCurrentFolderViewOrigin(3, 4); }, "SetFolderViewOrigin(9,3,4)", 1},
      {[&] { return app().GetCurrentFolderViewExtent(&x, &y); }, "GetFolderViewExtent(9,p,p)", 1},
      {[&] { return app().SetCurrentFolderViewExtent(5, 6); }, "SetFolderViewExtent(9,5,6)", 1},
      {[&] { return app().GetNumberOfFolderDocument(2); }, "GetNumberOfFolderDocument(2,none)", 1},
      {[&] { return app().UpdateViewAreaOfCurrentFolder(); }, "UpdateViewArea()", 1},
      {[&] { return f.UpdateViewArea(); }, "UpdateViewArea()", 4},
      {[&] { return app().CheckDocumentHandlingInformation(2, 1); }, "CheckDocumentHandlingOfFolder(2,1)", 1},
      {[&] { return f.UndoDocumentOperation(); }, "Undo()", 1},
  };
  for (const auto& r : rows) {
    log.calls.clear();
    EXPECT_EQ(r.call(), r.result) << r.recorded;
    EXPECT_EQ(log.calls, (std::vector<std::string>{r.recorded}));
  }
}

TEST_F(Forwarders, TheFoundDocumentIsSelectedShownAndOpened) {
  frame();
  EXPECT_EQ(app().OpenFoundDocument(3, 8), 1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"SelectFolder(3)", "AllUnselection(0)", "SelectFolderDocument(8)",
                                                 "ThumbnailViewFolderDocument(8)", "OpenSelectedFolderDocument()"}));
  // A step that fails ends it.
  log.answers["SelectFolderDocument"] = 0;
  log.calls.clear();
  EXPECT_EQ(app().ShowFoundDocument(3, 8), 0);
  EXPECT_EQ(log.starting("ThumbnailViewFolderDocument").size(), 0u);
  log.answers["SelectFolder"] = 0;
  log.calls.clear();
  EXPECT_EQ(app().ShowFoundDocument(3, 8), 0);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"SelectFolder(3)"}));
}

TEST_F(Forwarders, WindowAndPaneRectangles) {
  CMainFrame& f = frame();
  QRect r(1, 2, 3, 4);
  // Not shown: no rectangle.
  EXPECT_EQ(app().GetMainWindowRect(&r, 1), 0);
  EXPECT_TRUE(r.isNull());
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(app().GetMainWindowRect(&r, 0), 1);
  EXPECT_EQ(r, f.frameGeometry());
  f.showMaximized();
  QApplication::processEvents();
  if (f.isMaximized()) {
    EXPECT_EQ(app().GetMainWindowRect(&r, 0), 0);
    EXPECT_EQ(app().GetMainWindowRect(&r, 1), 1);
    EXPECT_EQ(r, f.frameGeometry());
  }
  f.showMinimized();
  QApplication::processEvents();
  if (f.isMinimized()) {
    EXPECT_EQ(app().GetMainWindowRect(&r, 1), 0);
    EXPECT_TRUE(r.isNull());
  }
  f.showNormal();
  QApplication::processEvents();
  QRect tree, area, bar;
  EXPECT_EQ(app().GetFolderViewRect(&tree), 1);
  EXPECT_EQ(app().GetDocumentViewRect(&area), 1);
  EXPECT_EQ(app().GetPluginBarRect(&bar), 1);
  EXPECT_LT(tree.right(), area.left());  // the tree left of the area
  EXPECT_GT(bar.top(), area.bottom());   // the bar's row below both
  EXPECT_EQ(app().SetFocusFolderView(), 1);
  EXPECT_EQ(app().EnableMainWindow(0), 1);
  EXPECT_FALSE(f.isEnabled());
  EXPECT_EQ(app().EnableMainWindow(1), 1);
  EXPECT_TRUE(f.isEnabled());
  closeFrame();
  EXPECT_EQ(app().GetFolderViewRect(&tree), 0);
  EXPECT_EQ(app().RedrawMainWindow(), 0);
}

}  // namespace
