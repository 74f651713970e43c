#pragma once
// The designer's sheet: the frame arrays of the designer window and its
// window-level state.  In each array element 0 is the hidden template,
// elements 1 and 2 are the two edit-buffer slots, and the frames on the
// sheet are the elements from 100.  Geometry is held only in canvas pixels
// at the current zoom; the writer turns it back into page dots.
//
// The model also keeps the window's order of its controls (the templates
// first, then the elements in the order they were loaded), which the writer
// and the scroll and zoom passes walk.  It knows nothing of widgets: the
// window gives it the client size and repaints when asked.
#include <coverlet/cover_sheet.h>
#include <coverlet/designer/labels.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::imagekit {
class Bitmap;
}

namespace coverlet::designer {

// A picture as loaded, shared by the frames (and buffer slots) that show it.
using Picture = std::shared_ptr<const plat::imagekit::Bitmap>;

// The frame arrays, as the designer window names them.
enum class Kind : uint8_t {
  Text1,  // recipient fields, element 100 + field number
  Text2,  // sender fields
  Text3,  // date frames
  Text4,  // free-text frames
  Text5,  // the comment field (one control, element 0)
  Text6,  // the subject field
  Line1,
  Image1,
  Shape3,
};
inline constexpr int kKindCount = 9;
inline bool isTextBox(Kind k) { return k <= Kind::Text6; }
inline bool isSingle(Kind k) { return k == Kind::Text5 || k == Kind::Text6; }
const char* kindName(Kind k);  // "Text1" .. "Shape3"
std::optional<Kind> kindNamed(std::string_view name);

inline constexpr int kFirstSheetElement = 100;

// One control of an array.  Boxes use left .. height, lines x1 .. y2.
struct Item {
  bool visible = false;
  float left = 0, top = 0, width = 0, height = 0;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  FrameFont font;
  std::string tag;       // alignment code of a text frame, picture path of an image frame
  std::string linkItem;  // date-format number of a date frame
  std::string text;
  int alignment = kAlignLeft;  // the box's own alignment
  int maxLength = 0;           // 0: no limit
  int borderWidth = 1;         // whole pixels
  int borderStyle = kLineSolid;
  int shape = kShapeRectangle;
  int fillStyle = kFillNone;
  Picture picture;  // an image frame's; none when it could not be loaded
  int mousePointer = 0;  // the pointer code the frame shows
  int dragIcon = 0;      // the sizing arrow (6 to 9) a frame drag shows; 0 none
};

struct ControlRef {
  Kind kind;
  int index;
  bool operator==(const ControlRef&) const = default;
};

// Paper codes and their pages in dots at 1:1.
inline constexpr int kPaperCount = 4;
PageSize paperPage(int code);

// The sum of the bands under the pointer and the cursor it stands for.
struct HitResult {
  int16_t code = -1;    // -1 outside, 0 none, 6 NE-SW, 7 N-S, 8 NW-SE, 9 W-E, 100 inside
  int16_t edgeHit = 0;  // 0 or 3, 5, 8, 11, 16, 22, 24, 30
};
// The hit test of a frame w x h pixels at (x, y) pixels from its top left.
HitResult hitTestFrame(float w, float h, float x, float y);
// The same from twips, as the canvas's mouse handling passes them; x and y
// hold pixels afterwards.
HitResult hitTestFrameTwips(float w, float h, float& x, float& y, float twipsPerPixelX, float twipsPerPixelY);

// One coordinate of the cursor display: centimetres with one decimal, cut
// (not rounded) to the millimetre, from canvas pixels at the zoom.
std::string cursorPiece(float pixels, float zoomFactor);
// The status bar's text for a position, or nothing for a state other than
// 0 (mouse move) and 2 (drag over).
std::optional<std::string> cursorPositionText(float x, float y, int16_t state, float zoomFactor);

// ScaleFont: the size times zoom / previous zoom, 99 above 100.
FrameFont scaleFont(const FrameFont& font, float zoomFactor, float prevZoomFactor);
// The width rule of a line or border after a rescale.
int scaledBorderWidth(int width, int style, float zoomFactor, float prevZoomFactor);
// Round to the nearest whole number, halves to even.
int roundHalfEven(double v);

// The grid lines to draw over the visible part of the page.
struct GridLines {
  std::vector<float> xs;
  std::vector<int> ys;
};

// Where the window's resize layout puts the page.
struct CanvasLayout {
  int width = 0, height = 0;  // the page picture (both Picture1 elements)
  int hMax = 0, vMax = 0;     // scroll maxima
  int hLargeChange = 1, vLargeChange = 1;
};
inline constexpr int kScrollBarThickness = 17;  // pixels (252 twips)
inline constexpr int kCanvasLeft = 16, kCanvasTop = 16;  // 240 twips
inline constexpr int kSmallChange = 40;

class SheetModel {
 public:
  explicit SheetModel(Labels labels);

