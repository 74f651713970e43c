// The page card and the page window, shown offscreen and worked with real
// clicks and keys: in message mode against the viewer's main window in this
// process, in DDE mode against the test viewer in another process.
#include <plat/ui/beep.h>
#include <plat/ui/testing.h>
#include <scribe/records.h>
#include <zelcmn/dde.h>
#include <zelcmn/page_windows.h>

#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>

#include "protocol/page_card.h"
#include "protocol/page_window.h"
#include "page_windows_support.h"
#include "testkit/qt_app.h"
#include "viewer_peer.h"

namespace {

using zel::pagewnd::CardLayout;
using zel::pagewnd::PageCard;
using zel::pagewnd::PageWindow;
using zeltest::PopupChoice;
using zeltest::pumpUntil;
using zeltest::ViewerHost;
namespace pw = zel::pagewnd;

// A packed DIB of the protocol's layout, width by height, of `bpp` bits.
void* dib(int32_t width, int32_t height, uint16_t bpp) {
  BITMAPINFOHEADER h{40, width, height, 1, bpp, 0, 0, 0, 0, 0, 0};
  const size_t row = ((size_t(width) * bpp + 31) / 32) * 4;
  h.biSizeImage = uint32_t(row * size_t(height));
  const size_t table = bpp < 16 ? size_t(4) << bpp : 4;
  auto* block = static_cast<uint8_t*>(iiGlobalAlloc(40 + table + h.biSizeImage));
  std::memcpy(block, &h, 40);
  std::memset(block + 40 + table, 0x80, h.biSizeImage);
  return block;
}

class ZelPageCardTest : public testkit::SuiteRootTest {};

TEST_F(ZelPageCardTest, OutlinesFollowTheModeAndTheThumbnailAndButtonsAreReported) {
  testkit::qtApp();
  ViewerHost host;
  auto* card = new PageCard(&host.widget);
  ASSERT_TRUE(card->create(host.handle, {4, 25, 112, 125}, 11124));
  EXPECT_EQ(plat::message::windowClassName(plat::ui::handleOf(card)), "ZelThumbCtrl");
  struct Case {
    const char* what;
    uint32_t mode;
    void* thumb;
    bool drawn;
    CardLayout l;
  } cases[] = {
      {"three pages, number", pw::kCardThree | pw::kCardNumber, nullptr, true, {3, 15, 3, 60, 91}},
      {"one page, number", pw::kCardOne | pw::kCardNumber, nullptr, true, {1, 17, 3, 60, 91}},
      {"landscape thumbnail", pw::kCardThree | pw::kCardImage, dib(120, 85, 24), true, {3, 3, 13, 91, 64}},
      {"square thumbnail", pw::kCardTwo | pw::kCardImage, dib(50, 50, 8), true, {2, 1, 3, 91, 91}},
      {"image mode without a thumbnail", pw::kCardOne | pw::kCardImage, nullptr, false, {}},
      {"mode 0", 0, dib(50, 50, 8), false, {}},
      {"a damaged thumbnail", pw::kCardOne | pw::kCardImage, iiGlobalAlloc(30), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    card->setThumbnail(c.thumb);
    card->setMode(c.mode);
    CardLayout l;
    ASSERT_EQ(card->layout(l), c.drawn);
    if (!c.drawn) continue;
    EXPECT_EQ(std::tie(l.frames, l.left, l.top, l.width, l.height),
              std::tie(c.l.frames, c.l.left, c.l.top, c.l.width, c.l.height));
  }
  // Drawn: the front outline of three pages at (17, 5)-(77, 96), the page
  // number inside it, the background outside.
  card->setThumbnail(nullptr);
  card->setPageNumber(7);
  card->setMode(pw::kCardThree | pw::kCardNumber);
  const QImage shot = plat::ui::renderWidget(*card);
  EXPECT_EQ(shot.pixel(17, 5), qRgb(0, 0, 0));
  EXPECT_EQ(shot.pixel(76, 95), qRgb(0, 0, 0));
  EXPECT_EQ(shot.pixel(18, 6), qRgb(255, 255, 255));
  EXPECT_EQ(shot.pixel(1, 1), pw::kAppWorkspace);
  bool ink = false;
  for (int y = 40; y < 60; ++y)
    for (int x = 35; x < 60; ++x) ink |= shot.pixel(x, y) == qRgb(0, 0, 0);
  EXPECT_TRUE(ink);

  // Buttons on the card; the second press of a double click is not told.
  host.notes.clear();
  QTest::mouseClick(card, Qt::LeftButton);
  QTest::mouseClick(card, Qt::RightButton);
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(card, &twice);
  std::vector<uint32_t> got;
  for (const auto& [m, l] : host.notes) got.push_back(m);
  EXPECT_EQ(got, (std::vector<uint32_t>{11126, 11127, 11128, 11129}));
}

TEST(ZelPageTexts, TitlesAndTipsAreCutAtACharacterBoundary) {
  EXPECT_EQ(pw::titleText("0123456789"), "0123456789" + std::string(45, ' '));
  EXPECT_EQ(pw::titleText(std::string(50, 't')), std::string(50, 't'));
  EXPECT_EQ(pw::tipText("Key", "Title", "doc"), "Key - Title");
  EXPECT_EQ(pw::tipText("", "T", "/x/doc.pdk"), "T/x/doc.pdk");
  std::string wide;
  for (int i = 0; i < 600; ++i) wide += "文";  // three bytes each
  const std::string title = pw::titleText(wide), tip = pw::tipText(wide, wide, "");
  EXPECT_EQ(title.size(), 1023u / 3 * 3);
  EXPECT_EQ(tip.size(), 1023u / 3 * 3);
  EXPECT_EQ(QString::fromStdString(tip).toStdString(), tip);  // whole characters only
}

class ZelPageWindowTest : public zeltest::ZelViewerPeer {
 protected:
  // A page window in message mode under the host.
  PageWindow* messageWindow(ViewerHost& host, bool showThumbnail) {
    auto* w = new PageWindow(&host.widget);
    EXPECT_TRUE(w->create(host.handle, "", {10, 10, 0, 0}, false, 0));
    w->setShowThumbnail(showThumbnail);
    return w;
  }
  static QPushButton* button(PageWindow* w, int id) { return w->findChild<QPushButton*>(QString::number(id)); }
  static QLineEdit* field(PageWindow* w) { return w->findChild<QLineEdit*>(QString::number(pw::kFieldId)); }
};

TEST_F(ZelPageWindowTest, AnInactiveWindowPagesTheTemporaryDocumentByButtonsFieldAndJumpList) {
  testkit::qtApp();
  const std::string letter = document("Letter.pdk", 4);
  ViewerHost host;
  PageWindow* w = messageWindow(host, true);
  EXPECT_EQ(plat::message::windowClassName(w->handle()), "ZelDdePageWnd");
  EXPECT_EQ(w->geometry(), QRect(10, 10, 116, 152));
  w->setTitle("Letter");
  w->setKeyword("Key");
  ASSERT_EQ(w->loadDocument(letter), 0);
  // Only the temporary document: what the viewer shows is untouched.
  EXPECT_EQ(host.messages, (std::vector<uint32_t>{12025, 12025, 12029}));
  EXPECT_EQ(host.documents.shownText(), "");
  EXPECT_EQ(w->pageCount(), 4u);
  EXPECT_EQ(w->card()->mode(), pw::kCardThree | pw::kCardImage);
  EXPECT_NE(w->card()->thumbnail(), nullptr);
  EXPECT_EQ(field(w)->text(), "1");
  EXPECT_FALSE(button(w, pw::kPreviousId)->isEnabled());
  EXPECT_TRUE(button(w, pw::kNextId)->isEnabled());
  EXPECT_EQ(w->toolTip(), "Key - Letter");
  EXPECT_EQ(field(w)->toolTip(), "1 / 4");
  EXPECT_EQ(w->findChild<QLabel*>(QString::number(pw::kTitleId))->text().size(), 6 + 45);

  // Next, with the notice posted to the owner after the change.
  host.notes.clear();
  QTest::mouseClick(button(w, pw::kNextId), Qt::LeftButton);
  EXPECT_EQ(w->currentPage(), 2u);
  EXPECT_EQ(field(w)->text(), "2");
  ASSERT_TRUE(pumpUntil([&] { return !host.notes.empty(); }));
  EXPECT_EQ(host.notes[0], std::make_pair(uint32_t(11024 + 2), int64_t(uintptr_t(w))));

  // Typed pages: a page out of range beeps and puts the page back.
  struct Typed {
    const char* text;
    uint32_t page;
    bool beeps;
  } typed[] = {{"0", 2, true}, {"9", 2, true}, {"", 2, true}, {"4", 4, false}, {"x1", 1, false}};
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.text);
    const uint32_t beeps = plat::ui::beepCount();
    field(w)->clear();
    QTest::keyClicks(field(w), t.text);
    QTest::keyClick(field(w), Qt::Key_Return);
    EXPECT_EQ(w->currentPage(), t.page);
    EXPECT_EQ(plat::ui::beepCount() - beeps, t.beeps ? 1u : 0u);
    EXPECT_EQ(field(w)->text().toStdString(), std::to_string(t.page));
  }

