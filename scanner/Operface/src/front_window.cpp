// The front window: its menu and commands, its messages from the exports
// and the frames where the parameter window and the preview go.
#include "front.h"
#include "geometry.h"
#include "icon.h"
#include "windows.h"

#include <plat/gfx/dc.h>
#include <plat/ui/beep.h>
#include <plat/ui/form_window.h>
#include <plat/ui/help.h>
#include <plat/ui/menu.h>
#include <plat/ui/metrics.h>
#include <plat/ui/screen.h>
#include <plat/ui/window_handle.h>

#include <QApplication>
#include <QIcon>
#include <QMenuBar>

#include <cmath>

namespace operface {

namespace {

namespace msg = plat::message;
using plat::ui::MenuItem;

constexpr uint32_t kWmActivate = 0x0006, kWmSetFocus = 0x0007;

// Holds the one Front of the module. A filled slot means that a panel exists: CreateFront refuses
// to make a second, and front() gives null when it is empty.
std::unique_ptr<Front>& frontSlot() {
  static std::unique_ptr<Front> f;
  return f;
}

const scanner::ScanTypeEntry& currentType() { return CurrentType(panel()); }

std::string aboutText() {
  const Panel& p = panel();
  const PanelConfig& c = p.config;
  // Without About1 the caption comes first and About2 follows; with it, About1 leads and About2 is
  // not used. About1 "About" and the caption "Scan" give "About Scan".
  return c.About1.empty() ? p.captionText() + " " + c.About2 : c.About1 + " " + p.captionText();
}

// The menu of the current image type: the adjustments it supports only.
std::vector<MenuItem> panelMenu() {
  const PanelConfig& c = panel().config;
  const scanner::ScanTypeEntry& e = currentType();
  std::vector<MenuItem> adjust;
  if (e.GammaCurve.Support) adjust.push_back({IDM_GAMMA, c.MenuGammaCurve});
  if (e.Highlight.Support || e.Shadow.Support) adjust.push_back({IDM_HIGHLIGHT, c.MenuHighlightShadow});
  if (e.Hue.Support || e.Saturation.Support || e.Luminance.Support)
    adjust.push_back({IDM_COLOR, c.MenuColorCorrection});
  if (e.DropOutColor) adjust.push_back({IDM_DROPOUT, c.MenuDropOut});
  std::vector<MenuItem> tools;
  // A type without adjustments gets neither the submenu nor the empty item before the reset
  // command.
  if (!adjust.empty()) {
    tools.push_back({.text = c.MenuAdjustment, .items = adjust});
    tools.push_back({});
  }
  tools.push_back({IDM_RESET, c.MenuParameterReset});
  return {{.text = c.MenuFile, .items = {{IDM_EXIT, c.MenuExit}}},
          {.text = c.MenuTools, .items = tools},
          {.text = c.MenuHelp, .items = {{IDM_CONTENTS, c.MenuContents}, {}, {IDM_ABOUT, aboutText()}}}};
}

// UM_CLOSEPANEL: the windows go out of sight and the help ends; the
// export that sent it deletes them once the message is handled.
void closePanelWindows(Front& f) {
  Panel& p = panel();
  // The suppress flag is raised around the closing of the tone windows and lowered straight after,
  // so it does not cover the steps that follow.
  p.suppress = true;
  CloseToneWindows(f, true);
  p.suppress = false;
  // The pointer is cleared before the loop below destroys the window it points to.
  f.parameters = nullptr;
  for (uint16_t id : {kGammaId, kColorId, kHighlightId, kDropOutId, kProgressId, kVersionId, kParameterId, kPreviewId})
    f.records.destroy(id);
  plat::ui::winHelp(f.window, panel().config.HelpPath, plat::ui::help::Quit, 0);
  f.window->hide();
  f.closed = true;
}

void onCommand(Front& f, int id) {
  switch (id) {
    // Exit takes the same way as the close button: WM_CLOSE becomes MIF_ENDREQ, which is passed to
    // the owner. The window does not close itself; it goes when the host calls OperfaceCloseUI.
    case IDM_EXIT: msg::sendMessage(f.window->handle(), msg::WM_CLOSE, 0, 0); break;
    case IDM_ABOUT: OpenVersion(f); break;
    case IDM_GAMMA: OpenToneWindow(f, kGammaId); break;
    case IDM_COLOR: OpenToneWindow(f, kColorId); break;
    case IDM_HIGHLIGHT: OpenToneWindow(f, kHighlightId); break;
    case IDM_DROPOUT: OpenToneWindow(f, kDropOutId); break;
    case IDM_RESET: ParameterReset(f); break;
    case IDM_CONTENTS: {
      const std::string& help = panel().config.HelpPath;
      plat::ui::winHelp(f.window, help, plat::ui::help::Quit, 0);
      plat::ui::winHelp(f.window, help, plat::ui::help::Finder, 0);
      break;
    }
    default: break;
  }
}

int64_t frontProc(HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam) {
  Front* f = front();
  // There is no Front while DestroyFront deletes the windows, and after UM_CLOSEPANEL its child
  // windows are gone. Both cases get the default handling, so a late message cannot reach a
  // destroyed part.
  if (!f || f->closed) return msg::defWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case scanner::MIF_FINALSCANREQ:
    case scanner::MIF_PRESCANREQ:
    case scanner::MIF_ENDREQ: PostToOwner(message); return 0;
    case msg::WM_CLOSE: msg::sendMessage(hwnd, scanner::MIF_ENDREQ, 0, 0); return 0;
    case msg::WM_COMMAND: onCommand(*f, static_cast<int>(wParam & 0xFFFF)); return 0;
    case UM_PROGRESS:
    case UM_SCANSTATE: ProgressMessage(*f, wParam); return 0;
    case UM_PARAMCHANGED:
      ParameterRefresh(*f);
      RefreshToneWindows(*f);
      PreviewShow(*f);
      return 0;
    case kWmActivate:
      // The host passes its own activation on: the panel comes forward,
      // and a scan's progress window (with its Cancel) stays in front of it.
      if (wParam == 1 || wParam == 2) {
        f->window->raise();
        f->window->activateWindow();
        if (QWidget* progress = f->records.window(kProgressId)) {
          progress->raise();
          progress->activateWindow();
        }
      }
      return 0;
    case kWmSetFocus:
      if (f->focused) f->focused->setFocus(Qt::ActiveWindowFocusReason);
      return 0;
    case UM_CLOSEPANEL: closePanelWindows(*f); return 0;
    default: return msg::defWindowProc(hwnd, message, wParam, lParam);
  }
}

void paintFront(Front& f, plat::gfx::DeviceContext& dc) {
  // Where the parameter window and the preview stand.
  const int paramWidth = f.parameterChars * f.units.cw;
  // The frames follow the sums in CreateFront. With cw 8 and 40 characters, paramWidth is 320: the
  // first frame spans x 4 to 324 and the second starts at 332, ending 13 pixels before the right
  // edge of the client width set there.
  const int w = static_cast<int>(std::lround(panel().table.MaxWidth * kPreviewScale));
  const int h = static_cast<int>(std::lround(panel().table.MaxHeight * kPreviewScale));
  const int bottom = f.window->client()->height() - 5;
  LineFrame(dc, 4, 4, 4 + paramWidth, bottom, 1);
  LineFrame(dc, paramWidth + 12, 4, paramWidth + 12 + w, std::min(bottom, 4 + h), 1);
}

}  // namespace

