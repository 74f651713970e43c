// The tile window: its geometry as pure functions, its painting in each
// mark, renaming by keys, selection by real clicks, placement as the area
// scrolls, and a new page order that cannot lose pages.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/rename_edit.h>
#include <paperdesk/tile_moves.h>
#include <plat/file.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>

#include <QImage>
#include <QTest>

#include <filesystem>
#include <set>

#include "area_fixture.h"
#include "tile_geometry.h"
#include "tile_paint.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::FolderNo;
using paperdesk::TileRect;
namespace tile = paperdesk::tile;
using pdtest::PageSpec;

TEST(TileGeometry, BoxSheetsIconsClicksAndStrikes) {
  const TileRect f{2, 2, 138, 178};
  for (const auto& [pages, width, sheets] :
       std::vector<std::tuple<uint32_t, int, std::vector<int>>>{{1, 82, {}}, {2, 86, {4}}, {3, 86, {4, 2}}}) {
    const TileRect box = tile::thumbnailBox(f, 15, 80, 112, pages);
    EXPECT_EQ(box.width(), width) << pages;
    EXPECT_EQ(box.height(), 112 + (width - 80)) << pages;
    EXPECT_EQ(box.top, 2 + 15 + 1) << pages;
    EXPECT_EQ(box.left, 2 + (136 - width) / 2) << pages;
    EXPECT_EQ(tile::backSheetOffsets(pages), sheets) << pages;
  }
  // Three files on a 100-pixel image (J 102 wide): all three, right-aligned.
  const tile::IconRow three = tile::attachmentIcons(3, {10, 10, 112, 60});
  EXPECT_FALSE(three.dots);
  EXPECT_EQ(three.icons, 3u);
  EXPECT_EQ(three.firstLeft, 112 - 20);
  // Five files on a 60-pixel image (J 62 wide): the three dots and two icons.
  const tile::IconRow five = tile::attachmentIcons(5, {10, 10, 72, 60});
  EXPECT_TRUE(five.dots);
  EXPECT_EQ(five.icons, 2u);
  EXPECT_EQ(five.firstLeft, 72 - 28);
  EXPECT_EQ(five.dotsLeft, 72 - 11);
  EXPECT_EQ(five.dotsTop, 60 - 12);
  EXPECT_EQ(tile::attachmentIcons(0, {0, 0, 100, 100}).icons, 0u);
  for (const auto& [dx, dy, click] : std::vector<std::tuple<int, int, bool>>{
           {0, 0, true}, {5, 5, true}, {-5, 0, true}, {6, 0, false}, {0, -6, false}})
    EXPECT_EQ(tile::isClick(50, 50, 50 + dx, 50 + dy), click) << dx << "," << dy;
  EXPECT_EQ(tile::strikeSpacing(60), 10);
  EXPECT_EQ(tile::strikeSpacing(140), 14);
}

// A full-colour thumbnail's pixels land in the picture in the order its
// head names, whichever channel order and line order it was stored in.
TEST(TileGeometry, AColourThumbnailPictureTakesItsChannelAndLineOrder) {
  constexpr uint32_t w = 5, h = 3, line = 16;  // padded lines
  for (const uint32_t channelOrder : {0u, 1u})
    for (const uint32_t bottomUp : {0u, 1u}) {
      std::vector<uint64_t> storage((II_TMBINFO_BITS + line * h) / 8 + 1);
      auto* t = reinterpret_cast<II_TMBINFO*>(storage.data());
      t->dwSize = uint32_t(storage.size() * 8);
      t->dwImgType = 6;
      t->dwBpp = 24;
      t->dwNumHPxl = w;
      t->dwNumVPxl = h;
      t->dwChannelOrder = channelOrder;
      t->dwBottomUp = bottomUp;
      t->dwLineBytes = line;
      t->dwNumLines = h;
      t->dwImgSize = line * h;
      for (uint32_t i = 0; i < line * h; ++i) t->byBits[i] = uint8_t(i * 11 + 3);
      const plat::gfx::Surface picture = tile::thumbnailPicture(*t);
      ASSERT_TRUE(picture);
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          const uint8_t* q = t->byBits + (bottomUp ? h - 1 - y : y) * line + x * 3;
          const uint8_t* got = picture.row(int(y)) + x * 3;  // blue, green, red
          const uint8_t blue = channelOrder ? q[0] : q[2], red = channelOrder ? q[2] : q[0];
          EXPECT_EQ(got[0], blue) << channelOrder << bottomUp << " " << x << "," << y;
          EXPECT_EQ(got[1], q[1]) << channelOrder << bottomUp << " " << x << "," << y;
          EXPECT_EQ(got[2], red) << channelOrder << bottomUp << " " << x << "," << y;
        }
    }
}

