// Copy, Cut and Paste of documents over the real document area, and the
// drag out through a stand-in for the window system's drag loop: the copy
// names, the private folder, files written once and on request, a cut that
// completes only when its files are taken away (into the dust box), a copy
// pasted twice and a cut once.  Other programs on the clipboard:
// clipboard_x11_test.cpp.
#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <plat/ui/clipboard.h>
#include <plat/ui/mime_data.h>
#include <plat/ui/script.h>
#include <testkit/full_disk.h>

#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "delay_copy.h"
#include "drop_out.h"
#include "view_fixture.h"

namespace pdtest {
namespace {

namespace cmd = paperdesk::cmd;
namespace fs = std::filesystem;
using paperdesk::DocumentNo;

QMimeData* offered() { return const_cast<QMimeData*>(QGuiApplication::clipboard()->mimeData()); }

std::vector<std::string> namesOf(const QByteArray& uris) {
  std::vector<std::string> out;
  for (const QByteArray& line : uris.split('\n'))
    if (const QByteArray l = line.trimmed(); !l.isEmpty())
      out.push_back(fs::path(QUrl::fromEncoded(l).toLocalFile().toStdString()).filename());
  return out;
}

class Clipboard : public ViewTest {
 protected:
  static constexpr FolderNo kOther = 4;
  void configure() override {
    // The attached-file functions (the shipped file names the capture printer).
    replaceLine("ExpandFunction=0", "ExpandFunction=1");
  }
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    folders[kOther] = {dir() + "/other/"};
    fs::create_directories(folders[kOther].path);
  }
  void selectAll() { ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1); }
  std::string folder() { return paperdesk::clipboardCopyFolder(); }
  void attach(DocumentNo d, uint32_t page, const std::string& name) {
    const std::string source = dir() + "/attach-" + std::to_string(d) + "-" + std::to_string(page) + "-" + name;
    std::ofstream(source) << name << " of " << d;
    ASSERT_EQ(tile(d)->AttachOriginalData(page, name.c_str(), source, true), 1) << name;
  }
  uint32_t dustCount() {
    paperdesk::CDustBoxWnd box;
    return box.GetNumberOfDustDocument();
  }
};

TEST_F(Clipboard, CopiesArePlainNumberedNamesInAPrivateFolderWrittenOnceOnRequest) {
  const DocumentNo first = makeDocument(kDesk, "Invoice", 2);
  const DocumentNo second = makeDocument(kDesk, "invoice", 1, 300, 0);
  makeDocument(kDesk, "../../.profile", 1, 600, 0);
  open(kDesk);
  attach(first, 1, "scan.tif");
  attach(second, 1, "scan.tif");
  attach(first, 0, "README");
  attach(second, 0, "README");
  // A file the attach function may take under a folder's name gets no copy.
  { std::ofstream(dir() + "/dots") << "x"; }
  tile(second)->AttachOriginalData(0, "..", dir() + "/dots", true);
  selectAll();
  ASSERT_TRUE(frame().command(cmd::Copy));
  QMimeData* data = offered();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasFormat("text/uri-list"));
  EXPECT_TRUE(fs::is_empty(folder())) << "nothing is written before a receiver asks";

  // In list order: the first of the two invoices keeps its name, the
  // second (case does not tell them apart) and its files are numbered.
  std::vector<std::string> expected;
  bool numbered = false;
  for (const std::string& row : rowNames()) {
    if (row == "../../.profile") {
      expected.push_back(".._.._.profile.pdk");
      continue;
    }
    const std::string n = numbered ? "(2)" : "";
    for (const std::string& name : {row + n + ".pdk", "README" + n, "scan" + n + ".tif"}) expected.push_back(name);
    numbered = true;
  }
  const QByteArray uris = data->data("text/uri-list");
  EXPECT_EQ(namesOf(uris), expected);
  struct stat st{};
  ASSERT_EQ(::stat(folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::equivalent(fs::path(folder()).parent_path().parent_path(), app().tempPath()));
  EXPECT_FALSE(fs::exists(fs::path(folder()) / ".." / ".." / ".profile"));
  EXPECT_FALSE(fs::exists(fs::path(folder()) / ".." / ".." / ".profile.pdk"));
  std::ifstream readme(folder() + "README");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(readme), {}).rfind("README of ", 0), 0u);

  // A second paste writes nothing again and lists the same files (but
  // for one the test took away).
  const std::string pdk = folder() + expected.front();
  const auto written = fs::last_write_time(pdk);
  fs::remove(folder() + "scan.tif");
  std::erase(expected, "scan.tif");
  const QByteArray copied = data->data(plat::ui::kCopiedFilesMimeType);
  EXPECT_TRUE(copied.startsWith("copy\n"));
  EXPECT_EQ(namesOf(copied.mid(5)), expected);
  EXPECT_EQ(fs::last_write_time(pdk), written);
  EXPECT_FALSE(fs::exists(folder() + "scan.tif")) << "a copy once written is not written again";

  // The first document's current page for image programs: the fixture's
  // pages are 200 by 280, line n filled with the byte n (black and white).
  QImage page;
  ASSERT_TRUE(page.loadFromData(data->data("image/png"), "PNG"));
  EXPECT_EQ(page.size(), QSize(200, 280));
  EXPECT_EQ(page.pixel(5, 0), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(5, 255), qRgb(255, 255, 255));

  // A new list replaces the old one, whose copies go.
  area().AllUnselectionOfFolderDocument(0);
  ASSERT_EQ(tile(second)->Select(true, true, false, 0), 1);
  ASSERT_TRUE(frame().command(cmd::Copy));
  EXPECT_TRUE(fs::is_empty(folder()));
}

