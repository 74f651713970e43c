// The viewer's cursor table: the system cursors and the viewer's own
// pictures, 32 x 32, drawn here once: an arrow with a sign below it to the
// right (a page, stacked pages, a rectangle, an ellipse, a line, letters,
// a stamp, a clipboard, a disk), a barred circle, and hands.
#include <plat/ui/cursors.h>
#include <zelmain/app.h>

#include <QCursor>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace idc = plat::ui::idc;

// A 32 x 32 grid of characters on which the shapes are drawn: '#' for outlines, 'o' for fills and
// a space where nothing is drawn. Later shapes overwrite earlier ones, so the order of the calls
// decides what lies in front.
class Picture {
 public:
  Picture() : rows_(32, std::string(32, ' ')) {}

  void dot(int x, int y, char c) {
    // Points outside the grid are dropped, so shapes may run over the edge. Entry 32 needs this:
    // its last hatch line runs to x = 36.
    if (x >= 0 && y >= 0 && x < 32 && y < 32) rows_[size_t(y)][size_t(x)] = c;
  }
  // A box with an outline (and a fill unless it is ' ').
  void box(int x0, int y0, int x1, int y1, char outline, char fill, bool dotted = false) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        // Both corners belong to the box: (12, 18) to (24, 26) is 13 wide and 9 high.
        const bool edge = x == x0 || x == x1 || y == y0 || y == y1;
        if (edge) {
          // A dotted outline alternates by the parity of x + y, so the dots also run on evenly
          // around the corners.
          dot(x, y, dotted && (x + y) % 2 ? 'o' : outline);
        } else if (fill != ' ') {
          dot(x, y, fill);
        }
      }
  }
  void line(int x0, int y0, int x1, int y1, char c) {
    // One dot per step along the longer axis leaves no gaps. From (14, 28) to (28, 17) n is 14,
    // and step 7 sets (21, 23). A line of a single point has n = 0; max(n, 1) then avoids dividing
    // by zero.
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) dot(x0 + (x1 - x0) * i / std::max(n, 1), y0 + (y1 - y0) * i / std::max(n, 1), c);
  }
  void ellipse(int cx, int cy, int rx, int ry, char c) {
    // 64 steps of pi / 32 make one full turn. Since y grows downwards, a = 16 sets the lowest
    // point, (cx, cy + ry).
    for (int a = 0; a < 64; ++a) {
      const double t = a * 3.14159265 / 32;
      dot(cx + int(std::lround(rx * std::cos(t))), cy + int(std::lround(ry * std::sin(t))), c);
    }
  }
  void plus(int x, int y) {
    box(x - 3, y - 1, x + 3, y + 1, '#', 'o');
    box(x - 1, y - 3, x + 1, y + 3, '#', 'o');
    // The second box's outline cuts across the first box's bar; this line opens the middle again,
    // leaving one outlined cross of 7 x 7.
    line(x - 2, y, x + 2, y, 'o');
    line(x, y - 2, x, y + 2, 'o');
  }
  void text(int x, int y, const std::vector<std::string_view>& glyphs) {
    for (size_t r = 0; r < glyphs.size(); ++r)
      for (size_t c = 0; c < glyphs[r].size(); ++c)
        if (glyphs[r][c] != ' ') dot(x + int(c), y + int(r), glyphs[r][c]);
  }
  // The arrow in the top-left corner, its point at (0, 0).
  void arrow() {
    static constexpr std::string_view kArrow[] = {"#",          "##",         "#o#",        "#oo#",
                                                  "#ooo#",      "#oooo#",     "#ooooo#",    "#oooooo#",
                                                  "#ooooooo#",  "#oooooooo#", "#ooooo#####", "#oo#oo#",
                                                  "#o# #oo#",   "##  #oo#",   "#    #oo#",  "     #oo#",
                                                  "      ##"};
    text(0, 0, std::vector<std::string_view>(std::begin(kArrow), std::end(kArrow)));
  }
  void page(int x, int y) { box(x, y, x + 8, y + 11, '#', 'o'); }
  void pages(int x, int y) {
    // Drawn from back to front, each page further down and to the left covering part of the one
    // before.
    page(x + 4, y);
    page(x + 2, y + 2);
    page(x, y + 4);
  }
  void barred(int cx, int cy, int r) {
    // Two rings, of radius r and r - 1, and two bars side by side give strokes about two pixels
    // thick.
    for (int k = 0; k < 2; ++k) ellipse(cx, cy, r - k, r - k, '#');
    line(cx - r + 2, cy - r + 2, cx + r - 2, cy + r - 2, '#');
    line(cx - r + 3, cy - r + 2, cx + r - 2, cy + r - 3, '#');
  }
  void hand(bool closed, bool pointing) {
    // Palm, thumb and fingers (only the index finger up for pointing).
    box(8, 14, 20, 24, '#', 'o');
    box(5, 15, 8, 19, '#', 'o');
    const int fingers = pointing ? 1 : 4;
    for (int f = 0; f < fingers; ++f) {
      // Fingers are 3 apart but 4 wide, so neighbours share an outline. Open, the two outer ones
      // start at 7 and the two middle ones at 5; closed, they all start at 11.
      const int x = 9 + f * 3, top = closed ? 11 : 5 + (f == 0 || f == 3 ? 2 : 0);
      box(x, top, x + 3, 14, '#', 'o');
    }
  }
  QCursor cursor(QPoint hot) const {
    std::vector<std::string_view> rows(rows_.begin(), rows_.end());
    return plat::ui::pictureCursor(rows, hot);
  }

 private:
  std::vector<std::string> rows_;
};