TEST(TileGeometry, InViewIsHalfATileAroundTheVisiblePartNeverBelowZero) {
  // A pane of 400 x 300; tiles of 100 x 100.
  const struct {
    TileRect t;
    int32_t x0, y0;
    bool in;
  } rows[] = {
      {{0, 0, 100, 100}, 0, 0, true},
      {{450, 0, 550, 100}, 0, 0, true},   // touches the area's right edge (400 + 50)
      {{451, 0, 551, 100}, 0, 0, false},  // one pixel short
      {{0, 350, 100, 450}, 0, 0, true},   // touches the bottom (300 + 50)
      {{0, 351, 100, 451}, 0, 0, false},
      {{-120, 0, -20, 100}, 0, 0, false},   // within half a tile, but left of 0
      {{850, 0, 950, 100}, 1000, 0, true},  // touches the left edge (1000 - 50)
      {{849, 0, 949, 100}, 1000, 0, false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(tile::inView(r.t, r.x0, r.y0, 400, 300), r.in) << r.t.left << "," << r.t.top << " at " << r.x0;
}

class TileWindow : public pdtest::AreaTest {
 protected:
  QImage painted(CFdrDocCtrl& t) { return t.window()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  static QRgb sys(int index) {
    const unsigned c = plat::ui::metrics::systemColour(index);
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
  }
  // Saved beside the test program for a look at each mark.
  static void keep(const QImage& image, const std::string& mark) {
    image.save(QString::fromStdString(pdtest::testFolder() + "/paperdesk_tile_" + mark + ".png"));
  }
  QPoint centre(CFdrDocCtrl& t) { return t.window()->rect().center(); }
  void click(CFdrDocCtrl& t, Qt::KeyboardModifiers mods = Qt::NoModifier, QPoint at = {}) {
    const QPoint p = at.isNull() ? centre(t) : at;
    plat::ui::script::PointerDriver d;
    d.holdModifiers(mods).pointerPress(*t.window(), p).pointerRelease(*t.window(), p);
  }
  uint32_t pageWidth(CFdrDocCtrl& t, uint32_t page) {
    std::vector<uint8_t> info(paperdesk::imageInformationBytes(0));
    II_PGIMGINFO head{};
    return t.GetDocumentInformation(info.data(), page, &head) ? head.dwNumHPxl : 0;
  }
};

TEST_F(TileWindow, IsAChildOfItsNumberAndPaintsEachMark) {
  CFdrDocCtrl& t = addDocument(7, "Report", 3);
  ASSERT_NE(t.window(), nullptr);
  EXPECT_EQ(t.window()->parentWidget(), areaWidget());
  EXPECT_EQ(t.window()->objectName(), "30007");
  EXPECT_TRUE(t.window()->isVisible());
  const QImage plain = painted(t);
  keep(plain, "plain");
  const QRgb workspace = sys(plat::ui::metrics::COLOR_APPWORKSPACE);
  EXPECT_EQ(plain.pixel(0, 0), workspace);
  EXPECT_EQ(plain.pixel(1, 1), workspace);
  // Selected: a two-pixel border of the active caption colour.
  ASSERT_EQ(t.Select(false, false, false, 1), 1);
  const QImage selected = painted(t);
  keep(selected, "selected");
  EXPECT_EQ(selected.pixel(0, 0), sys(plat::ui::metrics::COLOR_ACTIVECAPTION));
  EXPECT_EQ(selected.pixel(1, plain.height() / 2), sys(plat::ui::metrics::COLOR_ACTIVECAPTION));
  EXPECT_EQ(selected.pixel(2, 2), workspace);
  ASSERT_EQ(t.SetSelectedNumber(0, false), 1);
  // Stacked: the image inverted.
  ASSERT_EQ(t.Stacking(), 1);
  const QImage stacked = painted(t);
  keep(stacked, "stacked");
  const QPoint mid = plain.rect().center();
  EXPECT_EQ(stacked.pixel(mid) & 0xFFFFFF, ~plain.pixel(mid) & 0xFFFFFF);
  ASSERT_EQ(t.Unstacking(), 1);
  EXPECT_EQ(painted(t), plain);
  // Cut: a hatch over the thumbnail box only.
  ASSERT_EQ(t.Cuting(), 1);
  const QImage cut = painted(t);
  keep(cut, "cut");
  int hatched = 0;
  for (int x = 0; x < plain.width(); ++x) {
    EXPECT_EQ(cut.pixel(x, 3), plain.pixel(x, 3)) << x;  // the name band stays
    hatched += cut.pixel(x, mid.y()) != plain.pixel(x, mid.y());
  }
  EXPECT_GT(hatched, 5);
  ASSERT_EQ(t.Uncuting(), 0);
  // Opened: lines across the whole tile, at least 10 pixels apart.
  t.openStatus = true;
  const QImage opened = painted(t);
  keep(opened, "opened");
  t.openStatus = false;
  const int spacing = std::max(10, plain.width() / 10);
  for (const int y : {4, mid.y(), plain.height() - 4}) {
    std::vector<int> lines;
    for (int x = 2; x < plain.width() - 2; ++x)
      if (opened.pixel(x, y) != plain.pixel(x, y) && (lines.empty() || x - lines.back() > 2)) lines.push_back(x);
    ASSERT_GE(lines.size(), 2u) << y;
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i] - lines[i - 1], spacing - 1) << y;
  }
}

// A long name widens its tile to twice the tile of its thumbnail at most,
// is cut there with "..." and is whole in the tile's tooltip; a short name
// is drawn whole.  A tile an earlier run sized for a whole long name is
// sized again when it is made.
TEST_F(TileWindow, ALongNameIsCutToTheTileAndWholeInItsTooltip) {
  CFdrDocCtrl& plain = addDocument(1, "Report", 1);
  std::string name = "\xc3\x9c";  // non-ASCII, so a cut must fall between characters
  while (name.size() < 240) name += " Quartalsbericht";
  CFdrDocCtrl& long_ = addDocument(2, name, 1);
  place(long_, 300, 0);
  paperdesk::DocumentInformation* r = long_.LockDocumentInformation(false);
  ASSERT_NE(r, nullptr);
  const int widest = 2 * (int(r->thumbnailWidth) + 14);
  long_.UnlockDocumentInformation(r, false);
  EXPECT_EQ(long_.window()->width(), widest);
  EXPECT_LT(plain.window()->width(), widest);
  keep(painted(long_), "long_name");
  (void)painted(plain);
  EXPECT_EQ(long_.window()->toolTip(), QString::fromStdString(name));
  EXPECT_EQ(plain.window()->toolTip(), QString());

  r = long_.LockDocumentInformation(true);
  ASSERT_NE(r, nullptr);
  r->width = 1500;
  long_.UnlockDocumentInformation(r, true);
  auto again = std::make_unique<CFdrDocCtrl>();
  again->SetFolder(folder_, folderPath_, kind_, true);
  ASSERT_EQ(again->SetDocumentNo(2), 1);
  ASSERT_EQ(again->Create(areaWidget(), false), 1);
  TileRect at;
  ASSERT_TRUE(again->GetControlRect(at));
  EXPECT_EQ(at.width(), widest);
}

// A tile that its page-count text made wide (a narrow page, a large font)
// is as wide as its texts make it now: it is not taken for one sized for a
// whole long name, so it is bound out of view where it was left rather
// than sized again at every start.
TEST_F(TileWindow, ATileItsPageTextMadeWideIsNotSizedAgain) {
  QFont large = areaWidget()->font();
  large.setPixelSize(64);
  areaWidget()->setFont(large);
  CFdrDocCtrl& narrow = addDocument(1, "N", 2, PageSpec{0, 20, 280, 200, 10, 112});
  place(narrow, 4000, 4000);
  paperdesk::DocumentInformation* r = narrow.LockDocumentInformation(false);
  ASSERT_NE(r, nullptr);
  const uint32_t width = r->width;
  // Wide as a tile sized for a whole long name once was.
  ASSERT_GT(width, 2 * (r->thumbnailWidth + 18));
  ASSERT_GT(width, 160u);
  narrow.UnlockDocumentInformation(r, false);
  auto again = std::make_unique<CFdrDocCtrl>();
  again->SetFolder(folder_, folderPath_, kind_, true);
  ASSERT_EQ(again->SetDocumentNo(1), 1);
  EXPECT_TRUE(again->CreateOutOfViewAtStoredPlace(areaWidget(), 0, 0));
  TileRect at;
  ASSERT_TRUE(again->GetControlRect(at));
  EXPECT_EQ(uint32_t(at.width()), width);
}

// The lookup remembers slots; tiles that move, go or come in their place
// are still found where they are.
TEST_F(TileWindow, TilesAreFoundWhereverTheArrayMovedThem) {
  auto& tiles = view().tiles;
  auto numbered = [&](paperdesk::DocumentNo no) {
    auto t = std::make_unique<CFdrDocCtrl>();
    t->SetFolder(folder_, folderPath_, kind_, true);
    EXPECT_EQ(t->SetDocumentNo(no), 1);
    return t;
  };
  for (paperdesk::DocumentNo no = 1; no <= 6; ++no) tiles.push_back(numbered(no));
  for (paperdesk::DocumentNo no = 1; no <= 6; ++no) ASSERT_EQ(view().FindListItemOfDocumentNo(no), int(no - 1));
  std::swap(tiles[1], tiles[4]);                 // 1 5 3 4 2 6
  tiles.erase(tiles.begin());                    // 5 3 4 2 6
  tiles[2].reset();                              // 5 3 _ 2 6
  tiles.insert(tiles.begin() + 1, numbered(7));  // 5 7 3 _ 2 6
  tiles.push_back(numbered(1));                  // 5 7 3 _ 2 6 1
  const struct {
    paperdesk::DocumentNo no;
    int slot;
  } cases[] = {{5, 0}, {7, 1}, {3, 2}, {4, -1}, {2, 4}, {6, 5}, {1, 6}, {8, -1}};
  for (int round = 0; round < 2; ++round)  // found once, then from the slot remembered
    for (const auto& c : cases) {
      EXPECT_EQ(view().FindListItemOfDocumentNo(c.no), c.slot) << c.no;
      EXPECT_EQ(view().FindTile(c.no), c.slot < 0 ? nullptr : tiles[size_t(c.slot)].get()) << c.no;
    }
  tiles.clear();
  EXPECT_EQ(view().FindTile(5), nullptr);
}

TEST_F(TileWindow, ClicksSelectAndCtrlClicksToggle) {
  CFdrDocCtrl& a = addDocument(1, "A", 1);
  CFdrDocCtrl& b = addDocument(2, "B", 1);
  place(b, 200, 0);
  click(a);
  EXPECT_EQ(a.GetSelectedNumber(false), 1u);
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), 1u);
  EXPECT_FALSE(a.GetCaptureStatus());
  click(b, Qt::ControlModifier);  // Ctrl+click on an unselected tile selects it and keeps it
  EXPECT_EQ(b.GetSelectedNumber(false), 2u);
  EXPECT_EQ(a.GetSelectedNumber(false), 1u);
  click(a, Qt::ControlModifier);  // Ctrl+click on a selected tile unselects it
  EXPECT_EQ(a.GetSelectedNumber(false), 0u);
  EXPECT_NE(b.GetSelectedNumber(false), 0u);
  click(a);  // a plain click leaves only the clicked tile selected
  EXPECT_NE(a.GetSelectedNumber(false), 0u);
  EXPECT_EQ(b.GetSelectedNumber(false), 0u);
  // A release 6 pixels away is a drag, not a click: the others stay.
  ASSERT_EQ(b.Select(false, false, true, 0), 1);
  plat::ui::script::PointerDriver d;
  const QPoint p = centre(a);
  d.pointerPress(*a.window(), p)
      .pointerMove(*a.window(), p + QPoint(6, 0))
      .pointerRelease(*a.window(), p + QPoint(6, 0));
  EXPECT_NE(b.GetSelectedNumber(false), 0u);
  // An open document ignores clicks.
  b.openStatus = true;
  const uint32_t before = app().GetNumberOfSelectedDocuments();
  click(b);
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), before);
  b.openStatus = false;
  // Selecting a selected tile refuses; a number is stored without counting.
  EXPECT_EQ(a.Select(false, false, false, 0), 0);
  // Threshold 0 on the tile numbered 1 unselects and uncounts it.
  ASSERT_EQ(a.SetSelectedNumber(1, false), 1);
  const uint32_t counted = app().GetNumberOfSelectedDocuments();
  EXPECT_EQ(a.DecrementSelectedNumber(0, false), 1);
  EXPECT_EQ(a.GetSelectedNumber(false), 0u);
  EXPECT_EQ(app().GetNumberOfSelectedDocuments(), counted - 1);
  EXPECT_EQ(a.DecrementSelectedNumber(0, false), 0);
}