  // ---- the arrays ----
  Item* find(Kind k, int index);
  const Item* find(Kind k, int index) const;
  Item& at(Kind k, int index) { return *find(k, index); }
  // Loads element `index` from its array's template (element 0), appended
  // to the window's order; nothing when it exists.
  Item& load(Kind k, int index);
  void unload(Kind k, int index);
  const std::vector<ControlRef>& order() const { return order_; }
  size_t itemCount(Kind k) const { return arrays_[int(k)].size(); }

  // ---- window-level state (the names of the designer window) ----
  int paperWidth = 1728, paperHeight = 2340;
  float zoomFactor = 0.5f, prevZoomFactor = 0.5f;
  int zoomQuarters = 2;
  int gridPitchDots = 40;
  float gridPitchPixels = 20;
  bool gridIdle = true;
  int lastHScroll = 0, lastVScroll = 0;
  int dateFrameCount = 0, textFrameCount = 0, imageFrameCount = 0, lineCount = 0, rectCount = 0;
  int selectedGraphic = -1;
  // The kind of the frame held in buffer slot 1 (the frame clipboard) and
  // slot 2 (the undo slot); empty for an empty slot.  At most one is filled.
  std::array<std::string, 3> bufferKind;
  std::string backgroundPath;
  Picture backgroundPicture;
  std::string sheetName;
  bool sheetSaved = true;
  bool saveCancelled = false;  // the latest Save ended in a cancelled name dialog
  int16_t sheetFolderId = 0;   // the sheet's cover-sheet group; 0 when not registered
  std::string sheetKind;
  int dateFormatNo = 0;
  int activeFrameKind = 0;
  std::optional<ControlRef> activeControl;
  // Menu check marks.
  int paperChecked = 0;     // ssmenu5, -1 none
  int gridChecked = 1;      // ssmenu4
  int zoomChecked = 1;      // ssmenu6
  int rulerChecked = 0;     // ssmenu8: 0 cm, 1 inch
  int alignChecked = 0;     // ssmenu3
  std::array<bool, kRecipientFields> recipientChecked{};  // ssmenu1
  std::array<bool, kSenderFields> senderChecked{};        // ssmenu2
  bool commentChecked = false, subjectChecked = false;    // smenu2 13, 14
  bool dateItemEnabled = true, textItemEnabled = true;    // smenu2 7, 8
  int16_t chosenFill = 0;  // the line-style dialog's last fill choice: -1 filled
  bool statusBarVisible = false;
  // Markers, the rubber line and the cover panel.  Line2 (x1 .. y2) marks
  // the selected line and Shape4 (left .. height) the selected rectangle;
  // both double as the outline of a drag.
  bool shape1Visible = false, shape4Visible = false, line2Visible = false;
  Item line2, shape4;
  // Shape1 (left .. height) marks the focused text or image frame and is
  // the outline of a frame's resize drag; outlineChanges counts the times
  // a drag changed it.
  Item shape1;
  int outlineChanges = 0;
  // A frame drag: 0 resize, 1 move, -1 none; the grab point within the
  // frame plus 2; the frames' enabled state (off while a frame is dragged).
  int16_t frameDragMode = -1;
  float frameGrabX = 0, frameGrabY = 0;
  bool framesEnabled = true;
  // Set while a frame's right-button menu is prepared: focus events do nothing.
  bool frameMenuPending = false;
  // The "option" menu's items: font, line, text alignment, date format.
  std::array<bool, 4> optionEnabled{false, true, false, true};  // until a text frame takes the focus
  // Gives a frame the focus in the window; unset, focus() does the focus
  // handling itself.
  std::function<void(ControlRef)> onFocus;
  // The page's pointer state: the line or rectangle drag (-1 none), the
  // zone of the last hit test, the grab point, the hover flag of the
  // selected line, and the pointer code shown over the page.
  int16_t dragMode = -1;
  int16_t hitZone = 0;
  float dragAnchorX = 0, dragAnchorY = 0;
  bool lineHoverShown = false;
  int pointerCode = 0;
  bool coverInFront = false;
  // The page-end band (Shape2), canvas pixels.
  float bandTop = 1170, bandHeight = 50, bandWidth = 0;
  // The rulers: their length along the page and their offsets.
  float vRulerLength = 1500, hRulerLength = 1500;
  int rulerTop = 0, rulerLeft = 0;

