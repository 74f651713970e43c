#pragma once
// Scroll bars and trackbars with the Win32 controls' semantics, for windows
// that scroll themselves and for sliders of dialogs and bars.
//
// A ScrollBar keeps a range (minimum to maximum), a page size and a
// position, as SetScrollInfo sets them: the position lies between the
// minimum and maximum - (page - 1).  The user's requests reach the owner
// as WM_HSCROLL / WM_VSCROLL codes (sb::); the bar itself does not move
// for a line, a page, the top or the bottom: the owner sets the position it
// wants.  While the thumb is dragged the bar reports ThumbTrack with the
// track position (also in scrollInfo().trackPos) and keeps its position;
// the release reports ThumbPosition, then EndScroll.  Every request that
// the pointer or a key began ends with EndScroll.
//
// A Trackbar (the trackbar control) moves its own position: a line (the
// arrow keys), a page (Page Up/Down, a click in the channel), the ends
// (Home, End) and thumb drags change it first and then report the tb::
// code with the new position; the key's release or the button's release
// reports EndTrack.  Left and up arrows lower the position, right and down
// raise it, as on Win32.
#include <plat/export.h>

#include <QScrollBar>
#include <QSlider>

#include <cstdint>
#include <functional>

namespace plat::ui {

namespace sb {
inline constexpr int LineUp = 0;
inline constexpr int LineLeft = 0;
inline constexpr int LineDown = 1;
inline constexpr int LineRight = 1;
inline constexpr int PageUp = 2;
inline constexpr int PageLeft = 2;
inline constexpr int PageDown = 3;
inline constexpr int PageRight = 3;
inline constexpr int ThumbPosition = 4;
inline constexpr int ThumbTrack = 5;
inline constexpr int Top = 6;
inline constexpr int Left = 6;
inline constexpr int Bottom = 7;
inline constexpr int Right = 7;
inline constexpr int EndScroll = 8;
}  // namespace sb

// The members SetScrollInfo and GetScrollInfo take (SIF_ values).
namespace sif {
inline constexpr uint32_t Range = 0x1;
inline constexpr uint32_t Page = 0x2;
inline constexpr uint32_t Pos = 0x4;
inline constexpr uint32_t TrackPos = 0x10;
inline constexpr uint32_t All = Range | Page | Pos | TrackPos;
}  // namespace sif

struct ScrollInfo {
  uint32_t mask = sif::All;
  int32_t min = 0;
  int32_t max = 0;
  uint32_t page = 0;
  int32_t pos = 0;
  int32_t trackPos = 0;  // read only
};

class PLAT_EXPORT ScrollBar : public QScrollBar {
 public:
  explicit ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // SetScrollInfo: the members the mask names; the position is then held
  // in its bounds.  Returns the position.
  int32_t setScrollInfo(const ScrollInfo& info);
  // GetScrollInfo: every member; trackPos is the dragged thumb's position,
  // the position when no drag runs.
  ScrollInfo scrollInfo() const;
  // SetScrollPos (held in the bounds; returns the position before) and GetScrollPos.
  int32_t setScrollPos(int32_t pos);
  int32_t scrollPos() const { return pos_; }
  // The largest position: maximum - (page - 1), at least the minimum.
  int32_t maxPos() const;

  // The owner's WM_HSCROLL / WM_VSCROLL: the code and, for ThumbTrack and
  // ThumbPosition, the track position (else the position).
  void onScroll(std::function<void(int code, int32_t position)> handler) { handler_ = std::move(handler); }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void apply();
  void action(int qtAction);
  void report(int code, int32_t position);
  void endScroll();

  int32_t min_ = 0, max_ = 0, pos_ = 0;
  uint32_t page_ = 0;
  bool setting_ = false;    // a change made by the owner, not the user
  bool scrolling_ = false;  // a request of the user waits for its EndScroll
  std::function<void(int, int32_t)> handler_;
};

namespace tb {
inline constexpr int LineUp = 0;
inline constexpr int LineDown = 1;
inline constexpr int PageUp = 2;
inline constexpr int PageDown = 3;
inline constexpr int ThumbPosition = 4;
inline constexpr int ThumbTrack = 5;
inline constexpr int Top = 6;
inline constexpr int Bottom = 7;
inline constexpr int EndTrack = 8;
}  // namespace tb

class PLAT_EXPORT Trackbar : public QSlider {
 public:
  explicit Trackbar(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

  // TBM_SETRANGE, TBM_GETPOS, TBM_SETPOS (held in the range; reports
  // nothing), TBM_SETPAGESIZE and TBM_SETLINESIZE (each returns the size
  // before), TBM_GETPAGESIZE and TBM_GETLINESIZE.
  void setTrackRange(int32_t min, int32_t max);
  int32_t pos() const { return value(); }
  void setPos(int32_t pos);
  int32_t setPageSize(int32_t size);
  int32_t setLineSize(int32_t size);
  int32_t pageSize() const { return pageStep(); }
  int32_t lineSize() const { return singleStep(); }

  // The owner's WM_HSCROLL / WM_VSCROLL from the trackbar.
  void onScroll(std::function<void(int code, int32_t position)> handler) { handler_ = std::move(handler); }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void action(int qtAction);
  void report(int code);

  bool setting_ = false;
  bool tracking_ = false;  // a request of the user waits for its EndTrack
  std::function<void(int, int32_t)> handler_;
};

// Up-down arrows (the up-down control): a vertical bar whose upper arrow
// (and the Up key, and a click above the thumb) raises the position and
// whose lower arrow lowers it, the thumb high for a high position.  A plain
// vertical scroll bar does the opposite: its upper arrow lowers.
class PLAT_EXPORT UpDownArrows : public QScrollBar {
 public:
  explicit UpDownArrows(QWidget* parent = nullptr);
};

}  // namespace plat::ui
