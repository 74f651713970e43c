// The preview window driven through the View menu: the page rendered by
// SheetKit from the sheet being designed, the two views, the messages and
// the work files.
#include "command_support.h"

#include <coverlet/designer/preview_window.h>

#include <plat/path.h>
#include <plat/ui/image_view.h>
#include <plat/ui/script.h>
#include <plat/ui/user_settings.h>

#include <QScreen>

#include <gtest/gtest.h>
#include <QApplication>
#include <QScrollBar>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <filesystem>

namespace coverlet::designer::testing {
namespace {

namespace fs = std::filesystem;
namespace pu = plat::ui;
using pu::script::DialogDriver;
using pu::script::Script;
using W = DesignerWindow;
using P = PreviewWindow;

constexpr const char* kSheet = "preview.psf";

// A sender name frame (H_SEL 0), a recipient company frame (S_SEL 1) and a
// ruled line.
std::string previewSheetText() {
  return "[FILEINFO]\r\ntifffile=\r\nSize=02340\r\n"
         "[H_SEL]\r\nTOP0=120\r\nLEFT0=100\r\nWIDTH0=500\r\nHEIGHT0=50\r\nFONTNAME0=Sans\r\nFONTSIZE0=14\r\n"
         "[S_SEL]\r\nTOP1=260\r\nLEFT1=100\r\nWIDTH1=700\r\nHEIGHT1=50\r\nFONTNAME1=Sans\r\nFONTSIZE1=14\r\n"
         "[LINE]\r\nSX0=80\r\nEX0=1640\r\nSY0=620\r\nEY0=620\r\nWIDTH0=4\r\nSTYLE0=1\r\n"
         "[OBJCOUNT]\r\nDateselct=0\r\nFreeselct=0\r\nImagect=0\r\nLinect=1\r\nShapect=0\r\n";
}

int blackIn(const QImage& image, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += qGray(image.pixel(x, y)) < 128;
  return n;
}

class PreviewTest : public CommandTest {
 public:
  std::string label(int n) { return program.labels.get(n); }
  std::string workFile(const char* name) { return plat::path::join(previewWorkFolder(), name); }
  bool anyWorkFile() {
    for (const char* name : {kPreviewSheet, kPreviewQuarter, kPreviewFull})
      if (fs::exists(workFile(name))) return true;
    return false;
  }
  P& preview(DialogDriver& d) { return *static_cast<P*>(d.dialog()); }
};

TEST_F(PreviewTest, ThePageShowsAtAQuarterAndAtFullSizeAndItsWorkFilesGoAtTheClose) {
  writeSheet(kSheet, previewSheetText());
  open(kSheet);
  const std::string folder = previewWorkFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << "this user's own folder";
  EXPECT_EQ(folder.find(program.programFolder), std::string::npos);
  Script script;
  script.dialog(label(201) + "  " + kSheet, [&](DialogDriver& d) {
    for (const char* name : {kPreviewSheet, kPreviewQuarter, kPreviewFull}) EXPECT_TRUE(fs::exists(workFile(name))) << name;
    EXPECT_FALSE(fs::exists(plat::path::join(common, kPreviewSheet))) << "nothing in the shared folder";
    P& p = preview(d);
    EXPECT_FALSE(d.visible(P::IdMessage));
    EXPECT_TRUE(d.visible(P::IdQuarter));
    EXPECT_FALSE(d.visible(P::IdFull));
    EXPECT_EQ(d.text(P::IdSwitch), label(211));
    EXPECT_EQ(d.text(P::IdClose), label(212));
    EXPECT_EQ(p.quarterView().image().size(), QSize(432, 572));  // 1728 x 2287 / 4
    const QImage& page = p.fullView().image();
    ASSERT_EQ(page.size(), QSize(1728, 2287));
    EXPECT_GT(blackIn(page, {100, 120, 500, 50}), 50) << "the sample sender's name";
    EXPECT_GT(blackIn(page, {100, 260, 700, 50}), 50) << "the sample recipient's company";
    EXPECT_EQ(blackIn(page, {100, 320, 700, 250}), 0);
    EXPECT_GT(blackIn(page, {80, 620, 1560, 4}), 1000) << "the ruled line";

    d.click(P::IdSwitch);
    EXPECT_FALSE(d.visible(P::IdQuarter));
    EXPECT_TRUE(d.visible(P::IdFull));
    EXPECT_EQ(d.text(P::IdSwitch), label(221));
    EXPECT_GT(p.fullView().horizontalScrollBar()->maximum(), 0) << "the full page scrolls";
    d.click(P::IdSwitch);
    EXPECT_TRUE(d.visible(P::IdQuarter));
    EXPECT_EQ(d.text(P::IdSwitch), label(211));
    d.click(P::IdClose);
  });
  choose(W::IdView + 1);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_FALSE(anyWorkFile());
  EXPECT_TRUE(m().sheetSaved) << "previewing saves nothing";
}

TEST_F(PreviewTest, SampleRecordsCarryTheLabelsAndTheSenderHasNoHonorific) {
  const CoverFieldRecord r = sampleRecipient(program.labels), s = sampleSender(program.labels);
  for (int i = 0; i < kCoverFields; ++i) {
    EXPECT_EQ(fieldText(r, i), label(401 + i)) << i;
    EXPECT_EQ(fieldBytes(r, i).size(), kFieldPlaces[i].width);
  }
  for (int i = 0; i + 1 < kCoverFields; ++i) EXPECT_EQ(fieldText(s, i), label(421 + i)) << i;
  EXPECT_EQ(fieldBytes(s, kFieldHonorific), std::string(32, '\0'));
  EXPECT_EQ(fieldBytes(r, kFieldName).back(), ' ') << "padded with blanks";
}

TEST_F(PreviewTest, NoSheetOrAFailedRenderingIsSaidInTheWindowAndTheFilesStillGo) {
  open();
  const std::string folder = previewWorkFolder();
  struct Case {
    const char* sheet;  // tmpfile.psf's text, null for none
    int message;
    bool switchEnabled;
  } cases[] = {{nullptr, 232, false}, {"[FILEINFO]\r\ntifffile=\r\n", 233, true}};
  for (const Case& c : cases) {
    if (c.sheet) testkit::writeFile(workFile(kPreviewSheet), c.sheet);
    testkit::writeFile(workFile(kPreviewFull), "left over");
    Script script;
    script.dialog(label(201) + "  ", [&](DialogDriver& d) {
      EXPECT_TRUE(d.visible(P::IdMessage));
      EXPECT_EQ(d.text(P::IdMessage), label(c.message));
      EXPECT_EQ(d.enabled(P::IdSwitch), c.switchEnabled);
      EXPECT_TRUE(preview(d).quarterView().image().isNull());
      if (c.switchEnabled) {  // the message goes with the quarter view
        d.click(P::IdSwitch);
        EXPECT_FALSE(d.visible(P::IdMessage));
        d.click(P::IdSwitch);
        EXPECT_TRUE(d.visible(P::IdMessage));
      }
      d.press(0x1B);  // Escape: the close box's way
    });
    PreviewWindow window(program, folder, "", &w());
    window.DoModal();
    EXPECT_EQ(script.unanswered(), 0u) << c.message;
    EXPECT_FALSE(anyWorkFile()) << c.message;
  }
}

TEST_F(PreviewTest, ThePlacementIsKeptOnceTheWindowWasActive) {
  open();
  auto stored = [](const char* key) { return pu::userSetting(W::kProgramTitle, W::kSettingsSection, key); };
  int defaultWidth = 0;
  std::optional<std::string> widthBefore, widthMaximised;
  std::optional<std::string> stateBefore, stateNormal, stateMaximised;
  Script script;
  script.dialog(label(201) + "  ", [&](DialogDriver& d) {
    QWidget* win = d.window();
    defaultWidth = win->frameGeometry().width();
    stateBefore = stored("PreviewWState");  // the load's own resizes save nothing
    preview(d).activate();
    win->resize(500, 400);
    stateNormal = stored("PreviewWState");
    widthBefore = stored("PreviewWidth");
    win->showMaximized();
    QApplication::processEvents();
    stateMaximised = stored("PreviewWState");
    widthMaximised = stored("PreviewWidth");
    d.click(P::IdClose);
  });
  choose(W::IdView + 1);
  EXPECT_EQ(script.unanswered(), 0u);
  // No saved settings: the designed size (the frame's edges are known only once shown).
  EXPECT_NEAR(defaultWidth, w().toPixels(6705), 10);
  EXPECT_EQ(stateBefore, std::nullopt);
  EXPECT_EQ(stateNormal, "0");
  ASSERT_TRUE(widthBefore);
  EXPECT_GE(std::stoi(*widthBefore), w().toTwips(500));
  EXPECT_EQ(stateMaximised, "2");
  EXPECT_EQ(widthMaximised, widthBefore) << "a maximised window keeps the normal placement";
}

TEST_F(PreviewTest, APlaceSavedOnALargerScreenComesBackOntoThisOne) {
  open();
  // Saved right of and below this screen (on a larger one, or a second one
  // no longer there).
  const std::pair<const char*, int> saved[] = {{"PreviewLeft", 1500}, {"PreviewTop", 1200}};
  for (const auto& [key, pixels] : saved)
    pu::saveUserSetting(W::kProgramTitle, W::kSettingsSection, key, std::to_string(w().toTwips(pixels)));
  QRect frame, room;
  Script script;
  script.dialog(label(201) + "  ", [&](DialogDriver& d) {
    frame = d.window()->frameGeometry();
    // The window manager's edges are known only once the window shows:
    // the window may pass the screen by them.
    const QSize edges = frame.size() - d.window()->size();
    room = d.window()->screen()->availableGeometry().adjusted(0, 0, edges.width(), edges.height());
    d.click(P::IdClose);
  });
  choose(W::IdView + 1);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_TRUE(room.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

TEST_F(PreviewTest, APreviewPictureOfASheetOrTheBoxWhenItCannotBeMade) {
  // No sender frames and nobody's fields: the sheet needs no registration.
  writeSheet(kSheet, "[FILEINFO]\r\nSize=02340\r\n[LINE]\r\nSX0=80\r\nEX0=1640\r\nSY0=620\r\nEY0=620\r\n"
                     "WIDTH0=4\r\nSTYLE0=1\r\n[OBJCOUNT]\r\nLinect=1\r\n");
  writeSheet("bad.psf", "[FILEINFO]\r\nSize=0\r\n");
  open();
  auto picture = makePreviewPicture(program, kSheet, 0, &w());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 1728u);
  EXPECT_EQ(picture->height(), 2340u);
  for (const char* made : {"TEST4.BMP", "TEST5.BMP"}) EXPECT_FALSE(fs::exists(workFile(made))) << made;
  Script script;
  script.messageBox(pu::IDOK, label(153)).messageBox(pu::IDOK, label(153));
  EXPECT_FALSE(makePreviewPicture(program, "bad.psf", 0, &w()));
  EXPECT_FALSE(makePreviewPicture(program, "../common/" + std::string(kSheet), 0, &w()));
  EXPECT_EQ(script.unanswered(), 0u);
  ASSERT_EQ(script.asked().size(), 2u);
  EXPECT_EQ(script.asked()[0].caption, label(45));
}

}  // namespace
}  // namespace coverlet::designer::testing
