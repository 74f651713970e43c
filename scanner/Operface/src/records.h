#pragma once
// The panel's windows as description records: one record per window (its
// id, class, style, caption, place and controls), the controls as records
// of a class code, style, text and rectangle, and the sizing units that
// every panel window is laid out in.
#include <plat/message.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::gfx {
class DeviceContext;
}
namespace plat::ui {
class FormWindow;
}

namespace operface {

// The sizing units, measured once when the front window is made.
struct Units {
  int cw = 8;   // character width
  int ch = 16;  // text height: ascent + descent
  int rh = 20;  // row height: ascent + 2 x descent + external leading
};
// Measured on the controls' font.
Units MeasureUnits();
// A text's width on the controls' font.
int TextWidth(const std::string& text);
// A text's width as the windows' own painting draws it (a device
// context's font), which may differ from the controls'.
int PaintedTextWidth(const std::string& text);

// Class codes (value / 16 the class, the low bits a painted frame).
namespace cls {
inline constexpr uint16_t Edit = 16, Static = 32, Button = 48, Listbox = 64, Combobox = 80, Scrollbar = 96;
inline constexpr uint16_t RaisedStatic = 33, SunkenStatic = 34, RaisedEdit = 17, SunkenEdit = 18;
}  // namespace cls

// Win32 style bits the records use.
namespace style {
inline constexpr uint32_t Popup = 0x80000000, Caption = 0x00C00000, SysMenu = 0x00080000, MinimizeBox = 0x00020000;
inline constexpr uint32_t TabStop = 0x00010000, Group = 0x00020000, Disabled = 0x08000000;
inline constexpr uint32_t SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_LEFTNOWORDWRAP = 0xC, SS_CENTERIMAGE = 0x200;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3, BS_RADIOBUTTON = 0x4,
                          BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9;
inline constexpr uint32_t ES_NUMBER = 0x2000, CBS_DROPDOWNLIST = 0x3, SBS_VERT = 0x1;
}  // namespace style

struct PanelControlRecord {
  uint16_t id = 0;  // 0: an empty slot
  uint16_t classCode = 0;
  uint32_t style = 0;
  std::string text;
  int16_t x = 0, y = 0, width = 0, height = 0;
};

struct PanelWindowRecord {
  uint16_t id = 0;
  plat::ui::FormWindow* window = nullptr;
  uint32_t style = 0;  // Popup: the place is relative to the front window's
  std::string className;
  std::string caption;
  int16_t x = 0, y = 0, width = 0, height = 0;  // the client area
  std::vector<PanelControlRecord> controls;
};

// Window ids, in the order of the record array.
inline constexpr uint16_t kParameterId = 256, kPreviewId = 272, kGammaId = 288, kColorId = 289, kHighlightId = 290,
                          kDropOutId = 291, kProgressId = 320, kVersionId = 336;

class WindowRecords {
 public:
  WindowRecords();
  // The record of an id; null (after the record error box) for none.
  PanelWindowRecord* find(uint16_t id);
  // Creates the id's window when it does not exist (owned by `front`,
  // placed relative to it for a pop-up), shows it; its handle, 0 on failure.
  plat::ui::FormWindow* create(uint16_t id, plat::ui::FormWindow* front);
  // Destroys the id's window if it exists: hidden and without its handle
  // at once, deleted once control is back in the event loop (it may be
  // ending inside one of its own handlers).
  void destroy(uint16_t id);
  // Deletes every record's window now.
  void destroyAll();
  plat::ui::FormWindow* window(uint16_t id);
  // Creates every control of the id's record in its window (scroll bars
  // as sliders).
  void createControls(uint16_t id);
  // The raised and sunken frames of the id's controls.
  void paintFrames(uint16_t id, plat::gfx::DeviceContext& dc);

 private:
  std::array<PanelWindowRecord, 9> records_;
};

// A line frame around (x1, y1, x2, y2): 0 four sides in the current pen,
// 1 a groove, 2 a ridge.
void LineFrame(plat::gfx::DeviceContext& dc, int x1, int y1, int x2, int y2, int style);

// The one record-error box of the panel windows.
void RecordError(const char* text);
inline constexpr const char* kNoRecords = "グローバルメモリが獲得されていません。";
inline constexpr const char* kNoRecordForId = "指定画面の情報が設定されていません。";

}  // namespace operface
