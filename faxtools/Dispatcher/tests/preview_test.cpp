// The preview window on a real send panel, sheets drawn by SheetKit and a
// document TIFF: the thumbnail groups, page turning and deletions read
// back with tiffinfo, the display modes, the cover-sheet choice kept in
// step over the send panel, the options window and the preview, and the
// one-second watch on the document TIFF with a second Dispatcher process
// and a process holding the TIFF lock.
#include "panel_fixture.h"
#include "support.h"

#include <faxtools/form_helpers.h>
#include <dispatcher/panel/option_panel.h>
#include <dispatcher/panel/page_view.h>
#include <dispatcher/panel/preview_window.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/preview_pages.h>
#include <dispatcher/startup.h>

#include <coverlet/cover_sheet.h>

#include <plat/file.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_env.h>
#include <plat/ui/user_settings.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace dispatcher {
namespace {

using namespace std::chrono_literals;
using plat::ui::script::Script;
namespace fs = std::filesystem;
namespace pv = preview;
namespace pn = panel;

TEST(PreviewPages, GroupsButtonsAndTheGroupAfterADeletion) {
  struct Case {
    int32_t group, pages;
    std::array<int32_t, 3> shown;
    bool back, forward;
  };
  // Seven pages: 1-3, 4-6, then 7 alone; a group past the end can move on.
  for (const Case& c : {Case{1, 7, {1, 2, 3}, false, true}, Case{2, 7, {4, 5, 6}, true, true},
                        Case{3, 7, {7, 0, 0}, true, false}, Case{1, 3, {1, 2, 3}, false, false},
                        Case{1, 0, {0, 0, 0}, false, true}, Case{4, 7, {0, 0, 0}, true, true}}) {
    const ThumbnailGroup g = thumbnailGroup(c.group, c.pages);
    EXPECT_EQ(g.page, c.shown) << c.group << " of " << c.pages;
    EXPECT_EQ(g.back, c.back) << c.group << " of " << c.pages;
    EXPECT_EQ(g.forward, c.forward) << c.group << " of " << c.pages;
  }
  EXPECT_EQ(lastGroup(7), 3);
  EXPECT_EQ(lastGroup(6), 2);
  EXPECT_EQ(lastGroup(0), 1);
  EXPECT_EQ(pageOfThumbnail(3, 1), 7);
  EXPECT_EQ(groupAfterDelete(3, 6), 2);  // page 7 of 7 gone while group 3 showed
  EXPECT_EQ(groupAfterDelete(2, 6), 2);
  EXPECT_EQ(groupAfterDelete(1, 0), 1);
  for (auto [current, count, previous, next] : {std::tuple{1, 7, false, true}, std::tuple{7, 7, true, false},
                                                 std::tuple{4, 7, true, true}, std::tuple{1, 1, false, false}}) {
    const PageButtons b = pageButtons(current, count);
    EXPECT_EQ(b.previous, previous) << current << " of " << count;
    EXPECT_EQ(b.next, next) << current << " of " << count;
  }
}

TEST(PreviewPages, APageKeepsItsProportionsFittedAndUnscaled) {
  // A standard-resolution page: its lines twice as far apart as its dots.
  PageImage page;
  page.image = QImage(1728, 1100, QImage::Format_Mono);
  page.image.fill(1);
  page.xDpi = 204;
  page.yDpi = 98;
  const QImage fitted = fittedPageImage(page, {400, 400});
  EXPECT_EQ(fitted.height(), 400);
  EXPECT_NEAR(fitted.width(), 400.0 * 1728 / (1100.0 * 204 / 98), 1);
  const QImage wide = fittedPageImage(page, {300, 2000});
  EXPECT_EQ(wide.width(), 300);
  EXPECT_TRUE(fittedPageImage({}, {300, 300}).isNull());
}

int32_t tiffPages(const std::string& path) {
  const testkit::ToolRun run = testkit::runTool({"tiffinfo", path});
  int32_t n = 0;
  for (size_t at = run.out.find("TIFF Directory"); at != std::string::npos; at = run.out.find("TIFF Directory", at + 1)) ++n;
  return n;
}

class PreviewTest : public testing::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    setOptions({{"CrossFile", "Offer.psf"}, {"CrossAddition", "1"}, {"CrossAdditionSec", "1"}});
    writeSheet("Offer.psf", 40);
    writeSheet("Plain.psf", 0);
    sql("INSERT INTO datCoverlet VALUES (1, 'Offer.psf', 0, ''), (2, 'Plain.psf', 0, '')");
  }
  // The preview tool button, then the window's first activation.
  PreviewWindow& showPreview() {
    panel->command(pn::kCommand1 + 4);
    PreviewWindow& p = panel->previewWindow();
    EXPECT_TRUE(pump([&] { return p.isVisible() && p.coverView().hasPage(); }));
    return p;
  }
  template <class W>
  W* in(QWidget& window, int id) {
    W* w = window.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  void click(QWidget& window, int id) { QTest::mouseClick(in<QPushButton>(window, id), Qt::LeftButton); }
  void pressThumbnail(PreviewWindow& p, int index, Qt::MouseButton button) {
    QWidget* v = p.thumbnail(index).viewport();
    const QPointF at = v->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, v->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(v, &press);
  }
  std::vector<std::string> thumbnailTips(PreviewWindow& p) {
    std::vector<std::string> out;
    for (int i = 1; i <= 3; ++i)
      out.push_back(p.thumbnail(i).isHidden() ? "-" : p.thumbnail(i).toolTip().toStdString());
    return out;
  }
  std::string counter(PreviewWindow& p) { return in<QLabel>(p, pv::kLabel2)->text().toStdString(); }
  // The control's own state, whether or not its tab is shown.
  bool enabled(QWidget& window, int id) { return !in<QWidget>(window, id)->testAttribute(Qt::WA_ForceDisabled); }
  std::string document() const { return s.settings.documentTiff(); }
};

