#pragma once
// Cursors by their Win32 numbers (LoadCursor with IDC_ARROW, IDC_WAIT,
// ...) and cursors from pictures drawn in the source, as a program's
// cursor resources are; the cursor of a window is QWidget::setCursor, the
// current cursor of the whole program for a while (SetCursor around a long
// command, the wait cursor) is a CursorOverride.  Also the pointer clip.
#include <plat/export.h>

#include <QCursor>
#include <QRect>

#include <string_view>
#include <vector>

class QWidget;

namespace plat::ui {

namespace idc {
inline constexpr int Arrow = 32512;
inline constexpr int IBeam = 32513;
inline constexpr int Wait = 32514;
inline constexpr int Cross = 32515;
inline constexpr int UpArrow = 32516;
inline constexpr int SizeNWSE = 32642;
inline constexpr int SizeNESW = 32643;
inline constexpr int SizeWE = 32644;
inline constexpr int SizeNS = 32645;
inline constexpr int SizeAll = 32646;
inline constexpr int No = 32648;
inline constexpr int Hand = 32649;
inline constexpr int AppStarting = 32650;
inline constexpr int Help = 32651;
}  // namespace idc

// The system cursor of an IDC_ number; the arrow for an unknown one.
PLAT_EXPORT QCursor systemCursor(int idc);

// A cursor from a picture, one string a row, all rows as wide: '#' black,
// 'o' white, '~' the screen inverted (where the platform can), anything
// else transparent.  `hotSpot` is the point that clicks.  The arrow for
// an empty or ragged picture.
PLAT_EXPORT QCursor pictureCursor(const std::vector<std::string_view>& rows, QPoint hotSpot);

// The program's cursor while the object lives, over every window; nested
// overrides restore in turn.
class PLAT_EXPORT CursorOverride {
 public:
  explicit CursorOverride(const QCursor& cursor);
  ~CursorOverride();
  CursorOverride(const CursorOverride&) = delete;
  CursorOverride& operator=(const CursorOverride&) = delete;
};

// The shape of the program's current override cursor; none: Qt::ArrowCursor.
PLAT_EXPORT Qt::CursorShape currentOverrideShape();

// The cursor of a forms control's MousePointer code: 0 the control's
// default (the arrow), 1 the arrow, 5 the four-headed move pointer, 6 the
// diagonal double arrow upper right to lower left, 7 the vertical, 8 the
// diagonal upper left to lower right, 9 the horizontal double arrow; any
// other code the arrow.
PLAT_EXPORT QCursor mousePointerCursor(int code);

// The pointer clip (GetClipCursor and ClipCursor): the screen rectangle
// the pointer is held in.  pointerClip() is the rectangle in force, the
// whole desktop while the pointer is free.  confinePointer holds the
// pointer inside the client area of a shown widget: under X11 by a pointer
// grab confined to its window, elsewhere (the offscreen platform) only
// recorded.  setPointerClip puts back a rectangle read before: the whole
// desktop (or a null rectangle) frees the pointer; any other ends a
// confinement's grab and is only recorded.  A confinement ends also when
// its widget goes.
PLAT_EXPORT QRect pointerClip();
PLAT_EXPORT void confinePointer(QWidget* w);
PLAT_EXPORT void setPointerClip(const QRect& screenRect);

}  // namespace plat::ui