  // Jump mode through the pop-up menu: the buttons follow the ranges and
  // the field is read-only.
  ASSERT_EQ(ZelGuiDpwSetPageJumpList(w, "1,3^4"), 0);
  PopupChoice jump(pw::kCmdJumpMode);
  QTest::mouseClick(w->card(), Qt::RightButton);
  ASSERT_EQ(jump.items.size(), 2u);
  EXPECT_TRUE(jump.items[0].enabled && jump.items[0].checked);    // thumbnails
  EXPECT_TRUE(jump.items[1].enabled && !jump.items[1].checked);   // jump mode
  ASSERT_TRUE(w->jumpMode());
  EXPECT_TRUE(field(w)->isReadOnly());
  EXPECT_FALSE(button(w, pw::kPreviousId)->isEnabled());
  QTest::mouseClick(button(w, pw::kNextId), Qt::LeftButton);
  EXPECT_EQ(w->currentPage(), 3u);
  QTest::mouseClick(button(w, pw::kPreviousId), Qt::LeftButton);
  EXPECT_EQ(w->currentPage(), 1u);

  // Thumbnails off: the card shows the page number.
  PopupChoice thumbs(pw::kCmdThumbnails);
  QTest::mouseClick(w->card(), Qt::RightButton);
  EXPECT_FALSE(w->showThumbnail());
  EXPECT_EQ(w->card()->mode(), pw::kCardThree | pw::kCardNumber);
}