// The picture of entry n with the arrow (and a sign) or a shape of its own.
QCursor pictureOf(int n) {
  Picture p;
  const QPoint tip(0, 0);
  // These entries have no arrow and a hot spot of their own. The others go on to the arrow, whose
  // hot spot is its tip.
  switch (n) {
    case 3: p.barred(15, 15, 11); return p.cursor({15, 15});
    case 10: p.hand(false, false); return p.cursor({14, 14});
    case 11: p.hand(true, false); return p.cursor({14, 14});
    case 34: p.hand(false, true); return p.cursor({10, 5});
    default: break;
  }
  p.arrow();
  switch (n) {
    case 2: p.box(12, 18, 24, 26, '#', ' ', true); break;
    case 12: p.page(13, 16); break;
    // The barred circle comes after the page, so it lies on top of the page's lower right part.
    case 13: p.pages(12, 14); break;
    case 14: p.page(12, 16), p.barred(24, 24, 6); break;
    case 15: p.pages(11, 14), p.barred(24, 24, 6); break;
    case 16: p.page(16, 16), p.plus(12, 22); break;
    case 17: p.pages(15, 14), p.plus(12, 22); break;
    case 18: p.box(12, 16, 26, 26, '#', ' ', true), p.plus(26, 26); break;
    case 20: p.box(12, 17, 26, 27, '#', ' ', true); break;
    case 21: p.box(14, 18, 27, 27, '#', 'o'), p.plus(11, 23); break;
    case 22: p.ellipse(21, 23, 6, 5, '#'), p.plus(11, 23); break;
    case 23: p.line(14, 28, 28, 17, '#'), p.plus(11, 23); break;
    case 24: p.box(12, 17, 27, 27, '#', 'o', true); break;
    case 25: p.box(12, 17, 27, 27, '#', '#'); break;
    case 26: p.box(12, 17, 27, 27, '#', 'o', true), p.box(14, 19, 25, 25, '#', ' ', true); break;
    case 27:
    case 28:
      // Entry 28 has the same letters as 27 but without the sheet behind them.
      if (n == 27) p.box(11, 15, 29, 29, '#', 'o');
      p.text(13, 18, {"  #   ###", " # #  #  #", "#   # ###", "##### #  #", "#   # ###"});
      p.text(13, 25, {"# # # #"});
      break;
    case 29: p.page(14, 16), p.text(17, 19, {" #", "##", " #", " #", "###"}); break;
    case 30:
      p.box(12, 16, 27, 29, '#', 'o');
      p.line(12, 19, 27, 19, '#');
      p.text(15, 22, {" #  ###", "##    #", " #  ###", " #  #", "### ###"});
      break;
    case 31:
      p.box(16, 15, 21, 21, '#', 'o');
      p.box(12, 22, 25, 26, '#', '#');
      break;
    case 32:
      p.box(12, 17, 27, 27, '#', 'o');
      for (int k = 0; k < 16; k += 3) p.line(13 + k, 26, 13 + k + 8, 18, '#');
      break;
    case 35:
    case 37: {
      // The second entry of the pair moves the upper left corner in by 3 while the right and lower
      // edges stay, which makes the large box smaller. Entries 36 and 38 do the same.
      const int s = n == 35 ? 0 : 3;
      p.box(12 + s, 15 + s, 24, 28, '#', 'o');
      p.box(15 + s, 14 + s, 21, 16 + s, '#', '#');
      p.page(18, 20);
      break;
    }
    case 36:
    case 38: {
      const int s = n == 36 ? 0 : 3;
      p.box(12 + s, 15 + s, 27, 29, '#', '#');
      p.box(15 + s, 15 + s, 24, 20, '#', 'o');
      p.box(16 + s, 24, 23, 29, '#', 'o');
      break;
    }
    // A number without a sign here keeps the plain arrow.
    default: break;
  }
  return p.cursor(tip);
}

// Each cursor is made when first asked for (drawing the pictures of all
// of them was a millisecond of the program's start) and kept.
struct Table {
  // Held by pointer, so a cursor's address stays the same once it has been handed out.
  std::array<std::unique_ptr<QCursor>, CZelMainApp::kCursorCount> cursors;
  // Kept apart from the pointers so that an entry without a cursor is also remembered: 19 and 33
  // return null at the first call and at later ones.
  std::array<bool, CZelMainApp::kCursorCount> made{};
  const QCursor* at(int n) {
    if (!made[size_t(n)]) {
      made[size_t(n)] = true;
      // Indexed by n, so it needs an element for each n below 10. A 0 sends the entry, as 2 and 3
      // here, to pictureOf.
      const int system[] = {idc::Arrow, idc::Wait, 0, 0, idc::Cross, idc::SizeAll, idc::SizeNESW, idc::SizeNS,
                            idc::SizeNWSE, idc::SizeWE};
      if (n == 19 || n == 33) return nullptr;
      if (n < 10 && system[n]) cursors[size_t(n)] = std::make_unique<QCursor>(plat::ui::systemCursor(system[n]));
      else cursors[size_t(n)] = std::make_unique<QCursor>(pictureOf(n));
    }
    return cursors[size_t(n)].get();
  }
};

}  // namespace

NV_ENTRY const QCursor* ZelMainGetCursorHandle(int n) {
  return plat::guardedEntry<const QCursor*>(nullptr, [&]() -> const QCursor* {
    // Must come before at(), which indexes its arrays unchecked. The cursor returned belongs to
    // the static table, so the caller must not delete it.
    if (n < 0 || n >= CZelMainApp::kCursorCount) return nullptr;
    static Table table;
    return table.at(n);
  });
}