TEST_F(TileWindow, ScrollingAwayEndsTheWindowUnlessItHasTheFocus) {
  CFdrDocCtrl& a = addDocument(1, "A", 2);
  CFdrDocCtrl& b = addDocument(2, "B", 1);
  place(b, 200, 0);
  ASSERT_NE(a.thumbnailCache(), nullptr);
  ASSERT_NE(a.pageNumberControl().window(), nullptr);
  ASSERT_EQ(a.SetInputFocus(), 1);
  QTRY_VERIFY_WITH_TIMEOUT(a.window()->hasFocus(), 10000);
  for (auto& t : view().tiles) t->SetFolderViewPosition(0, 5000);
  ASSERT_NE(a.window(), nullptr);  // focused: hidden, its cache freed
  EXPECT_FALSE(a.window()->isVisible());
  EXPECT_EQ(a.thumbnailCache(), nullptr);
  EXPECT_EQ(a.pageNumberControl().window(), nullptr);
  EXPECT_EQ(b.window(), nullptr);
  EXPECT_EQ(b.thumbnailCache(), nullptr);
  for (auto& t : view().tiles) t->SetFolderViewPosition(0, 0);  // back: made, moved and shown
  ASSERT_NE(b.window(), nullptr);
  EXPECT_TRUE(b.window()->isVisible());
  EXPECT_EQ(b.window()->geometry().topLeft(), QPoint(200, 0));
  EXPECT_NE(b.thumbnailCache(), nullptr);
  // Moves gathered in one batch reach the windows when applied.
  paperdesk::TileMoves moves;
  b.SetFolderViewPosition(50, 0, &moves);
  EXPECT_EQ(moves.size(), 1u);
  EXPECT_EQ(b.window()->geometry().left(), 200);
  moves.apply();
  EXPECT_EQ(b.window()->geometry().left(), 150);
  // The list form: every tile in view, positioned hidden.
  ASSERT_EQ(app().SetViewMode(1), 1);
  b.SetFolderViewPosition(0, 90000);
  ASSERT_NE(b.window(), nullptr);
  EXPECT_FALSE(b.window()->isVisible());
  app().SetViewMode(0);
}

