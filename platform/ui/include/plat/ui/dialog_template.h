#pragma once
// Dialog templates as Win32 resource scripts write them: a header (caption,
// size in dialog units, the font's point size) and a table of items, each
// with its kind, control number, text, rectangle in dialog units and
// style bits.  <plat/ui/dialog.h> builds dialogs from them.
//
// Dialog units follow the dialog's font: a horizontal unit is a quarter of
// the font's average character width, a vertical unit an eighth of its
// height.  The style bits keep their Win32 values; like Win32, each kind
// reads the bits of its own class (es:: for edits, cbs:: for combo boxes,
// and so on) besides the ws:: bits that every item takes.
#include <cstdint>
#include <vector>

class QWidget;

namespace plat::ui {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_STATIC = -1;  // an item nobody asks for by number

// The kinds of items, by the names of the resource script.
enum class Ctl : uint8_t {
  LText,        // static text, left-aligned; words wrap (ss::NoWrap: one line)
  CText,        // static text, centred
  RText,        // static text, right-aligned
  Picture,      // static picture (icon or bitmap set by the program)
  EtchedHorz,   // etched horizontal line
  EtchedFrame,  // etched rectangle
  GroupBox,     // group box with its caption
  PushButton,
  DefPushButton,    // the default push button
  CheckBox,         // check box the program checks itself on BN_CLICKED
  AutoCheckBox,     // check box that checks itself when clicked
  RadioButton,      // radio button the program checks itself
  AutoRadioButton,  // radio button that checks itself and clears its group
  EditText,         // edit (es::Multiline: several lines)
  ComboBox,         // combo box (cbs:: kind; the height is the drop-down's extent)
  ListBox,
  ListView,  // report list view: columns, rows of texts
  TreeView,
  TabControl,
  UpDown,    // up-down arrows (uds::AutoBuddy: for the item before)
  Progress,  // progress bar
  Trackbar,  // slider
  Custom,    // a control of the program's own class (DialogItem::make)
};

// Window styles every item takes (Win32 values).
namespace ws {
inline constexpr uint32_t TabStop = 0x00010000;
inline constexpr uint32_t Group = 0x00020000;       // starts a group (radio buttons, arrow keys)
inline constexpr uint32_t ThickFrame = 0x00040000;  // on a template: the user may resize the dialog
inline constexpr uint32_t HScroll = 0x00100000;
inline constexpr uint32_t VScroll = 0x00200000;
inline constexpr uint32_t Border = 0x00800000;
inline constexpr uint32_t Disabled = 0x08000000;
inline constexpr uint32_t Hidden = 0x10000000;  // the template's "NOT WS_VISIBLE"
}  // namespace ws

namespace ss {
inline constexpr uint32_t NoPrefix = 0x0080;  // "&" is shown, not a mnemonic
inline constexpr uint32_t NoWrap = 0x000C;    // SS_LEFTNOWORDWRAP
inline constexpr uint32_t CenterImage = 0x0200;
inline constexpr uint32_t Sunken = 0x1000;
}  // namespace ss

namespace bs {
inline constexpr uint32_t LeftText = 0x0020;
inline constexpr uint32_t Multiline = 0x2000;
}  // namespace bs

namespace es {
inline constexpr uint32_t Center = 0x0001;
inline constexpr uint32_t Right = 0x0002;
inline constexpr uint32_t Multiline = 0x0004;
inline constexpr uint32_t Uppercase = 0x0008;
inline constexpr uint32_t Password = 0x0020;
inline constexpr uint32_t ReadOnly = 0x0800;
inline constexpr uint32_t WantReturn = 0x1000;
inline constexpr uint32_t Number = 0x2000;
}  // namespace es

namespace cbs {
inline constexpr uint32_t Simple = 0x0001;
inline constexpr uint32_t DropDown = 0x0002;      // an edit with a drop-down list
inline constexpr uint32_t DropDownList = 0x0003;  // a drop-down list only (also for no kind given)
inline constexpr uint32_t Sort = 0x0100;
}  // namespace cbs

namespace lbs {
inline constexpr uint32_t Sort = 0x0002;
inline constexpr uint32_t MultipleSel = 0x0008;
inline constexpr uint32_t ExtendedSel = 0x0800;
}  // namespace lbs

namespace lvs {
inline constexpr uint32_t SingleSel = 0x0004;
inline constexpr uint32_t ShowSelAlways = 0x0008;
inline constexpr uint32_t NoColumnHeader = 0x4000;
}  // namespace lvs

namespace tvs {
inline constexpr uint32_t HasButtons = 0x0001;
inline constexpr uint32_t HasLines = 0x0002;
inline constexpr uint32_t LinesAtRoot = 0x0004;
}  // namespace tvs

namespace uds {
inline constexpr uint32_t SetBuddyInt = 0x0002;
inline constexpr uint32_t AutoBuddy = 0x0010;
}  // namespace uds

namespace tbs {
inline constexpr uint32_t Vertical = 0x0002;
}  // namespace tbs

// Notification codes of WM_COMMAND (Win32 values).
namespace bn {
inline constexpr int Clicked = 0;
inline constexpr int DoubleClicked = 5;
}  // namespace bn
namespace en {
inline constexpr int SetFocus = 0x0100;
inline constexpr int KillFocus = 0x0200;
inline constexpr int Change = 0x0300;
}  // namespace en
namespace cbn {
inline constexpr int SelChange = 1;
inline constexpr int DblClk = 2;
inline constexpr int SetFocus = 3;
inline constexpr int KillFocus = 4;
inline constexpr int EditChange = 5;
inline constexpr int DropDown = 7;
}  // namespace cbn
namespace lbn {
inline constexpr int SelChange = 1;
inline constexpr int DblClk = 2;
inline constexpr int SetFocus = 4;
inline constexpr int KillFocus = 5;
}  // namespace lbn

// Check states of check boxes and radio buttons.
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;

// A rectangle in dialog units.
struct DlgRect {
  int x = 0, y = 0, cx = 0, cy = 0;
  friend bool operator==(const DlgRect&, const DlgRect&) = default;
};

// One line of a template.
struct DialogItem {
  Ctl ctl = Ctl::LText;
  int id = IDC_STATIC;
  const char* text = "";  // UTF-8; "&" marks the mnemonic
  DlgRect rect{};         // all 0: the program places the item (placeItem)
  uint32_t style = 0;
  // Ctl::Custom: makes the control (makeControl<W> makes a W).
  QWidget* (*make)() = nullptr;
};

// A template's first line.
struct DialogHeader {
  const char* caption = "";
  int cx = 0, cy = 0;  // the client area, dialog units
  int points = 0;      // the font's size on a desktop of 8-point dialogs (the
                       // application's font grown by points / 8); 0 keeps it
  uint32_t style = 0;  // ws::ThickFrame
};

struct DialogTemplate {
  DialogHeader header;
  std::vector<DialogItem> items;
};

}  // namespace plat::ui
