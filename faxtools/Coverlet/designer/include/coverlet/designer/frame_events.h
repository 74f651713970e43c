#pragma once
// The events of the sheet's frames: a text frame's focus, keys, pointer
// moves and presses, an image frame's pointer moves and presses, and the
// page's side of a frame drag (the drag passing over it, the drop).  A
// press near a frame's edge or inside it starts a resize or move drag of
// the frame; the frame itself does not change until the drop, which snaps
// its size and place to the grid within the page.  Positions are view
// pixels of the page box; the frames' own events give twips.
#include <coverlet/designer/sheet_model.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace coverlet::designer {

// What the frame handling asks of the window.
struct FrameHost {
  std::function<void(ControlRef)> bringToFront;
  // The frame becomes the window's active control: disabled, enabled
  // again and focused, as a right press does.
  std::function<void(ControlRef)> refocus;
  std::function<void()> selectActiveText;  // of the focused free-text frame
  std::function<void(ControlRef)> beginDrag;
  std::function<void(ControlRef)> endDrag;
  std::function<void()> confinePointer;  // to the page box
  std::function<void()> restorePointer;  // the clip rectangle saved at load
  std::function<void()> optionMenu;      // the "option" menu at the pointer
  std::function<void(float x, float y, int16_t state)> showCursorPosition;  // view pixels
};

// A frame's Tag read as a number (its alignment); none when it is no number.
std::optional<int> tagNumber(const std::string& tag);

class FrameEvents {
 public:
  FrameEvents(SheetModel& model, FrameHost host) : m_(model), host_(std::move(host)) {}

  enum Button : int { Left = 1, Right = 2 };
  // Text frames.  The window's active control is already the frame when
  // gotFocus runs.
  void gotFocus(ControlRef c);
  void lostFocus(ControlRef c);
  void key(ControlRef) { m_.sheetSaved = false; }
  // Text and image frames; x and y in twips from the frame's top left.
  void mouseMove(ControlRef c, float x, float y);
  // True when the press started a drag (the frame does not see the press).
  bool mouseDown(ControlRef c, int button, float x, float y);

  // The page's drag-over (state 0 enter, 1 leave, 2 over) and drop.
  void dragOver(ControlRef source, float x, float y, int16_t state);
  void dragDrop(ControlRef source, float x, float y);

  // Twips per pixel of the display, for the grab point.
  float twipsPerPixel = 15;

 private:
  void frameDragStart(ControlRef c, Item& f, float x, float y);
  void optionMenuFocused(Kind k);
  void placeShape1(const Item& f);
  void endDrag(ControlRef source);
  bool shape1On(const Item& f) const;

  SheetModel& m_;
  FrameHost host_;
};

}  // namespace coverlet::designer
