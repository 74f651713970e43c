// The pan window: its 40-byte record by flag, the reduced page and the
// view frame laid out in the picture area, the frame's hit zones, and real
// presses and drags that move, resize and centre it, the caption strip's
// messages and the switch between the docked and the floating form.
#include <zelmain/messages.h>
#include <zelmain/pan_ctrl.h>
#include <zelmain/record_handles.h>

#include <QCoreApplication>

#include "pan_wnd.h"
#include "zelmain_test_support.h"

namespace pan_wnd_test {

using zelmaintest::click;
using zelmaintest::drag;
using zelmaintest::FakeLibrary;
using zelmaintest::FakePage;
using zelmaintest::Host;
using zelmaintest::moveTo;
using zelmaintest::Notice;
using zelmaintest::press;
using zelmaintest::release;
using zelmain::CZelPanWnd;

class Pan : public ::testing::Test {
 protected:
  void SetUp() override {
    lib.pages.assign(2, FakePage{2000, 1000, 200, 200});
    ZelPanInfo i{};
    i.image = ZelMainRecordHandle(lib.image());
    i.zoom = 10000;
    i.visibleRight = 500, i.visibleBottom = 500;
    i.flags = zelpan::Image | zelpan::Zoom | zelpan::Visible;
    const RECT floating{100, 100, 400, 300}, docked{0, 0, 208, 126};
    made = ZelPanCtrlCreate(&host, "Pan", &floating, &docked, zelpan::Docked, 1, &i);
    pan = zelmain::panWndOf(made);
    ASSERT_NE(pan, nullptr);
    pan->repaint();
    host.clear();
  }
  void TearDown() override { ZelPanCtrlDelete(made); }
  ZelPanInfo info(uint32_t flags) const {
    ZelPanInfo i{};
    i.flags = flags;
    EXPECT_EQ(ZelPanCtrlGetInfo(made, &i), 1);
    return i;
  }
  static std::vector<int32_t> rect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
  FakeLibrary lib;
  Host host{400, 300};
  QWidget* made = nullptr;
  CZelPanWnd* pan = nullptr;
};

TEST_F(Pan, RecordByFlag) {
  static_assert(sizeof(ZelPanInfo) == 40);
  // The image resets the page to 1 without the page's bit; the source is never reported.
  ZelPanInfo i{};
  i.page = 2;
  i.imageSource = 1;
  i.annotations = 1;
  i.flags = zelpan::Page | zelpan::ImageSource | zelpan::Annotations;
  ASSERT_EQ(ZelPanCtrlSetInfo(made, &i), 1);
  EXPECT_EQ(info(zelpan::Page).page, 2);
  i.image = ZelMainRecordHandle(lib.image());
  i.flags = zelpan::Image;
  ZelPanCtrlSetInfo(made, &i);
  const ZelPanInfo all = info(0x7F);
  EXPECT_EQ(all.page, 1);
  EXPECT_EQ(all.image, ZelMainRecordHandle(lib.image()));
  EXPECT_EQ(all.imageSource, 0);
  EXPECT_EQ(std::vector<int32_t>({all.zoom, all.visibleRight, all.visibleBottom, all.annotations}),
            std::vector<int32_t>({10000, 500, 500, 1}));
  // Each flag alone fills its field alone.
  struct Case {
    uint32_t flag;
    int32_t ZelPanInfo::*field;
    int32_t value;
  };
  for (const Case& k : {Case{zelpan::Page, &ZelPanInfo::page, 1}, Case{zelpan::Zoom, &ZelPanInfo::zoom, 10000},
                        Case{zelpan::Visible, &ZelPanInfo::visibleRight, 500},
                        Case{zelpan::Annotations, &ZelPanInfo::annotations, 1}}) {
    const ZelPanInfo one = info(k.flag);
    EXPECT_EQ(one.*k.field, k.value);
    ZelPanInfo expected{};
    expected.flags = k.flag;
    expected.*k.field = k.value;
    if (k.flag == zelpan::Visible) expected.visibleBottom = 500;
    EXPECT_EQ(std::memcmp(&one, &expected, sizeof one), 0) << k.flag;
  }
  // Record numbers: the same number for the same object, none for null or an unknown number.
  EXPECT_EQ(ZelMainRecordHandle(nullptr), 0u);
  EXPECT_EQ(ZelMainRecordObject(ZelMainRecordHandle(lib.image())), lib.image());
  EXPECT_EQ(ZelMainRecordObject(0x7FFFFFFF), nullptr);
}

TEST_F(Pan, PictureFrameAndHitZones) {
  // Docked: the caption strip and the margins leave 192 x 96 for the 2000 x 1000 page.
  EXPECT_EQ(rect(pan->PictureArea()), std::vector<int32_t>({8, 22, 200, 119}));
  EXPECT_EQ(pan->Scale(), 960);
  EXPECT_EQ(rect(pan->PageRect()), std::vector<int32_t>({8, 22, 200, 118}));
  EXPECT_EQ(rect(pan->FrameRect()), std::vector<int32_t>({8, 22, 56, 70}));
  EXPECT_EQ(lib.lastWidth, 192);
  struct Case {
    QPoint at;
    int kind;
  };
  for (const Case& k : {Case{{30, 40}, 1}, Case{{55, 69}, 4}, Case{{9, 23}, 2}, Case{{55, 23}, 3}, Case{{9, 69}, 5},
                        Case{{100, 100}, 0}, Case{{57, 40}, 0}}) {
    EXPECT_EQ(pan->HitTest(k.at), k.kind) << k.at.x() << "," << k.at.y();
  }
  // A frame narrower than 9 pixels keeps only its bottom-right handle.
  ZelPanInfo i{};
  i.visibleRight = 60, i.visibleBottom = 500;
  i.flags = zelpan::Visible;
  ZelPanCtrlSetInfo(made, &i);
  const RECT f = pan->FrameRect();
  ASSERT_LT(f.right - f.left, 9);
  EXPECT_EQ(pan->HitTest(QPoint(f.left, f.top)), 1);
  EXPECT_EQ(pan->HitTest(QPoint(f.right, f.bottom)), 4);
}

TEST_F(Pan, ClicksAndDragsMoveCentreAndResizeTheFrame) {
  // A click beside the frame centres it there, clamped at the page's right edge.
  click(pan, QPoint(195, 60));
  ASSERT_EQ(host.of(zelmsg::VisibleAreaChanged).size(), 1u);
  EXPECT_EQ(host.of(zelmsg::VisibleAreaChanged)[0].wParam, zelmsg::FromPanWnd);
  ZelPanInfo v = info(zelpan::Visible);
  EXPECT_EQ(std::vector<int32_t>({v.visibleLeft, v.visibleRight - v.visibleLeft}), std::vector<int32_t>({1500, 500}));
  // Outside the page nothing happens.
  host.clear();
  click(pan, QPoint(4, 124));
  EXPECT_TRUE(host.notices.empty());
  // Moved past the left edge it stops there; its size in page pixels never changes.
  const RECT f = pan->FrameRect();
  drag(pan, QPoint(f.left + 20, f.top + 20), QPoint(f.left - 300, f.top + 20));
  v = info(zelpan::Visible);
  EXPECT_EQ(std::vector<int32_t>({v.visibleLeft, v.visibleRight - v.visibleLeft, v.visibleBottom - v.visibleTop}),
            std::vector<int32_t>({0, 500, 500}));
  EXPECT_GE(host.of(zelmsg::VisibleAreaChanged).size(), 1u);
  // The bottom-right corner to half the frame: twice the zoom, the kind in the record.
  host.clear();
  const RECT g = pan->FrameRect();
  drag(pan, QPoint(g.right - 1, g.bottom - 1), QPoint(g.left + 24, g.top + 24));
  ASSERT_EQ(host.of(zelmsg::DisplayInfo).size(), 1u);
  EXPECT_EQ(host.of(zelmsg::DisplayInfo)[0].words, (std::array<int32_t, 5>{0, 20000, 0, 0, 4}));
  EXPECT_EQ(host.of(zelmsg::DisplayInfo)[0].wParam, zelmsg::FromPanWnd);
  // A resize never makes the rectangle smaller than 6 pixels across.
  host.clear();
  press(pan, QPoint(g.right - 1, g.bottom - 1));
  moveTo(pan, QPoint(g.left - 50, g.top - 50));
  EXPECT_EQ(pan->DragRect().right - pan->DragRect().left, 6);
  EXPECT_EQ(pan->DragRect().bottom - pan->DragRect().top, 6);
  release(pan, QPoint(g.left - 50, g.top - 50));
  EXPECT_EQ(host.of(zelmsg::DisplayInfo).size(), 1u);
}

TEST_F(Pan, CaptionStripAndTheTwoForms) {
  // The docked caption strip: the drag area and the close button.
  drag(pan, QPoint(40, 10), QPoint(60, 12), {}, 2);
  std::vector<uint32_t> got;
  for (const Notice& n : host.notices) got.push_back(n.message);
  EXPECT_EQ(got, std::vector<uint32_t>({zelmsg::PanCaptionDown, zelmsg::PanCaptionMove, zelmsg::PanCaptionMove,
                                        zelmsg::PanCaptionUp}));
  host.clear();
  const RECT b = pan->CloseButton();
  // Pressed on the button and let go beside it: nothing.
  drag(pan, QPoint(b.left + 5, b.top + 5), QPoint(b.left - 30, b.top + 5), {}, 1);
  EXPECT_TRUE(host.notices.empty());
  click(pan, QPoint(b.left + 5, b.top + 5));
  EXPECT_EQ(host.of(zelmsg::PanClose).size(), 1u);
  // Floating: a tool window of the host, the content kept, no caption strip.
  const RECT r{120, 80, 420, 280};
  ASSERT_EQ(ZelPanCtrlSwitchMode(made, &r, zelpan::Floating), 1);
  EXPECT_TRUE(pan->isWindow());
  EXPECT_EQ(pan->parentWidget(), &host);
  EXPECT_EQ(pan->windowFlags() & Qt::Tool, Qt::Tool);
  pan->repaint();
  EXPECT_EQ(rect(pan->PictureArea()), std::vector<int32_t>({4, 4, 296, 196}));
  EXPECT_EQ(info(zelpan::Visible).visibleRight, 500);
  EXPECT_EQ(rect(pan->CloseButton()), std::vector<int32_t>({0, 0, 0, 0}));
  RECT at{};
  ASSERT_EQ(ZelPanCtrlGetRect(made, &at), 1);
  EXPECT_EQ(rect(at), rect(r));
  // Closing it only asks the owner.
  host.clear();
  pan->close();
  EXPECT_EQ(host.of(zelmsg::PanClose).size(), 1u);
  EXPECT_EQ(host.notices.size(), 1u);
  EXPECT_TRUE(pan->isVisible());
  // Docked again, a child of the host.
  const RECT d{0, 0, 208, 126};
  ASSERT_EQ(ZelPanCtrlSwitchMode(made, &d, zelpan::Docked), 1);
  EXPECT_FALSE(pan->isWindow());
  pan->repaint();
  EXPECT_EQ(rect(pan->PageRect()), std::vector<int32_t>({8, 22, 200, 118}));
}

TEST_F(Pan, NullHandlesAndMissingPictures) {
  ZelPanInfo i{};
  RECT r{};
  EXPECT_EQ(ZelPanCtrlSetInfo(nullptr, &i), 0);
  EXPECT_EQ(ZelPanCtrlGetInfo(nullptr, &i), 0);
  EXPECT_EQ(ZelPanCtrlGetRect(nullptr, &r), 0);
  EXPECT_EQ(ZelPanCtrlRefresh(nullptr), 0);
  EXPECT_EQ(ZelPanCtrlSwitchMode(nullptr, &r, 1), 0);
  EXPECT_EQ(ZelPanCtrlSetRect(nullptr, &r), 0);
  EXPECT_EQ(ZelPanCtrlCreate(nullptr, "Pan", &r, &r, 0, 1, &i), nullptr);
  // A picture that cannot be had leaves the content area empty, no frame to hit.
  lib.failNext = "directBitmap";
  ASSERT_EQ(ZelPanCtrlRefresh(made), 1);
  EXPECT_EQ(rect(pan->PageRect()), std::vector<int32_t>({0, 0, 0, 0}));
  EXPECT_EQ(pan->HitTest(QPoint(30, 40)), 0);
  host.clear();
  click(pan, QPoint(30, 40));
  EXPECT_TRUE(host.notices.empty());
  // A page beyond the document: nothing drawn, nothing crashes.
  i.page = 9;
  i.flags = zelpan::Page;
  ZelPanCtrlSetInfo(made, &i);
  EXPECT_EQ(rect(pan->PageRect()), std::vector<int32_t>({0, 0, 0, 0}));
}

}  // namespace pan_wnd_test
