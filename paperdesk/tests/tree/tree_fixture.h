#pragma once
// The folder tree tests' fixture: the shell's settings loaded (the
// shared-folder function on or off), record and list files written into
// the Desktop folder as a previous run left them, and a real main frame
// whose left pane is the folder tree, shown offscreen.
#include <paperdesk/folder_tree.h>
#include <plat/bytes.h>
#include <plat/qt_message_pump.h>
#include <testkit/qt_app.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "../shell/shell_fixture.h"
#include "fdr_view.h"
#include "folder_files.h"
#include "folder_record.h"
#include "folder_widget.h"
#include "record_files.h"
#include "main_frame.h"

namespace pdtest {

using paperdesk::FolderNo;

// The bytes of a file as another process sees them, past any share mode.
inline std::vector<uint8_t> rawBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// What another computer's folder creation leaves in a share: the directory
// `share/rel` with a new list, named last in its parent's list.
inline void makeSharedFolder(const std::string& share, const std::string& rel) {
  std::filesystem::create_directories(share + "/" + rel);
  paperdesk::tree::SubFolderList l;
  ASSERT_EQ(l.create(share + "/" + rel), plat::file::Status::Ok);
  l.close();
  const size_t slash = rel.rfind('/');
  if (slash == std::string::npos) return;
  ASSERT_EQ(l.open(share + "/" + rel.substr(0, slash), false), plat::file::Status::Ok);
  ASSERT_EQ(l.append(rel.substr(slash + 1)), plat::file::Status::Ok);
}

class TreePanes : public paperdesk::PaneFactory {
 public:
  std::unique_ptr<paperdesk::FolderTreePane> makeTree(QWidget* parent) override {
    return paperdesk::makeFolderTree(parent);
  }
  std::unique_ptr<paperdesk::DocumentAreaPane> makeArea(QWidget* parent) override {
    return area ? area(parent) : paperdesk::makeStandInArea(parent);
  }
  std::unique_ptr<paperdesk::FindSheet> makeFindSheet(const std::string& caption, QWidget* parent) override {
    return paperdesk::makeFindSheet(caption, parent);
  }
  // Another document area than the shell's stand-in.
  std::function<std::unique_ptr<paperdesk::DocumentAreaPane>(QWidget*)> area;
};

class TreeTest : public ShellTest {
 protected:
  void SetUp() override {
    testkit::qtApp();
    ShellTest::SetUp();
    pump_ = std::make_unique<plat::qt::MessagePump>();
  }
  void TearDown() override {
    closeFrame();
    pump_.reset();
    ShellTest::TearDown();
  }

  // The settings, with the shared-folder function on or off.
  void load(bool shared = false) {
    if (shared && testkit::readFile(configPath()).find("ExpandFunction=2") == std::string::npos)
      replaceLine("ExpandFunction=0", "ExpandFunction=2");
    ASSERT_EQ(app().LoadSettings(), 1);
    desk_ = app().desktopPath();
  }
  const std::string& desk() const { return desk_; }
  std::string deskFile(const std::string& name) const { return desk_ + name; }

  // A record file as the folder's creation left it.
  void writeRecord(FolderNo no, FolderNo parent, uint32_t level, const std::string& name, const std::string& dir,
                   uint32_t state = 1, bool expanded = false) {
    std::vector<uint8_t> b(paperdesk::tree::kFolderRecordSize, 0);
    paperdesk::tree::FolderRecord r(std::span<uint8_t, paperdesk::tree::kFolderRecordSize>(b.data(), b.size()));
    r.create(no, parent, level, state, name, dir);
    r.setExpanded(expanded);
    ASSERT_TRUE(testkit::writeFile(deskFile(paperdesk::tree::recordFileName(no)), std::string(b.begin(), b.end())));
  }
  void writeDesktop(std::vector<FolderNo> folders, FolderNo current = 0, bool expanded = true) {
    ASSERT_EQ(paperdesk::tree::saveDesktop(desk_, {0, 0, 0, 0, expanded, current, std::move(folders)}),
              plat::file::Status::Ok);
  }
  void writeShareTop(std::vector<FolderNo> folders, bool expanded = true) {
    const auto b = paperdesk::tree::encodeShareList({expanded, std::move(folders)});
    ASSERT_EQ(plat::file::replaceContent(deskFile("sharetop.cfg"), b), plat::file::Status::Ok);
  }
  uint32_t wordOf(const std::string& file, size_t at) const {
    const auto b = rawBytes(deskFile(file));
    return at + 4 <= b.size() ? plat::bytes::le32(b.data() + at) : 0xDEADBEEF;
  }
  std::vector<FolderNo> listed(const std::string& file) const {
    const auto l = paperdesk::tree::decodeShareList(rawBytes(deskFile(file)));
    return l ? l->folders : std::vector<FolderNo>{};
  }

  // The frame over the real tree, shown.
  paperdesk::CMainFrame& frame() {
    if (!frame_) {
      frame_ = std::make_unique<paperdesk::CMainFrame>(&panes_);
      EXPECT_TRUE(frame_->OnCreate());
      frame_->resize(800, 600);
      frame_->show();
      QApplication::processEvents();
    }
    return *frame_;
  }
  void closeFrame() { frame_.reset(); }
  // The document area the next frame gets.
  void useArea(std::function<std::unique_ptr<paperdesk::DocumentAreaPane>(QWidget*)> maker) {
    panes_.area = std::move(maker);
  }
  paperdesk::CPaperdeskFdrView& view() { return *dynamic_cast<paperdesk::CPaperdeskFdrView*>(frame().tree()); }
  paperdesk::tree::FolderTreeWidget& widget() { return *view().treeWidget(); }
  // The texts of the items below `item` (the top level when none), indented by depth.
  std::string shape(QTreeWidgetItem* item = nullptr, int depth = 0) {
    std::string out;
    const int n = item ? item->childCount() : widget().topLevelItemCount();
    for (int i = 0; i < n; ++i) {
      QTreeWidgetItem* c = item ? item->child(i) : widget().topLevelItem(i);
      out += std::string(size_t(depth), ' ') + c->text(0).toStdString() + (c->isExpanded() ? "+" : "") + "\n";
      out += shape(c, depth + 1);
    }
    return out;
  }
  // The screen point at the centre of a folder's row.
  QPoint pointOf(FolderNo f) {
    QTreeWidgetItem* item = view().itemOf(f);
    EXPECT_NE(item, nullptr) << f;
    if (!item) return {};
    widget().scrollToItem(item);
    return widget().viewport()->mapToGlobal(widget().visualItemRect(item).center());
  }

 private:
  std::string desk_;
  std::unique_ptr<plat::qt::MessagePump> pump_;
  TreePanes panes_;
  std::unique_ptr<paperdesk::CMainFrame> frame_;
};

}  // namespace pdtest