// The area's scrolls visit only the tiles they may concern; every tile
// must still stand as if each had been placed: its window shown where its
// place lies in view, none out of view, and the origin it answers by the
// area's.
TEST_F(TileWindow, ScrollsLeaveEveryTileAsIfEachWerePlaced) {
  constexpr int kTiles = 12;
  for (int d = 1; d <= kTiles; ++d)
    place(addDocument(paperdesk::DocumentNo(d), "T" + std::to_string(d), 1), 0, d * 500);
  paperdesk::CPaperdeskView& v = view();
  v.UpdateViewAreaOfCurrentFolder();
  const auto check = [&](const std::string& step) {
    int inView = 0;
    for (const auto& t : v.tiles) {
      SCOPED_TRACE(step + ", tile " + std::to_string(t->GetDocumentNo()));
      EXPECT_EQ(std::pair(t->viewOriginX(), t->viewOriginY()), v.viewOrigin);
      const bool shown = t->window() && t->window()->isVisible();
      EXPECT_EQ(shown, t->IsInView() != 0);
      TileRect r;
      ASSERT_EQ(t->GetControlRect(r), 1);
      if (shown) {
        EXPECT_EQ(t->window()->pos(), QPoint(r.left - v.viewOrigin.first, r.top - v.viewOrigin.second));
      }
      inView += shown;
    }
    EXPECT_GT(inView, 0) << step;
    EXPECT_LT(inView, kTiles) << step;
  };
  check("opened");
  for (int32_t y : {2600, 5100, 0, 4400, 1200}) {
    v.viewOrigin = {0, y};
    v.UpdateScrollBar();
    check("scrolled to " + std::to_string(y));
  }
  // A tile moved into view while far from it, then scrolled away again.
  CFdrDocCtrl& far = *v.tiles.back();
  place(far, 300, v.viewOrigin.second + 10);
  ASSERT_NE(far.window(), nullptr);
  v.viewOrigin = {0, 5100};
  v.UpdateScrollBar();
  check("a moved tile scrolled away");
  // A tile given an origin of its own keeps it until the area places it.
  CFdrDocCtrl& own = *v.tiles.front();
  own.SetFolderViewPosition(0, 400);
  EXPECT_EQ(own.viewOriginY(), 400);
  v.viewOrigin = {0, 0};
  v.UpdateScrollBar();
  check("back at the top");
}