TEST_F(Clipboard, ACopyPastesTwiceACutOnce) {
  const DocumentNo a = makeDocument(kDesk, "A", 2);
  const DocumentNo b = makeDocument(kDesk, "B", 1, 300, 0);
  open(kDesk);
  selectAll();
  ASSERT_TRUE(frame().command(cmd::Copy));
  open(kOther);
  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(frame().command(cmd::Paste)) << round;
    EXPECT_EQ(area().rowCount(), 2 * round);
  }
  EXPECT_TRUE(fs::is_empty(folder())) << "a paste inside the program writes no files";

  open(kDesk);
  selectAll();
  ASSERT_TRUE(frame().command(cmd::Cut));
  EXPECT_TRUE(tile(a)->GetCutStatus());
  open(kOther);
  ASSERT_TRUE(frame().command(cmd::Paste));
  EXPECT_EQ(area().rowCount(), 6);
  EXPECT_EQ(app().GetClipboardInformation(), 0u);
  EXPECT_FALSE(frame().command(cmd::Paste)) << "a cut is pasted once";
  open(kDesk);
  EXPECT_EQ(area().rowCount(), 0);
  (void)b;
}

// A paste that cannot write its copy (a full disk, which a file size
// limit stands in for) names the document and says why; the other folder
// keeps nothing of it and a cut's document stays where it was.
TEST_F(Clipboard, APasteThatCannotWriteSaysWhichDocumentAndWhy) {
  makeDocument(kDesk, "A", 2);
  // The files of the other folder but its list of numbers.
  const auto otherFiles = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folders[kOther].path))
      if (e.path().filename().string().rfind("dfdocs", 0) != 0) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  };
  for (const int command : {cmd::Copy, cmd::Cut}) {
    open(kDesk);
    selectAll();
    ASSERT_TRUE(frame().command(command));
    open(kOther);
    const std::vector<std::string> before = otherFiles();
    {
      testkit::FullDisk full(512);
      ASSERT_TRUE(full.ok());
      plat::ui::script::Script s;
      s.messageBox(1, std::string("Operation couldn't do a document 'A' .\n") + std::strerror(ENOSPC) + ".");
      frame().command(cmd::Paste);
      EXPECT_EQ(s.unanswered(), 0u) << command;
    }
    EXPECT_EQ(area().rowCount(), 0) << command;
    EXPECT_EQ(otherFiles(), before) << command;
    open(kDesk);
    EXPECT_EQ(area().rowCount(), 1) << command;
  }
}

TEST_F(Clipboard, ACutIsDoneOnlyWhenItsFilesAreTakenAwayAndItsDocumentsGoIntoTheDustBox) {
  const DocumentNo a = makeDocument(kDesk, "A", 1);
  const DocumentNo b = makeDocument(kDesk, "B", 1, 300, 0);
  open(kDesk);
  selectAll();
  ASSERT_TRUE(frame().command(cmd::Cut));
  QMimeData* data = offered();
  // A clipboard manager reads every format: the documents stay.
  EXPECT_TRUE(data->data(plat::ui::kCopiedFilesMimeType).startsWith("cut\n"));
  EXPECT_EQ(area().CompleteClipboardCut(), 0);
  EXPECT_EQ(area().rowCount(), 2);
  // A file manager pastes the cut: it moves A's copy away and clears the
  // clipboard.  A goes into the dust box; B, whose copy is left, stays.
  fs::rename(folder() + "A.pdk", dir() + "/A.pdk");
  QGuiApplication::clipboard()->clear();
  QApplication::processEvents();
  EXPECT_EQ(tile(a), nullptr);
  ASSERT_NE(tile(b), nullptr);
  EXPECT_TRUE(tile(b)->GetCutStatus());
  EXPECT_EQ(dustCount(), 1u);
  EXPECT_EQ(area().CompleteClipboardCut(), 0) << "done once";
}