  // ---- the window ----
  // The window's inner size and the status bar's height, in pixels.
  void setClientSize(int w, int h, int statusBarHeight);
  // The resize layout; false when the inner area is too small to lay out.
  bool layout();
  const CanvasLayout& canvas() const { return canvas_; }
  int hScroll() const { return hScroll_; }
  int vScroll() const { return vScroll_; }
  // A scroll position set by code, a key or a click (the Change event), or
  // by a dragged thumb (the Scroll event); clamped to the bar's range.
  void setHScroll(int value, bool thumbDrag = false);
  void setVScroll(int value, bool thumbDrag = false);

  // Called by the designer window whenever the page picture must be painted
  // anew (DrawGrid); the model keeps the re-entry guard.
  std::function<void()> onRepaint;
  // Called when the model's layout changes the canvas.
  std::function<void()> onLayout;
  void drawGrid();
  int repaintCount() const { return repaints_; }
  // The grid lines of the visible part, `innerWidth` x `innerHeight`.
  GridLines gridLines(int innerWidth, int innerHeight) const;
  bool gridShown() const { return gridPitchPixels != 1.0f; }

  // ---- commands ----
  void paperCommand(int code);  // ssmenu5
  void gridCommand(int item);   // ssmenu4
  void zoomCommand(int item);   // ssmenu6
  void rulerCommand(int item);  // ssmenu8
  void rescaleFrames();
  void clearSheet();

  // The frame additions of the Edit menu and the field menus, which the
  // loader uses too.  Each empties both buffer slots first; a text frame
  // made gets the focus; a full kind adds nothing.
  // ssmenu1 / ssmenu2: a field not on the sheet is made (and returned); a
  // field on the sheet is taken off into the undo slot (null).
  Item* toggleRecipientField(int i);
  Item* toggleSenderField(int i);
  Item* addDateFrame(const std::function<std::string(int)>& formatDate);  // smenu2 7
  Item* addFreeTextFrame();                                                // smenu2 8
  Item* showComment();                                                     // smenu2 13
  Item* showSubject();                                                     // smenu2 14
  // ssmenu7: a line or a rectangle, made the selection; false when full.
  bool addLine();
  bool addRectangle();
  // An image frame of the picture's own size (`tag` its full path); null when full.
  Item* addImageFrame(const std::string& tag, Picture picture);
  // The items shown on the sheet now, to tell the ones a command makes.
  std::vector<ControlRef> shownItems() const;
  // Every item shown now that `before` did not hold is moved to (x, y) in
  // canvas pixels (a line by its first end), its selection mark with it:
  // a frame made from the page's pop-up menu lands where the user clicked.
  void moveNewItemsTo(const std::vector<ControlRef>& before, float x, float y);
  // ssmenu3 on the active control.
  void alignActive(int k);
  void focus(ControlRef c);

  // ---- the frame buffer ----
  void clearFrameBuffers();
  // 0 copy and 1 cut into slot 1, 2 delete into slot 2: the focused text
  // frame, or else the selected line, image frame or rectangle.
  void saveFrameToBuffer(int mode);
  // 1 paste, 2 undo.  False when the slot's kind is full (nothing changes).
  bool restoreFrameFromBuffer(int slot);
  // Takes a date or free-text frame, line, image frame or rectangle off the
  // sheet; the kind's last element moves into its place.
  void removeFrame(ControlRef c);

  // ---- the sheet as the file holds it ----
  // The window's frames in page dots, walked in the window's order.  A
  // free-text frame's lines come from `boxText` (its text as its box shows
  // it, CR CR LF where the box wraps a line), or from its text as it is.
  CoverSheet toCoverSheet(const std::function<std::string(const Item&)>& boxText = {}) const;

  const Labels& labels() const { return labels_; }

 private:
  void scrollPass(bool horizontal, int d, bool thumbDrag);
  int* counter(Kind k);
  void afterScroll(bool horizontal, int value);
  void placeTemplates();

  Labels labels_;
  std::array<std::map<int, Item>, kKindCount> arrays_;
  std::vector<ControlRef> order_;
  int clientW_ = 0, clientH_ = 0, statusBarH_ = 0;
  CanvasLayout canvas_;
  int hScroll_ = 0, vScroll_ = 0;
  int repaints_ = 0;
};

}  // namespace coverlet::designer