// Counts the image file library's thumbnail requests while it lives.
class ThumbnailRequests {
 public:
  explicit ThumbnailRequests(paperdesk::CPaperdeskApp& app) : app_(app) {
    void*& entry = app_.scribe.entries[size_t(paperdesk::ScribeEntry::ScribeGetInformation)];
    real() = reinterpret_cast<Get>(entry);
    entry = reinterpret_cast<void*>(&counted);
    count() = 0;
  }
  ~ThumbnailRequests() {
    app_.scribe.entries[size_t(paperdesk::ScribeEntry::ScribeGetInformation)] = reinterpret_cast<void*>(real());
  }
  static uint32_t& count() {
    static uint32_t n = 0;
    return n;
  }

 private:
  using Get = uint32_t (*)(ScribeInfoRequest*);
  static Get& real() {
    static Get g = nullptr;
    return g;
  }
  static uint32_t counted(ScribeInfoRequest* r) {
    if (r->byReq & FIRQ_TMBIMG) ++count();
    return real()(r);
  }
  paperdesk::CPaperdeskApp& app_;
};

TEST_F(TileWindow, ATileBackInViewTakesItsThumbnailFromTheShelfUntilItsDocumentChanges) {
  CFdrDocCtrl& a = addDocument(1, "A", 1);
  ASSERT_NE(a.thumbnailCache(), nullptr);
  EXPECT_LT(a.thumbnailCache()->dwNumHPxl, a.thumbnailCache()->dwNumVPxl);
  ThumbnailRequests requests(app());
  a.SetFolderViewPosition(0, 5000);
  EXPECT_EQ(a.thumbnailCache(), nullptr);
  a.SetFolderViewPosition(0, 0);
  ASSERT_NE(a.thumbnailCache(), nullptr);
  QImage before = painted(a);
  EXPECT_EQ(ThumbnailRequests::count(), 0u);
  // Out of view, another tile of the same document makes its page landscape.
  a.SetFolderViewPosition(0, 5000);
  {
    CFdrDocCtrl other;
    other.SetFolder(folder_, folderPath_, kind_, true);
    ASSERT_EQ(other.SetDocumentNo(1), 1);
    II_PGINFO* page = pdtest::pixelPage(1, {0, 280, 200, 200, 112, 80});
    ASSERT_EQ(other.UpdatePage(page, true), 1);
    paperdesk::FreeOfPageInformation(&page);
  }
  ThumbnailRequests::count() = 0;  // the rewrite measured its thumbnails
  a.SetFolderViewPosition(0, 0);
  ASSERT_NE(a.thumbnailCache(), nullptr);
  EXPECT_EQ(ThumbnailRequests::count(), 1u);
  EXPECT_GT(a.thumbnailCache()->dwNumHPxl, a.thumbnailCache()->dwNumVPxl);
  EXPECT_NE(painted(a), before);
}

TEST_F(TileWindow, DialogsOfATileOutOfViewKeepItsWindowWhileOpen) {
  CFdrDocCtrl& t = addDocument(1, "A", 1);
  areaWidget()->setFocus();
  t.SetFolderViewPosition(0, 9000);
  ASSERT_EQ(t.window(), nullptr);
  // The Attach File dialog: owned by a window made on demand, ended after.
  std::string asked;
  CFdrDocCtrl::attachFileDialog = [&](QWidget* owner, FolderNo f, paperdesk::DocumentNo d, bool readOnly) {
    asked = owner->objectName().toStdString() + " " + std::to_string(f) + " " + std::to_string(d) +
            (readOnly ? " read-only" : " editable");
    return 1;
  };
  EXPECT_EQ(t.OpenAttachFileDialog(), 1);
  EXPECT_EQ(asked, "30001 3 1 editable");
  EXPECT_EQ(t.window(), nullptr);
  CFdrDocCtrl::attachFileDialog = nullptr;
  // The Document Properties dialog keeps the window, hidden, while it is open.
  CFdrDocCtrl::documentPropertyDialog = [](QWidget* parent, FolderNo, paperdesk::DocumentNo) {
    auto* d = new QWidget(parent, Qt::Tool);
    d->setObjectName("properties");
    return d;
  };
  ASSERT_EQ(t.PropetyOpen(), 1);
  ASSERT_NE(t.propertyDialog(), nullptr);
  EXPECT_TRUE(t.propertyDialog()->isVisible());
  t.SetFolderViewPosition(0, 9100);
  ASSERT_NE(t.window(), nullptr);
  EXPECT_FALSE(t.window()->isVisible());
  EXPECT_EQ(t.thumbnailCache(), nullptr);
  ASSERT_EQ(t.PropetyOpen(), 1);  // opened again: the old one goes first
  EXPECT_EQ(areaWidget()->findChildren<QWidget*>("properties").size(), 1);
  CFdrDocCtrl::documentPropertyDialog = nullptr;
  delete t.propertyDialog();
  EXPECT_EQ(t.propertyDialog(), nullptr);
  t.SetFolderViewPosition(0, 9000);
  EXPECT_EQ(t.window(), nullptr);
}