TEST_F(ZelPageWindowTest, AnActiveWindowOpensItsDocumentInTheViewerAndShowsItsPages) {
  testkit::qtApp();
  const std::string letter = document("Letter.pdk", 2), note = document("Note.pdk", 1);
  ViewerHost host;
  PageWindow* w = messageWindow(host, false);
  w->setActive(true);
  ASSERT_EQ(w->loadDocument(letter), 0);
  EXPECT_EQ(host.documents.shownText(), letter);
  EXPECT_EQ(host.messages, (std::vector<uint32_t>{12030, 12024, 12030}));
  // Two pages on page 2: next off, previous on.
  QTest::mouseClick(button(w, pw::kNextId), Qt::LeftButton);
  EXPECT_EQ(host.documents.currentPage(), 2u);
  EXPECT_FALSE(button(w, pw::kNextId)->isEnabled());
  EXPECT_TRUE(button(w, pw::kPreviousId)->isEnabled());
  EXPECT_EQ(w->card()->mode(), pw::kCardTwo | pw::kCardNumber);
  // A document the viewer already shows is only counted.
  host.messages.clear();
  ASSERT_EQ(w->loadDocument(letter), 0);
  EXPECT_EQ(host.messages, (std::vector<uint32_t>{12030, 12026, 12030}));
  // When the viewer shows another document, the next page change opens
  // this one again first.
  uint32_t count = 0;
  host.documents.open(note, count);
  QTest::mouseClick(button(w, pw::kNextId), Qt::LeftButton);
  EXPECT_EQ(host.documents.shownText(), letter);
  EXPECT_EQ(host.documents.currentPage(), 2u);

  // A one-page document: everything off, one outline with "1".
  PageWindow* one = messageWindow(host, false);
  ASSERT_EQ(one->loadDocument(note), 0);
  EXPECT_FALSE(button(one, pw::kPreviousId)->isEnabled() || button(one, pw::kNextId)->isEnabled() ||
               field(one)->isEnabled());
  EXPECT_EQ(one->card()->mode(), pw::kCardOne | pw::kCardNumber);

  // A document text longer than the path reply: never taken for the shown
  // one, nothing written past the reply's buffer.
  const std::string longText = "/I\"" + std::string(300, 'k') + "\" \"" + letter + "\"";
  w->setActive(true);
  ASSERT_EQ(w->loadDocument(longText), 0);
  EXPECT_EQ(w->pageCount(), 2u);
  host.messages.clear();
  QTest::mouseClick(button(w, pw::kNextId), Qt::LeftButton);
  EXPECT_GE(std::count(host.messages.begin(), host.messages.end(), 12024u), 1);
  EXPECT_EQ(host.documents.shownText(), longText);
  EXPECT_EQ(host.documents.currentPage(), 2u);
  // A document that cannot be opened: its code, and the window keeps its state.
  EXPECT_EQ(w->loadDocument(rootPath("missing.pdk")), -1);
  EXPECT_EQ(w->document(), longText);
}

