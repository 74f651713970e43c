/*
 * Builds the real main frame for a test but gives it a folder tree and a document area that do no
 * folder work. The frame gets both panes from one factory, and both write to the same log, so the
 * order of calls across them is kept. A test sets the answers it wants, calls the app or the
 * frame, then compares the log. The frame is made at the first frame() call; before that, and
 * after closeFrame(), the app runs without one.
 */
#pragma once
// A main frame over recording panes: every pane call lands in `calls` as
// "Operation(arguments)", and each pane answers from `answers` (by
// operation name, 1 when not given).
#include <paperdesk/panes.h>
#include <plat/qt_message_pump.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "main_frame.h"
#include "shell_fixture.h"

namespace pdtest {

// The names the operation lists use.
using paperdesk::CFdrDocCtrl;
using paperdesk::DocumentDate;
using paperdesk::DocumentNo;
using paperdesk::FolderFileStatus;
using paperdesk::FolderNo;
using paperdesk::TwainAcquisition;

struct PaneLog {
  std::vector<std::string> calls;
  std::map<std::string, int> answers;
  // Runs inside a recorded call (to sample state while it happens).
  std::function<void(const std::string& call)> during;

  // The call is stored before the hook runs, so the hook finds it in the log. The answer is looked
  // up after the hook, so a hook can still set the answer of the very call it watches.
  int record(const std::string& op, const std::string& args = {}) {
    const std::string call = op + "(" + args + ")";
    calls.push_back(call);
    if (during) during(call);
    const auto it = answers.find(op);
    return it == answers.end() ? 1 : it->second;
  }
  bool has(const std::string& call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }
  // The opening bracket is part of the prefix, so asking for "SelectFolder" does not also return
  // "SelectFolderDocument(8)".
  std::vector<std::string> starting(const std::string& op) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind(op + "(", 0) == 0) out.push_back(c);
    return out;
  }
};

inline std::string num(long long v) { return std::to_string(v); }

// An argument as a recording shows it: numbers in decimal, texts as they
// are, text receivers as "text", other receivers as "p", null as "none".
inline std::string argText(const std::string& s) { return s; }
// Being no template, this overload wins over the pointer template below for text receivers. The
// text itself is not read, so it may hold anything.
inline std::string argText(std::string* p) { return p ? "text" : "none"; }
// The constraint keeps pointers out of this form, leaving them to the next one.
template <class T>
requires std::is_arithmetic_v<T> std::string argText(T v) { return std::to_string(v); }
template <class T>
std::string argText(T* p) {
  return p ? "p" : "none";
}
// Joins the arguments from left to right, with a comma before each but the first: 9 and a text
// receiver give "9,text". No arguments give an empty text, so the call is recorded as "Undo()".
template <class... A>
std::string argList(const A&... a) {
  std::string out;
  int i = 0;
  ((out += (i++ ? "," : "") + argText(a)), ...);
  return out;
}