TEST_F(Clipboard, ADragOutWritesItsCopiesAsItGoesHoldsTheDropAndEndsBackInTheWindow) {
  makeDocument(kDesk, "A", 1);
  makeDocument(kDesk, "B", 2, 300, 0);
  open(kDesk);
  selectAll();
  QRect main;
  ASSERT_TRUE(app().GetMainWindowRect(&main, 1));
  std::vector<bool> busy;
  // The drop comes at once: the receiver's request waits until every copy
  // is written.
  const auto dropAtOnce = [&](QMimeData* data, const plat::ui::DragWatch& watch) {
    std::unique_ptr<QMimeData> owned(data);
    QCursor::setPos(main.right() + 50, main.top());
    EXPECT_FALSE(watch.withdraw());
    busy.push_back(watch.busy());
    EXPECT_EQ(namesOf(data->data("text/uri-list")), (std::vector<std::string>{"A.pdk", "B.pdk"}));
    busy.push_back(watch.busy());
    return plat::ui::DropEffect::Copy;
  };
  EXPECT_EQ(area().DragOutSelectedFolderDocument(dropAtOnce), 1);
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
  EXPECT_EQ(paperdesk::clipboardHeader(app().GetClipboardInformation())->kind, paperdesk::ClipboardDragOut);

  // The worker writes the copies while the pointer is outside; back over
  // the window the drag ends.
  const auto outAndBack = [&](QMimeData* data, const plat::ui::DragWatch& watch) {
    std::unique_ptr<QMimeData> owned(data);
    QCursor::setPos(main.left() - 5, main.bottom() + 5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watch.busy(); }, 20000));
    EXPECT_TRUE(fs::exists(folder() + "B.pdk"));
    EXPECT_FALSE(watch.withdraw());
    QCursor::setPos(main.topLeft());
    EXPECT_TRUE(watch.withdraw()) << "the window's edge counts as inside";
    return plat::ui::DropEffect::Withdrawn;
  };
  EXPECT_EQ(area().DragOutSelectedFolderDocument(outAndBack), 0);
  EXPECT_EQ(area().rowCount(), 2) << "a drag out copies only";
  EXPECT_EQ(app().GetClipboardInformation(), 0u);
  EXPECT_TRUE(fs::is_empty(folder())) << "nothing dropped: the copies go";
  area().AllUnselectionOfFolderDocument(0);
  EXPECT_EQ(area().DragOutSelectedFolderDocument(dropAtOnce), -1);
}

TEST_F(Clipboard, TheDropSourcesAnswers) {
  // A list of one entry, prepared, its copy not yet written, then written.
  const plat::memory::Global info = plat::memory::globalAlloc(sizeof(paperdesk::ClipboardHeader) + sizeof(paperdesk::ClipboardEntry));
  auto* head = paperdesk::clipboardHeader(info);
  head->count = 1;
  head->kind = paperdesk::ClipboardDragOut;
  const paperdesk::COleDropOut source(info);
  const QRect window(100, 100, 400, 300);
  const QPoint outside(50, 50), edge(499, 399);
  EXPECT_EQ(source.QueryContinueDrag(false, true, edge, window), paperdesk::kDragCancel);
  head->prepared = 1;
  struct Case {
    uint32_t written;
    bool escape, button;
    int32_t query, feedback;
  };
  for (const Case& c : {Case{0, true, false, paperdesk::kDragContinue, paperdesk::kDragContinue},
                        Case{1, false, true, paperdesk::kDragContinue, paperdesk::kDragDefaultCursors},
                        Case{1, false, false, paperdesk::kDragDrop, paperdesk::kDragDefaultCursors},
                        Case{1, true, true, paperdesk::kDragCancel, paperdesk::kDragDefaultCursors}}) {
    paperdesk::clipboardEntries(info)[0].copyMade = c.written;
    EXPECT_EQ(source.QueryContinueDrag(c.escape, c.button, outside, window), c.query) << c.written << c.escape;
    EXPECT_EQ(source.GiveFeedback(), c.feedback) << c.written;
  }
  plat::memory::globalFree(info);
}

}  // namespace
}  // namespace pdtest