TEST_F(ZelPageWindowTest, InDdeModeTheWindowAsksTheViewerInAnotherProcess) {
  testkit::qtApp();
  const std::string letter = document("Letter.pdk", 3);
  startViewer("ZelPeer");
  ViewerHost host;
  ZelDdePageWnd* w = nullptr;
  const RECT at{0, 0, 300, 60};
  ASSERT_EQ(ZelGuiCreateDdePageWnd(&w, host.handle, "ZelPeer", &at, 1, 0), 0);
  ASSERT_NE(ZelGuiDpwGetWnd(w), 0u);
  w->setShowThumbnail(true);
  ASSERT_EQ(ZelGuiDpwLoadImage(w, letter.c_str()), 0);
  EXPECT_EQ(w->pageCount(), 3u);
  ASSERT_NE(w->card()->thumbnail(), nullptr);
  EXPECT_EQ(w->geometry(), QRect(0, 0, 300, 60));  // the bar layout keeps its rectangle
  QTest::mouseClick(button(w, pw::kNextId), Qt::LeftButton);
  EXPECT_EQ(w->currentPage(), 2u);
  EXPECT_TRUE(host.messages.empty());  // nothing went to the owner
  EXPECT_NE(viewerLog().find("REQUEST GetThumbDibTmp_0002 1\n"), std::string::npos);

  // The viewer ends: loading says why, the window keeps its state.
  viewer_.terminate(1);
  viewer_.wait(5000);
  EXPECT_EQ(ZelGuiDpwLoadImage(w, letter.c_str()), ZEL_DDE_NO_CONVERSATION);
  EXPECT_EQ(w->pageCount(), 3u);
  EXPECT_EQ(ZelGuiCreateDdePageWnd(&w, 0, "ZelPeer", &at, 1, 0), ZEL_PAGE_NO_WINDOW);
  EXPECT_EQ(w, nullptr);
}

}  // namespace