// The recording form of a listed operation.
#define PDTEST_RECORDED(frameResult, facadeResult, R, name, op, params, args) \
  R op params override { return R(log_.record(#op, argList args)); }

class RecordingTree : public paperdesk::FolderTreePane {
 public:
  explicit RecordingTree(PaneLog& log) : log_(log), w_(new QWidget) { w_->setObjectName("FolderTree"); }
  QWidget* widget() override { return w_; }
  int SelectFolder(paperdesk::FolderNo f) override { return log_.record("SelectFolder", num(f)); }
  uint32_t GetNumberOfFolders(int list) override { return uint32_t(log_.record("GetNumberOfFolders", num(list))); }
  // Does not use the answer table: index 2 gives folder 102, so different indexes give different
  // folders.
  paperdesk::FolderNo GetFolderNoByIndex(uint32_t i, int list) override {
    log_.record("GetFolderNoByIndex", num(i) + "," + num(list));
    return 100 + i;
  }
  // Stores kind 0 when a receiver is given and leaves the other two receivers untouched.
  int GetFolderKind(paperdesk::FolderNo f, uint8_t* kind, int*, int*) override {
    if (kind) *kind = 0;
    return log_.record("GetFolderKind", num(f));
  }
  // The second text is not recorded. The answer serves as the new folder's number, which is 1
  // unless set.
  paperdesk::FolderNo CreateFolder(paperdesk::FolderNo parent, const std::string& name, const std::string&,
                                   int flag) override {
    return paperdesk::FolderNo(log_.record("CreateFolder", num(parent) + "," + name + "," + num(flag)));
  }
  int UpdateShareFolder() override { return log_.record("UpdateShareFolder"); }
  int CancelFolderUndo() override { return log_.record("CancelFolderUndo"); }
  // Expands to one override per listed operation, so an operation added to the list is recorded
  // without a method written here. The list's args bring their own brackets, which turns argList
  // into a call.
  PAPERDESK_TREE_OPERATIONS(PDTEST_RECORDED)

 private:
  PaneLog& log_;
  QWidget* w_;
};

class RecordingArea : public paperdesk::DocumentAreaPane {
 public:
  explicit RecordingArea(PaneLog& log) : log_(log), w_(new QWidget) { w_->setObjectName("DocumentArea"); }
  QWidget* widget() override { return w_; }
  int OpenSelectFolder(int flag) override { return log_.record("OpenSelectFolder", num(flag)); }
  int CloseSelectFolder() override { return log_.record("CloseSelectFolder"); }
  int UpdateSelectFolder(int a, int b) override { return log_.record("UpdateSelectFolder", num(a) + "," + num(b)); }
  int SetViewMode(int mode) override { return log_.record("SetViewMode", num(mode)); }
  uint32_t GetNumberOfFolderDocumentControls() override {
    return uint32_t(log_.record("GetNumberOfFolderDocumentControls"));
  }
  paperdesk::DocumentNo GetFirstSelectedDocumentNo() override {
    return paperdesk::DocumentNo(log_.record("GetFirstSelectedDocumentNo"));
  }
  uint32_t GetSelectedPageCount() override { return uint32_t(log_.record("GetSelectedPageCount")); }
  uint64_t GetSelectedDataSize() override { return uint64_t(log_.record("GetSelectedDataSize")); }
  // Recorded under the short name "Import", and answers must use that name too. The same holds for
  // other methods here, such as "AllUnselection" and "NotifySelected"; under the full method name
  // an answer is not found and 1 is given. The receiver is noted as given or null but not filled.
  int ImportDocumentFromSpecificationFile(const std::string& path, int progress, paperdesk::DocumentNo* made,
                                          int fallback, int imageFlag, int viaPrinter) override {
    return log_.record("Import", path + "," + num(progress) + "," + (made ? "out" : "none") + "," + num(fallback) +
                                     "," + num(imageFlag) + "," + num(viaPrinter));
  }
  int AllUnselectionOfFolderDocument(int flag) override { return log_.record("AllUnselection", num(flag)); }
  int SelectFolderDocument(paperdesk::DocumentNo d) override { return log_.record("SelectFolderDocument", num(d)); }
  int CutFolderDocument(paperdesk::DocumentNo d) override { return log_.record("CutFolderDocument", num(d)); }
  int UncutFolderDocument(paperdesk::DocumentNo d) override { return log_.record("UncutFolderDocument", num(d)); }
  int ResumeMovingOfSelectedFolderDocument() override { return log_.record("ResumeMoving"); }
  int NotifySelectedDocument(paperdesk::DocumentNo d) override { return log_.record("NotifySelected", num(d)); }
  int NotifyUnselectedDocument(paperdesk::DocumentNo d) override { return log_.record("NotifyUnselected", num(d)); }
  uint32_t GetImageTypesOfADocument(paperdesk::DocumentNo d) override {
    return uint32_t(log_.record("GetImageTypes", num(d)));
  }
  uint32_t GetImageTypeOfCurrentPageADocument(paperdesk::DocumentNo d) override {
    return uint32_t(log_.record("GetImageTypeOfCurrentPage", num(d)));
  }
  int VersionUpDocumentManagementFiles(paperdesk::FolderNo f) override {
    return log_.record("VersionUpManagement", num(f));
  }
  int VersionUpAllFolderDocument(paperdesk::FolderNo f) override { return log_.record("VersionUpDocuments", num(f)); }
  int CancelUndo() override { return log_.record("CancelUndo"); }
  uint32_t GetNumberOfFolderDocument(paperdesk::FolderNo f, int* ok) override {
    return uint32_t(log_.record("GetNumberOfFolderDocument", argList(f, ok)));
  }
  PAPERDESK_AREA_OPERATIONS(PDTEST_RECORDED)

 private:
  PaneLog& log_;
  QWidget* w_;
};

class RecordingPanes : public paperdesk::PaneFactory {
 public:
  explicit RecordingPanes(PaneLog& log) : log_(log) {}
  std::unique_ptr<paperdesk::FolderTreePane> makeTree(QWidget*) override {
    return std::make_unique<RecordingTree>(log_);
  }
  std::unique_ptr<paperdesk::DocumentAreaPane> makeArea(QWidget*) override {
    return std::make_unique<RecordingArea>(log_);
  }

 private:
  PaneLog& log_;
};

// Settings loaded (the real libraries bound) and a created frame over
// recording panes.
class FrameTest : public ShellTest {
 protected:
  // The Qt application must exist before any widget is made, so it comes first.
  void SetUp() override {
    testkit::qtApp();
    ShellTest::SetUp();
    pump_ = std::make_unique<plat::qt::MessagePump>();  // posted messages reach their windows
  }
  // Takes things down in the reverse order: the frame goes while the pump and the base fixture's
  // state still exist.
  void TearDown() override {
    frame_.reset();
    pump_.reset();
    ShellTest::TearDown();
  }
  // Settings are loaded before the frame is created. The calls made during creation are dropped,
  // so a test sees only its own; later calls return the same frame and leave the log alone.
  // Answers are not cleared and may be set beforehand. The checks are EXPECT because ASSERT cannot
  // be used in a function that returns a value.
  paperdesk::CMainFrame& frame() {
    if (!frame_) {
      EXPECT_EQ(app().LoadSettings(), 1);
      frame_ = std::make_unique<paperdesk::CMainFrame>(&panes_);
      EXPECT_TRUE(frame_->OnCreate());
      log.calls.clear();
    }
    return *frame_;
  }
  void closeFrame() { frame_.reset(); }

  PaneLog log;

 private:
  std::unique_ptr<plat::qt::MessagePump> pump_;
  // Keeps a reference to the log, and the frame gets a pointer to this factory. The order log,
  // panes, frame therefore matters: members are destroyed from last to first.
  RecordingPanes panes_{log};
  std::unique_ptr<paperdesk::CMainFrame> frame_;
};

}  // namespace pdtest