TEST_F(PreviewTest, GroupsPagesAndDeletionsFollowTheDocument) {
  openPanel();
  testing::writeBilevelTiff(document(), 1728, 1100, 204, 98, 7);
  PreviewWindow& p = showPreview();
  EXPECT_EQ(p.windowTitle().toStdString(), s.labels.get("CommentCmd0"));
  EXPECT_EQ(in<QLabel>(p, pv::kLabel1)->text().toStdString(), s.labels.get("CrossSelect1"));
  EXPECT_EQ(thumbnailTips(p), (std::vector<std::string>{"1 / 7", "2 / 7", "3 / 7"}));
  EXPECT_EQ(counter(p), "1 / 7");
  EXPECT_FALSE(enabled(p, pv::kCommand4 + 0));
  EXPECT_TRUE(enabled(p, pv::kCommand4 + 3));

  // The last group holds page 7 alone; the previous one 4 to 6.
  p.showTab(2);
  click(p, pv::kCommand4 + 3);
  EXPECT_EQ(p.group(), 3);
  EXPECT_EQ(thumbnailTips(p), (std::vector<std::string>{"7 / 7", "-", "-"}));
  EXPECT_FALSE(enabled(p, pv::kCommand4 + 1));
  EXPECT_TRUE(enabled(p, pv::kCommand4 + 2));
  EXPECT_FALSE(in<QWidget>(p, pv::kCommand3 + 0)->isVisibleTo(&p));  // no display mode on the thumbnails
  click(p, pv::kCommand4 + 0);
  EXPECT_EQ(thumbnailTips(p), (std::vector<std::string>{"4 / 7", "5 / 7", "6 / 7"}));

  // A thumbnail opens its page; the page buttons turn it.
  pressThumbnail(p, 2, Qt::LeftButton);
  EXPECT_EQ(p.shownTab(), 1);
  EXPECT_EQ(counter(p), "5 / 7");
  EXPECT_TRUE(enabled(p, pv::kCommand2 + 0));
  click(p, pv::kCommand2 + 1);
  click(p, pv::kCommand2 + 1);
  EXPECT_EQ(counter(p), "7 / 7");
  EXPECT_FALSE(enabled(p, pv::kCommand2 + 1));
  pressThumbnail(p, 0, Qt::LeftButton);
  EXPECT_EQ(p.shownTab(), 0);

  // Unscaled shows the page's own dots, the lines stretched to its
  // proportions; fitted brings it back into the view.
  p.showTab(1);
  click(p, pv::kCommand3 + 0);
  EXPECT_FALSE(p.pageView().fitted());
  EXPECT_FALSE(p.coverView().fitted());
  EXPECT_EQ(p.pageView().shownSize(), QSize(1728, 2290));
  EXPECT_EQ(in<QPushButton>(p, pv::kCommand3 + 0)->text().toStdString(), s.labels.get("Command6"));
  click(p, pv::kCommand3 + 0);
  const QSize fitted = p.pageView().shownSize();
  EXPECT_LE(fitted.height(), p.pageView().viewport()->height());
  EXPECT_NEAR(double(fitted.width()) / fitted.height(), 1728 / 2290.0, 0.02);

  // Page 7 of 7 deleted from the last group: six pages, the group before,
  // the current page the last one.
  p.showTab(2);
  click(p, pv::kCommand4 + 3);
  {
    Script script;
    script.messageBox(plat::ui::id::Ok, s.labels.get("Message33"));
    testing::PopupAnswer menu(testing::chooseCommand(pv::kMenu11 + 1));
    pressThumbnail(p, 1, Qt::RightButton);
    ASSERT_TRUE(menu.seen);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_EQ(tiffPages(document()), 6);
  EXPECT_EQ(p.group(), 2);
  EXPECT_EQ(counter(p), "6 / 6");
  // Deleting all pages, refused and then done.
  panel->document().title = "letter.doc";
  panel->document().present = true;
  {
    Script script;
    script.messageBox(plat::ui::id::Cancel, s.labels.get("Message31"));
    testing::PopupAnswer menu(testing::chooseCommand(pv::kMenu11 + 0));
    pressThumbnail(p, 3, Qt::RightButton);
    ASSERT_TRUE(menu.seen);
  }
  EXPECT_EQ(tiffPages(document()), 6);
  {
    Script script;
    script.messageBox(plat::ui::id::Ok, s.labels.get("Message31"));
    testing::PopupAnswer menu(testing::chooseCommand(pv::kMenu11 + 0));
    pressThumbnail(p, 1, Qt::RightButton);
    ASSERT_TRUE(menu.seen);
  }
  EXPECT_FALSE(fs::exists(document()));
  EXPECT_EQ(counter(p), s.labels.get("LabelCaption1"));
  EXPECT_EQ(thumbnailTips(p), (std::vector<std::string>{"-", "-", "-"}));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(enabled(p, pv::kCommand4 + i)) << i;
  EXPECT_FALSE(panel->document().present);
  EXPECT_EQ(panel->document().title, "");
  EXPECT_FALSE(p.pageView().hasPage());
  {
    // No pop-up on a hidden thumbnail.
    testing::PopupAnswer none([](QMenu&) {});
    pressThumbnail(p, 1, Qt::RightButton);
    EXPECT_FALSE(none.seen);
  }

  // The only page deleted: the document TIFF goes with it.
  testing::writeBilevelTiff(document(), 1728, 1100, 204, 98, 1);
  p.setThumbnailView(1);
  {
    Script script;
    script.messageBox(plat::ui::id::Ok, s.labels.get("Message33"));
    testing::PopupAnswer menu(testing::chooseCommand(pv::kMenu11 + 1));
    pressThumbnail(p, 1, Qt::RightButton);
    ASSERT_TRUE(menu.seen);
  }
  EXPECT_FALSE(fs::exists(document()));
  EXPECT_EQ(panel->document().currentPage, 0);

  // The placement is kept per user; closing deletes the drawn sheet.
  p.resize(700, 520);
  p.move(40, 30);
  ASSERT_TRUE(fs::exists(s.settings.previewTif));
  click(p, pv::kCommand3 + 1);
  ASSERT_TRUE(pump([&] { return !panel->previewLoaded(); }));
  EXPECT_FALSE(fs::exists(s.settings.previewTif));
  const int dpi = panel->logicalDpiX();
  EXPECT_EQ(plat::ui::userSetting(SendPanel::kProgramTitle, "Settings", "PreviewWidth"),
            std::to_string(std::lround(700 * 1440.0 / dpi)));
  PreviewWindow& again = panel->previewWindow();
  EXPECT_EQ(again.size(), QSize(700, 520));
}

TEST_F(PreviewTest, APlaceSavedOnALargerScreenComesBackOntoThisOne) {
  // Saved right of and below this screen (on a larger one, or a second one
  // no longer there): the window comes back whole on this screen.
  openPanel();
  testing::writeBilevelTiff(document(), 1728, 1100, 204, 98, 1);
  const int dpi = panel->logicalDpiX();
  const auto twips = [dpi](int pixels) { return std::to_string(std::lround(pixels * 1440.0 / dpi)); };
  const std::pair<const char*, int> saved[] = {{"PreviewLeft", 1500}, {"PreviewTop", 1200}, {"PreviewWidth", 700}, {"PreviewHeight", 520}};
  for (const auto& [key, pixels] : saved) plat::ui::saveUserSetting(SendPanel::kProgramTitle, "Settings", key, twips(pixels));
  PreviewWindow& p = showPreview();
  // The window manager's edges are known only once the window shows: the
  // window may pass the screen by them.
  const QSize edges = p.frameGeometry().size() - p.size();
  const QRect room = p.screen()->availableGeometry().adjusted(0, 0, edges.width(), edges.height());
  EXPECT_TRUE(room.contains(p.frameGeometry())) << p.frameGeometry().x() << "," << p.frameGeometry().y();
  EXPECT_EQ(p.size(), QSize(700, 520));
}

TEST_F(PreviewTest, OneChoiceThreeViewsInStep) {
  openPanel();
  PreviewWindow& p = showPreview();
  panel->showOptionPanel();
  OptionPanel& o = panel->optionPanel();
  auto* panelList = panel->findChild<QComboBox*>(QString::number(pn::kCombo1));
  auto* previewList = in<QComboBox>(p, pv::kCombo1);
  auto choose = [](QComboBox* list, int index) {
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
  };
  enum View { Panel, Preview, Options };
  struct Step {
    View view;
    int entry;
    int32_t mode;
    const char* sheet;
  };
  // Mode 1 stored: none, then a sheet gives 1 back, whichever view chooses.
  for (const Step& st : {Step{Preview, 0, kCoverNone, ""}, Step{Preview, 2, 1, "Plain.psf"},
                         Step{Panel, 1, 1, "Offer.psf"}, Step{Panel, 0, kCoverNone, ""},
                         Step{Options, 2, 1, "Plain.psf"}, Step{Preview, 1, 1, "Offer.psf"}}) {
    SCOPED_TRACE(std::to_string(st.view) + " chose " + std::to_string(st.entry));
    switch (st.view) {
      case Panel: choose(panelList, st.entry); break;
      case Preview: choose(previewList, st.entry); break;
      case Options: {
        // The sheet's line of the list of every sheet, then Apply.
        auto* sheets = in<QTreeWidget>(o, options::kListView1);
        QTreeWidgetItem* item = sheets->findItems(QString::fromUtf8(st.sheet), Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        sheets->setCurrentItem(item);
        emit sheets->itemClicked(item, 0);
        click(o, options::kCommand2 + 2);
        break;
      }
    }
    EXPECT_EQ(panel->options().crossAddition, st.mode);
    EXPECT_EQ(panel->chosenCoverSheet(), st.sheet);
    EXPECT_EQ(panelList->currentIndex(), st.entry);
    EXPECT_EQ(previewList->currentIndex(), st.entry);
    EXPECT_EQ(in<QRadioButton>(o, options::kOption5)->isChecked(), st.mode == kCoverNone);
    if (st.mode != kCoverNone) {
      EXPECT_EQ(in<QLabel>(o, options::kLabel1)->text().toStdString(), st.sheet);
    }
    EXPECT_EQ(p.coverView().hasPage(), st.mode != kCoverNone);
    EXPECT_EQ(panel->textBoxUsable(1), std::string(st.sheet) == "Offer.psf");
    EXPECT_FALSE(panel->coverSyncBusy());
    if (st.mode != kCoverNone) {
      // The work copy is the chosen sheet: its comment frame or none.
      EXPECT_EQ(plat::profile::getText("COMMENT", "TOP0", "", s.settings.workCoverSheet).empty(),
                std::string(st.sheet) == "Plain.psf");
    }
  }
}

// The document TIFF's watch against other processes.
TEST_F(PreviewTest, TheTimerBringsInPagesFromASecondProcessAndWaitsForAHeldLock) {
  openPanel();
  PreviewWindow& p = panel->previewWindow();  // loaded for its timer, not shown
  ASSERT_FALSE(p.isVisible());
  // A second start of the fax sender with a document adds its pages and
  // ends, as an instance runs already (the holder keeps its name).
  testkit::ToolProcess instance;
  ASSERT_TRUE(instance.start({testing::helperPath("dispatcher_lock_holder"), "Dispatcher"}));
  ASSERT_EQ(instance.readLine(10s), "held");
  const std::string scan = rootPath("scan.tif");
  testing::writeBilevelTiff(scan, 1728, 800, 200, 200, 4);
  std::vector<std::string> env;
  for (std::string& v : plat::process::currentEnvironment())
    if (v.rfind("NORVALENT_PROGRAM_DIR=", 0) != 0 && v.rfind(plat::ui::script::kAnswersVariable, 0) != 0)
      env.push_back(std::move(v));
  env.push_back("NORVALENT_PROGRAM_DIR=" + folder);
  plat::process::StartOptions start;
  start.environment = env;
  plat::process::Process second;
  ASSERT_EQ(plat::process::Process::start({folder + "/Dispatcher", scan}, start, second), plat::ipc::Result::Ok);
  panel->document().ready = false;
  EXPECT_TRUE(pump([&] { return p.isVisible() && p.shownTab() == 2 && !p.thumbnail(3).toolTip().isEmpty(); }));
  EXPECT_EQ(thumbnailTips(p), (std::vector<std::string>{"1 / 4", "2 / 4", "3 / 4"}));
  EXPECT_TRUE(panel->document().ready);
  ASSERT_TRUE(second.wait(30000).signalled());
  instance.closeInput();
  instance.wait(10s);

  // While another process holds the lock the timer only says so.
  testkit::ToolProcess holder;
  ASSERT_TRUE(holder.start({testing::helperPath("dispatcher_lock_holder"), s.settings.objectName}));
  ASSERT_EQ(holder.readLine(10s), "held");
  p.showTab(0);
  testing::writeBilevelTiff(document(), 1728, 800, 200, 200, 5);
  panel->document().ready = false;
  ASSERT_TRUE(pump([&] { return panel->document().ready; }));
  EXPECT_EQ(p.shownTab(), 0);
  EXPECT_EQ(thumbnailTips(p)[0], "1 / 4");
  // A delete the user asks for meanwhile is refused in words.
  s.settings.tiffTimeout = 200;
  for (bool all : {true, false}) {
    Script script;
    script.messageBox(plat::ui::id::Ok, s.labels.get("Message77"));
    all ? p.deleteAllPages() : p.deleteOnePage(0);
    EXPECT_EQ(script.unanswered(), 0u) << all;
    EXPECT_EQ(script.asked().size(), 1u) << all;
  }
  EXPECT_EQ(tiffPages(document()), 5);
  holder.closeInput();
  ASSERT_EQ(holder.wait(10s), 0);
  EXPECT_TRUE(pump([&] { return p.shownTab() == 2; }));
  EXPECT_EQ(thumbnailTips(p)[0], "1 / 5");

  // A document replaced by one of the same length is seen by its time.
  p.showTab(0);
  const uint64_t length = fs::file_size(document());
  testing::writeBilevelTiff(document(), 1728, 800, 200, 200, 5);
  ASSERT_EQ(fs::file_size(document()), length);
  plat::file::Times t;
  ASSERT_EQ(plat::file::times(document(), t), plat::file::Status::Ok);
  t.written.tv_sec += 5;
  ASSERT_EQ(plat::file::setTimes(document(), t.written, t.accessed), plat::file::Status::Ok);
  EXPECT_TRUE(pump([&] { return p.shownTab() == 2; }));

  // With the timer stopped nothing is watched.
  panel->enablePreviewTimer(1);
  EXPECT_FALSE(p.timerEnabled());
  panel->enablePreviewTimer(0);
  EXPECT_TRUE(p.timerEnabled());
}

}  // namespace
}  // namespace dispatcher