TEST_F(TileWindow, RenamingByKeys) {
  CFdrDocCtrl& a = addDocument(1, "Report", 1);
  CFdrDocCtrl& b = addDocument(2, "Letter", 1);
  place(b, 200, 0);
  CFdrDocCtrl& empty = addDocument(3, "", 1);
  place(empty, 400, 0);
  plat::ui::script::PointerDriver d;
  const auto open = [&](CFdrDocCtrl& t) -> paperdesk::CRenameEdit* {
    d.pointerDoubleClick(*t.window(), QPoint(t.window()->width() / 2, 4));
    auto* edit = dynamic_cast<paperdesk::CRenameEdit*>(t.renameEditor());
    EXPECT_NE(edit, nullptr);
    if (edit) {
      EXPECT_EQ(edit->parentWidget(), t.window());
    }
    return edit;
  };
  const auto type = [](paperdesk::CRenameEdit* edit, const QString& text, Qt::Key end) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, end);
    QApplication::processEvents();
  };
  std::string name;
  // Enter with a new name: renamed, with the undo record of the old name.
  paperdesk::CRenameEdit* edit = open(a);
  ASSERT_NE(edit, nullptr);
  type(edit, "Memo", Qt::Key_Return);
  QTRY_VERIFY_WITH_TIMEOUT(a.renameEditor() == nullptr, 10000);
  ASSERT_EQ(a.GetDocumentName(name), 1);
  EXPECT_EQ(name, "Memo");
  ASSERT_TRUE(app().undo().valid);
  EXPECT_EQ(app().undo().operation, 0u);
  const void* record = app().undo().data;
  // The current name again: closed, no new undo record.
  ASSERT_NE(edit = open(a), nullptr);
  type(edit, "Memo", Qt::Key_Return);
  QTRY_VERIFY_WITH_TIMEOUT(a.renameEditor() == nullptr, 10000);
  EXPECT_EQ(app().undo().data, record);
  // A name in use: the one-line box, and the edit stays open.
  ASSERT_NE(edit = open(a), nullptr);
  {
    plat::ui::script::Script s;
    s.messageBox(
        plat::ui::id::Ok,
        "Cannot rename Memo: A document with the name you specified already exists. Specify a different name.");
    type(edit, "Letter", Qt::Key_Return);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(a.renameEditor(), edit);
  EXPECT_EQ(edit->selectedText(), "Letter");
  // Esc ends it without a change.
  QTest::keyClick(edit, Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(a.renameEditor() == nullptr, 10000);
  ASSERT_EQ(a.GetDocumentName(name), 1);
  EXPECT_EQ(name, "Memo");
  // An empty name paints no name, yet its band starts the rename.
  ASSERT_NE(edit = open(empty), nullptr);
  type(edit, "Found", Qt::Key_Return);
  QTRY_VERIFY_WITH_TIMEOUT(empty.renameEditor() == nullptr, 10000);
  ASSERT_EQ(empty.GetDocumentName(name), 1);
  EXPECT_EQ(name, "Found");
}

class PageOrder : public TileWindow {
 protected:
  // A document of three pages 100, 200 and 300 pixels wide.
  CFdrDocCtrl& threePages(paperdesk::DocumentNo no) {
    auto t = std::make_unique<CFdrDocCtrl>();
    t->SetFolder(folder_, folderPath_, kind_, true);
    EXPECT_EQ(t->SetDocumentNo(no), 1);
    uint8_t* info = pdtest::imageInformation(
        "Pages", {nullptr, pdtest::pixelPage(1, {0, 100, 40, 200}), pdtest::pixelPage(2, {0, 200, 40, 200}),
                  pdtest::pixelPage(3, {0, 300, 40, 200})});
    EXPECT_EQ(t->CreateNewDocument(info, 0, nullptr), 1);
    paperdesk::FreeOfImageInformation(&info);
    EXPECT_EQ(t->Create(areaWidget(), false), 1);
    t->SetFolderViewPosition(0, 0);
    view().tiles.push_back(std::move(t));
    return *view().tiles.back();
  }
  std::vector<uint32_t> widths(CFdrDocCtrl& t) {
    std::vector<uint32_t> out;
    for (uint32_t p = 1; p <= t.GetNumberOfPages(); ++p) out.push_back(pageWidth(t, p));
    return out;
  }
};

TEST_F(PageOrder, OnlyPagesThatMoveAreReadAndWritten) {
  CFdrDocCtrl& t = threePages(5);
  {
    pdtest::ScribeSpy spy(app());
    ASSERT_EQ(t.RearrangePages({3, 2, 1}), 1);
    // Moved as stored: no page's pixels are read or written.
    for (const auto& c : spy.calls) EXPECT_FALSE(c.kind == 'r' && (c.flags & FIPA_PGIMGSBLK)) << c.page;
    EXPECT_TRUE(spy.pages('w').empty());
    const std::vector<uint32_t> written = spy.pages('x');
    EXPECT_EQ(std::set<uint32_t>(written.begin(), written.end()), (std::set<uint32_t>{1, 3}));
  }
  EXPECT_EQ(widths(t), (std::vector<uint32_t>{300, 200, 100}));
  // Not a permutation: refused, nothing touched.
  EXPECT_EQ(t.RearrangePages({1, 1, 2}), 0);
  EXPECT_EQ(widths(t), (std::vector<uint32_t>{300, 200, 100}));
}

TEST_F(PageOrder, AttachedFilesFollowTheirPagesEachTime) {
  for (const paperdesk::FolderKind kind : {paperdesk::DesktopFolder, paperdesk::SharedFolder}) {
    if (kind == paperdesk::SharedFolder) {
      view().tiles.clear();
      openFolder(0x1000a, at("share"), kind);
    }
    CFdrDocCtrl& t = threePages(5);
    for (uint32_t p = 1; p <= 3; ++p) {
      const std::string source = at("page" + std::to_string(p) + ".doc");
      ASSERT_TRUE(testkit::writeFile(source, "of page " + std::to_string(p)));
      ASSERT_EQ(t.AttachOriginalData(p, nullptr, source, true), 1);
    }
    const auto names = [&] {
      std::vector<std::string> out;
      for (uint32_t p = 1; p <= 3; ++p) {
        std::string name;
        EXPECT_EQ(t.GetNumberOfOriginalData(p), 1) << p;
        t.GetNameOfOriginalData(name, p, 0);
        out.push_back(name);
      }
      return out;
    };
    ASSERT_EQ(t.RearrangePages({3, 2, 1}), 1) << kind;
    EXPECT_EQ(names(), (std::vector<std::string>{"page3.doc", "page2.doc", "page1.doc"})) << kind;
    ASSERT_EQ(t.RearrangePages({2, 3, 1}), 1) << kind;  // page 1 to 2, 2 to 3, 3 to 1
    EXPECT_EQ(names(), (std::vector<std::string>{"page1.doc", "page3.doc", "page2.doc"})) << kind;
    EXPECT_EQ(widths(t), (std::vector<uint32_t>{100, 300, 200})) << kind;
  }
}

TEST_F(PageOrder, AFailedWritePutsBackWhatWasWritten) {
  CFdrDocCtrl& t = threePages(5);
  {
    pdtest::ScribeSpy spy(app());
    spy.failWriteAt = 2;
    EXPECT_EQ(t.RearrangePages({2, 3, 1}), 0);
  }
  EXPECT_EQ(t.GetNumberOfPages(), 3u);
  EXPECT_EQ(widths(t), (std::vector<uint32_t>{100, 200, 300}));
}

// What a page is as stored: its head and pixels, its stored thumbnail,
// its own annotations, the bytes of its page file and its attached files.
struct StoredPage {
  std::vector<uint32_t> head;
  std::vector<uint8_t> pixels, thumbnail, file;
  std::vector<int32_t> annotations;
  std::vector<std::string> attached;
  bool operator==(const StoredPage&) const = default;
};

StoredPage storedPage(CFdrDocCtrl& t, uint32_t p) {
  StoredPage s;
  II_PGINFO* page = nullptr;
  EXPECT_EQ(t.GetPageInformation(&page, p, false, true), 1) << p;
  if (!page) return s;
  auto* image = static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&page->PgImg));
  s.head = {image->dwImgType, image->dwNumHPxl, image->dwNumVPxl, image->dwXRes, image->dwYRes, image->wNumColors};
  s.pixels.assign(iiPageBits(image), iiPageBits(image) + image->dwImgSize);
  paperdesk::FreeOfPageInformation(&page);
  II_TMBINFO* thumbnail = nullptr;
  t.GetThumbnailInformationOfSpecificationPage(p, &thumbnail);
  if (thumbnail) s.thumbnail.assign(iiThumbBits(thumbnail), iiThumbBits(thumbnail) + thumbnail->dwImgSize);
  iiGlobalFree(thumbnail);
  II_ANNOINFO* list = nullptr;
  EXPECT_EQ(t.GetPageAnnotation(&list, p, false), 1) << p;
  for (uint32_t a = 0; list && a < list->dwNumAreas; ++a) {
    const auto* area = static_cast<II_ANNOAREA*>(paperdesk::GetMemoryBlockPointer(&list->Area[a]));
    s.annotations.insert(s.annotations.end(), {area->lX, area->lY, area->lWidth, int32_t(area->dwNumItems)});
  }
  paperdesk::freeAnnotation(list);
  std::string file;
  EXPECT_EQ(t.GetPageFileName(file, p), 1) << p;
  EXPECT_EQ(plat::file::readWhole(file, s.file), plat::file::Status::Ok) << file;
  for (uint32_t i = 0; i < uint32_t(t.GetNumberOfOriginalData(p)); ++i) {
    std::string name;
    t.GetNameOfOriginalData(name, p, i);
    s.attached.push_back(name);
  }
  return s;
}

