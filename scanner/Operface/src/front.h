#pragma once
// The front window "cSCNFront" and the windows it owns: its menu and
// commands, the progress window "cSCNexec" and the version window
// "cSCNinfo".  All of them live on the host's window thread; the exports
// reach the front window by sending it messages.
#include "panel.h"
#include "records.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace operface {

inline constexpr int IDM_EXIT = 0x9999, IDM_GAMMA = 0x550, IDM_COLOR = 0x560, IDM_HIGHLIGHT = 0x570,
                     IDM_DROPOUT = 0x580, IDM_RESET = 0x5A0, IDM_CONTENTS = 0x5D0, IDM_ABOUT = 0x5E0;
inline constexpr int kCancelId = 17, kOkId = 16;
inline constexpr int kLineId = 5120;

// The size record the parameter window shares with the preview: the
// paper's or area's size in millimetres and scan pixels, the data size and
// the resolutions of the last conversion.
struct SizeRecord {
  double wmm = 0, hmm = 0;
  double wpx = 0, hpx = 0;
  double xdpi = 0, ydpi = 0;
  uint32_t bytes = 0;
};

class PreviewView;

struct Front {
  plat::ui::FormWindow* window = nullptr;
  plat::ui::FormWindow* parameters = nullptr;  // the parameter window, in the client area
  PreviewView* preview = nullptr;              // the preview, in the client area
  bool areaLock = false;
  bool sliders = false;  // the slider rows are shown
  bool reloading = false;  // controls are being set: they ask for nothing
  SizeRecord size;
  WindowRecords records;
  Units units;
  int parameterChars = 0;  // the parameter window's width in cw (ParameterWidthChars)
  bool hidden = false;
  bool closed = false;        // UM_CLOSEPANEL came
  QPointer<QWidget> focused;  // the control that had the focus when the window was left
};

// The open panel's front window, null when none.
Front* front();
// Creates the front window owned by `owner` (hidden: the panel of a scan
// without an open panel); its handle, 0 when it cannot be made (another
// front window exists).
HWND CreateFront(HWND owner, bool hidden);

// Deletes the panel's windows (after UM_CLOSEPANEL has closed them), with
// those whose deletion was left for later: their handlers' code is the
// library's, which the host may unload next.
void DestroyFront();

// The progress window: described and created on the first UM_PROGRESS or
// UM_SCANSTATE, told the state by the later ones, closed by one with a
// non-zero wParam.
void ProgressMessage(Front& f, uint64_t wParam);
// The version window, or a beep when it is open.
void OpenVersion(Front& f);
// The window that owns a message box: the progress window, else the front
// window, else none.
QWidget* BoxOwner();

// The front window's menu for the current image type, made again.
void RebuildMenu(Front& f);

// Enables or disables the panel's windows other than the progress window.
void EnablePanel(Front& f, bool enable);

}  // namespace operface