Front* front() { return frontSlot().get(); }

void DestroyFront() {
  // The slot is emptied first, so front() gives null to handlers that run during the deletion,
  // while the local pointer keeps the Front alive until the windows whose callbacks refer to it
  // are gone.
  std::unique_ptr<Front> f = std::move(frontSlot());
  if (!f) return;
  f->records.destroyAll();
  delete f->window;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* BoxOwner() {
  Front* f = front();
  if (!f) return nullptr;
  if (QWidget* progress = f->records.window(kProgressId)) return progress;
  return f->hidden ? nullptr : f->window;
}

void EnablePanel(Front& f, bool enable) {
  // The client and the menu are switched, not the window itself; the tone windows are separate and
  // need their own calls. The progress window is left out, so it can still be used while the panel
  // is disabled.
  f.window->client()->setEnabled(enable);
  if (f.window->menuBar()) f.window->menuBar()->setEnabled(enable);
  for (uint16_t id : {kGammaId, kColorId, kHighlightId, kDropOutId})
    if (QWidget* w = f.records.window(id)) w->setEnabled(enable);
}

HWND CreateFront(HWND owner, bool hidden) {
  if (frontSlot() || !QApplication::instance()) return 0;
  frontSlot() = std::make_unique<Front>();
  Front& f = *frontSlot();
  f.hidden = hidden;
  f.units = MeasureUnits();
  f.parameterChars = ParameterWidthChars(f.units);
  auto* w = new plat::ui::FormWindow;
  f.window = w;
  w->setWindowTitle(QString::fromStdString(panel().captionText()));
  w->setWindowIcon(QIcon(QPixmap::fromImage(PanelIconImage())));
  w->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                    Qt::WindowCloseButtonHint);
  w->setObjectName("cSCNFront");
  // frontProc finds its data through front(), so the slot and f.window have to be set before the
  // window is attached.
  const HWND handle = w->attach("cSCNFront", frontProc);
  if (!handle) {
    // A failed attach empties the slot again; left filled, it would make every later call return 0
    // until DestroyFront.
    delete w;
    frontSlot().reset();
    return 0;
  }
  panel().owner = hidden ? 0 : owner;
  plat::ui::fillMenuBar(w->menuBar(), panelMenu());
  // The connection is to the menu bar, which RebuildMenu refills but does not replace, so it
  // lasts. An action whose command is 0 sends nothing.
  QObject::connect(w->menuBar(), &QMenuBar::triggered, w, [handle](QAction* a) {
    if (const int id = plat::ui::commandOf(a)) msg::sendMessage(handle, msg::WM_COMMAND, uint64_t(id), 0);
  });
  w->onClose([handle] { msg::sendMessage(handle, msg::WM_CLOSE, 0, 0); });
  // MIF_MINIMIZED goes out without the owner and suppress tests.
  w->onMinimized([] { msg::sendMessage(panel().owner, scanner::MIF_MINIMIZED, 0, 0); });
  w->onPaint([&f](plat::gfx::DeviceContext& dc) { paintFront(f, dc); });
  // Left, the window remembers its focused control; back, it gives it the
  // focus again.
  w->onActivate([&f](bool active) {
    if (!active) {
      PreviewEndDrag(f);
      f.focused = f.window->focusWidget();
    } else if (f.focused) f.focused->setFocus(Qt::ActiveWindowFocusReason);
  });
  // A hidden window ends here: it gets no size and neither a parameter window nor a preview.
  if (hidden) return handle;
  const Panel& p = panel();
  const int cw = f.units.cw;
  const int width = static_cast<int>(std::lround(p.table.MaxWidth * kPreviewScale)) + f.parameterChars * cw + 25;
  // The parameter window is described now because its height takes part in the choice below; it is
  // created once the front window has its size.
  const int hp = DescribeParameterWindow(f);
  // Both heights are compared before scaling, and the larger one sets the client height with its
  // own margin, 25 or 14.
  const int height = int(p.table.MaxHeight) > hp ? static_cast<int>(std::lround(p.table.MaxHeight * kPreviewScale)) + 25
                                                 : static_cast<int>(std::lround(hp * kPreviewScale)) + 14;
  w->setClientSize(width, height);
  const plat::ui::ScreenSize screen = plat::ui::primaryScreenSize();
  // The client size leaves out the menu and the caption, so they are added for the centring.
  const int outer = height + plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYMENU) +
                    plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYCAPTION);
  // A window larger than the screen starts at 0: with a screen height of 1080 and an outer height
  // of 1200, the centred position would be -60 and hide the caption.
  w->move(std::max(0, (screen.width - width) / 2), std::max(0, (screen.height - outer) / 2));
  w->show();
  CreateParameterWindow(f);
  CreatePreviewWindow(f);
  return handle;
}

void RebuildMenu(Front& f) {
  if (!f.window->menuBar()) return;
  f.window->menuBar()->clear();
  plat::ui::fillMenuBar(f.window->menuBar(), panelMenu());
}

}  // namespace operface