// A new order of a document of fax, grey and colour pages with
// annotations and attached files moves every page as it is stored: the
// same pixels, thumbnail, annotations and attachments in its new place,
// and its page file byte for byte.  No pixel is decoded on the way, and
// nothing kept for the move is left beside the document.
TEST_F(PageOrder, ANewOrderMovesEveryPageAsItIsStored) {
  auto t = std::make_unique<CFdrDocCtrl>();
  t->SetFolder(folder_, folderPath_, kind_, true);
  ASSERT_EQ(t->SetDocumentNo(8), 1);
  uint8_t* info = pdtest::imageInformation(
      "Mixed", {nullptr, pdtest::pixelPage(1, {0, 200, 120, 200}, pdtest::rectangleAnnotation(10, 20)),
                pdtest::pixelPage(2, {2, 120, 80, 300}),
                pdtest::pixelPage(3, {6, 90, 70, 100}, pdtest::rectangleAnnotation(30, 5, 8)),
                pdtest::pixelPage(4, {0, 160, 90, 400})});
  ASSERT_EQ(t->CreateNewDocument(info, 0, nullptr), 1);
  paperdesk::FreeOfImageInformation(&info);
  for (uint32_t p : {1u, 3u}) {
    const std::string source = at("attached" + std::to_string(p) + ".txt");
    ASSERT_TRUE(testkit::writeFile(source, "of page " + std::to_string(p)));
    ASSERT_EQ(t->AttachOriginalData(p, nullptr, source, true), 1);
  }
  std::vector<StoredPage> before;
  for (uint32_t p = 1; p <= 4; ++p) before.push_back(storedPage(*t, p));
  const auto leftovers = [&] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folderPath_))
      if (e.path().filename().string().starts_with(".pages-")) out.push_back(e.path().string());
    return out;
  };

  // A write that fails part-way: the document stays as it was.
  for (int failAt : {1, 3}) {
    pdtest::ScribeSpy spy(app());
    spy.failWriteAt = failAt;
    EXPECT_EQ(t->RearrangePages({3, 1, 4, 2}), 0) << failAt;
    for (uint32_t p = 1; p <= 4; ++p) EXPECT_TRUE(storedPage(*t, p) == before[p - 1]) << failAt << " page " << p;
    EXPECT_TRUE(leftovers().empty());
  }

  const std::vector<uint32_t> target{3, 1, 4, 2};  // old page 1 goes to 3, 2 to 1, ...
  {
    pdtest::ScribeSpy spy(app());
    ASSERT_EQ(t->RearrangePages(target), 1);
    for (const auto& c : spy.calls) EXPECT_FALSE(c.kind == 'r' && (c.flags & FIPA_PGIMGSBLK)) << c.page;
    EXPECT_TRUE(spy.pages('w').empty());
  }
  for (uint32_t old = 1; old <= 4; ++old)
    EXPECT_TRUE(storedPage(*t, target[old - 1]) == before[old - 1]) << "old page " << old;
  EXPECT_TRUE(leftovers().empty());
  EXPECT_EQ(t->GetNumberOfPages(), 4u);
}

TEST_F(PageOrder, PageTurnsBeepAtTheEndsAndSelectTheTile) {
  CFdrDocCtrl& t = threePages(5);
  CFdrDocCtrl& other = addDocument(6, "Other", 1);
  place(other, 300, 0);
  ASSERT_EQ(other.Select(false, true, false, 0), 1);
  EXPECT_EQ(t.CurrentPageDown(true), 0);  // page 1: beeps
  EXPECT_EQ(t.CurrentPageUp(true), 1);
  EXPECT_EQ(t.GetCurrentPage(), 2u);
  EXPECT_NE(t.GetSelectedNumber(false), 0u);
  EXPECT_EQ(other.GetSelectedNumber(false), 0u);  // with notify, the only one
  EXPECT_EQ(t.SetCurrentPage(3, false), 1);
  EXPECT_EQ(t.CurrentPageUp(true), 0);
  EXPECT_EQ(t.SetCurrentPage(0, false), 0);
  EXPECT_EQ(t.SetCurrentPage(4, false), 0);
  EXPECT_EQ(t.GetCurrentPage(), 3u);
  // The page-turn controls by real clicks.
  ASSERT_NE(t.previousPageControl().window(), nullptr);
  plat::ui::script::PointerDriver d;
  QWidget& prev = *t.previousPageControl().window();
  d.pointerPress(prev, prev.rect().center());
  // The press is the control's: the tile under it grabs no mouse for a drag
  // (the release would go to the tile).
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  d.pointerRelease(prev, prev.rect().center());
  QTRY_COMPARE_WITH_TIMEOUT(t.GetCurrentPage(), 2u, 10000);
  EXPECT_EQ(t.pageNumberControl().currentPage(), 2u);
  // The page dialogs, owned by a window made on demand for a tile out of
  // view (one without the focus, whose window then ends).
  areaWidget()->setFocus();
  t.SetFolderViewPosition(0, 9000);
  ASSERT_EQ(t.window(), nullptr);
  QString owner;
  CFdrDocCtrl::pageSpecificationDialog = [&](QWidget* w, const std::vector<std::string>& texts, uint32_t current,
                                             uint32_t pages, uint32_t& chosen) {
    owner = w->objectName();
    EXPECT_EQ(texts.size(), 5u);
    EXPECT_EQ(current, 2u);
    EXPECT_EQ(pages, 3u);
    chosen = 3;
    return true;
  };
  EXPECT_EQ(t.SpecificationCurrentPage(), 1);
  EXPECT_EQ(owner, "30005");
  EXPECT_EQ(t.window(), nullptr);  // ended again
  EXPECT_EQ(t.GetCurrentPage(), 3u);
  CFdrDocCtrl::pageRearrangeDialog = [](QWidget*, const std::vector<std::string>&, FolderNo, paperdesk::DocumentNo,
                                        std::vector<uint32_t>& numbers) {
    numbers = {3, 2, 1};
    return true;
  };
  EXPECT_EQ(t.PageRearrange(), 1);
  EXPECT_EQ(widths(t), (std::vector<uint32_t>{300, 200, 100}));
  CFdrDocCtrl::pageRearrangeDialog = [](QWidget*, const std::vector<std::string>&, FolderNo, paperdesk::DocumentNo,
                                        std::vector<uint32_t>&) { return false; };
  EXPECT_EQ(t.PageRearrange(), 0);  // cancelled
  CFdrDocCtrl::pageSpecificationDialog = nullptr;
  CFdrDocCtrl::pageRearrangeDialog = nullptr;
  // Refused while open.
  t.openStatus = true;
  EXPECT_EQ(t.SetCurrentPage(1, false), 0);
  EXPECT_EQ(t.SpecificationCurrentPage(), 0);
  t.openStatus = false;
}

}  // namespace
