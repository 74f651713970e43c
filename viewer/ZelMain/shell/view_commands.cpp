// The view and navigation commands: paging by hand and by the automatic
// page turner, zooming in fixed steps, to percentages and to fit the
// window, the toolbars, status bar and thumbnail list shown or hidden, the
// ruler unit and the help; with the zoom setter and the small view
// switches (continuous pages, high-resolution display) the frame shares.
#include <plat/ui/help.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>
#include <zelmain/correction_dialogs.h>
#include <zelmain/pan_ctrl.h>
#include <zelmain/ruler.h>
#include <zelmain/scale_ctrl.h>
#include <zelmain/thumb_ctrl.h>

#include <iterator>

#include "frame_records.h"
#include "frame_wnd.h"
#include "left_wnd.h"
#include "frame_view.h"
#include "main_frame.h"
#include "page_commands.h"
#include "page_image_wnd.h"
#include "view_mode.h"

namespace zelmain {

namespace {

// Zooms are in hundredths of a percent, so 10000 is 100 %. The order must stay ascending, because
// ZoomInStep takes the first entry above the zoom.
constexpr int32_t kZoomInSteps[] = {300,   625,   900,   1250,  1666,  2500,  3333,  5000,   7500,
                                    10000, 15000, 20000, 30000, 40000, 60000, 80000, 120000, 160000};
// Must stay descending, because ZoomOutStep takes the first entry below the zoom. It ends at 100,
// one step lower than the zoom-in list starts.
constexpr int32_t kZoomOutSteps[] = {80000, 60000, 40000, 30000, 20000, 15000, 10000, 7500, 5000,
                                     3333,  2500,  1666,  1250,  900,   625,   300,   100};

// The first zoom-in step above the zoom (160000 and above stay), at most
// the maximum.
int32_t ZoomInStep(int32_t zoom, int32_t maximum) {
  // From 10000 or 12000 the step is 15000.
  int32_t next = zoom;
  for (const int32_t s : kZoomInSteps)
    if (s > zoom) {
      next = s;
      break;
    }
  // The limit applies after the step: 10000 with a maximum of 12000 gives 12000, not 15000. A
  // maximum of 0 or less means no limit.
  return next > maximum && maximum > 0 ? maximum : next;
}

// The first zoom-out step below the zoom (100 and below stay).
int32_t ZoomOutStep(int32_t zoom) {
  // From 12000 the step is 10000, and from 300 it is 100.
  for (const int32_t s : kZoomOutSteps)
    if (s < zoom) return s;
  return zoom;
}

}  // namespace

// Asks the page view for its visible area. The record starts zeroed, so without a view the result
// is an empty rectangle at 0,0, which the callers pass on like any other.
RECT FrameView::VisibleInPageView() const {
  ZelPageScrollInfo i{};
  i.flags = zelpsi::Visible;
  if (QWidget* view = frame_.PageView()) ZelPageScrollGetInfo(view, &i);
  return RECT{i.visibleLeft, i.visibleTop, i.visibleRight, i.visibleBottom};
}

// Stores the request, applies it to the page view, reads back the zoom the view really took and
// hands that to the scale, the thumbnails and the pan window. The settings keep the requested
// zoom, which under a fit mode can differ from the applied one. No range is checked here: callers
// pass values already limited.
void FrameView::SetZoom(int32_t mode, int32_t zoom) {
  frame_.Settings().Reg.ZoomMode = uint32_t(mode);
  frame_.Settings().Reg.Zoom = uint32_t(zoom);
  QWidget* view = frame_.PageView();
  int32_t applied = zoom;
  if (view) {
    ZelPageScrollInfo z{};
    z.zoomMode = mode;
    z.zoom = zoom;
    z.zoomAnchor = 1;
    // The flags name the fields that count in this call; the others stay zero.
    z.flags = zelpsi::Zoom;
    ZelPageScrollSetInfo(view, &z);
    int32_t m = mode;
    // A result of 0 means the query failed, and the requested zoom then stands in for the applied
    // one. The mode read back is not used.
    if (ZelPageScrollGetZoomMode(view, &m, &applied) == 0) applied = zoom;
  }
  if (QWidget* scale = frame_.Client() && frame_.Client()->LeftWnd() ? frame_.Client()->LeftWnd()->Scale() : nullptr) {
    ZelScaleInfo si{};
    si.position = applied;
    si.flags = zelscale::Position;
    ZelScaleCtrlSetInfo(scale, &si);
  }
  // Read only after the view has its new zoom, since the visible area changes with it. The
  // thumbnails and the pan window would otherwise mark the old area.
  const RECT visible = VisibleInPageView();
  ZelThumbInfo ti{};
  ti.zoom = applied;
  ti.visibleLeft = visible.left, ti.visibleTop = visible.top;
  ti.visibleRight = visible.right, ti.visibleBottom = visible.bottom;
  ti.flags = zelthumb::Zoom | zelthumb::VisibleArea;
  if (QWidget* thumbs = frame_.Thumbnails()) ZelThumbCtrlSetInfo(thumbs, &ti);
  ZelPanInfo pn{};
  pn.zoom = applied;
  pn.visibleLeft = visible.left, pn.visibleTop = visible.top;
  pn.visibleRight = visible.right, pn.visibleBottom = visible.bottom;
  pn.flags = zelpan::Zoom | zelpan::Visible;
  if (QWidget* pan = frame_.Client() ? frame_.Client()->PanWnd() : nullptr) ZelPanCtrlSetInfo(pan, &pn);
  frame_.RefreshStatus();
}

// The horizontal ruler answers for both, as SetRulerUnit gives both the same unit. Without a page
// window or ruler, or when the query fails, the answer is 2.
int FrameView::GetRulerUnit() const {
  CZelPageImageWnd* pw = frame_.Client() ? frame_.Client()->PageImageWnd() : nullptr;
  ZelRulerInfo r{};
  r.flags = zelruler::Unit;
  return pw && pw->HorizontalRuler() && ZelRulerGetInfo(pw->HorizontalRuler(), &r) ? r.unit : 2;
}

// Does nothing without a page window, and passes over a ruler that does not exist. The unit is not
// written to the settings here.
void FrameView::SetRulerUnit(int unit) {
  CZelPageImageWnd* pw = frame_.Client() ? frame_.Client()->PageImageWnd() : nullptr;
  if (!pw) return;
  ZelRulerInfo r{};
  r.unit = unit;
  r.flags = zelruler::Unit;
  for (QWidget* ruler : {pw->HorizontalRuler(), pw->VerticalRuler()})
    if (ruler) ZelRulerSetInfo(ruler, &r);
}

// Answers 0 when there is no page view or the query fails, so callers cannot tell that from a view
// that is not continuous.
int FrameView::IsContinuousView() const {
  ZelPageScrollInfo i{};
  i.flags = zelpsi::Continuous;
  QWidget* view = frame_.PageView();
  return view && ZelPageScrollGetInfo(view, &i) ? i.continuous : 0;
}

// Changes the view alone: without one the call has no effect, and the ViewMode setting is left as
// it is.
void FrameView::SetContinuousView(int on) {
  ZelPageScrollInfo i{};
  i.continuous = on;
  i.flags = zelpsi::Continuous;
  if (QWidget* view = frame_.PageView()) ZelPageScrollSetInfo(view, &i);
}

// The setting changes even when no view exists. The page view, the thumbnails and the pan window
// then switch together, so that all three show the image in the same way.
void FrameView::SetPrintImageView(bool on) {
  viewmode::setBit(frame_.Settings().Reg.ViewMode, viewmode::PrintImage, on);
  QWidget* view = frame_.PageView();
  ZelPageScrollInfo i{};
  i.highResolution = on ? 1 : 0;
  i.flags = zelpsi::HighResolution;
  if (view) ZelPageScrollSetInfo(view, &i);
  // Taken after the page view has switched, so the other two controls get the area as it stands
  // now.
  const RECT visible = VisibleInPageView();
  ZelThumbInfo ti{};
  ti.visibleLeft = visible.left, ti.visibleTop = visible.top;
  ti.visibleRight = visible.right, ti.visibleBottom = visible.bottom;
  ti.displayMode = on ? 1 : 0;
  ti.flags = zelthumb::VisibleArea | zelthumb::DisplayMode;
  if (QWidget* thumbs = frame_.Thumbnails()) ZelThumbCtrlSetInfo(thumbs, &ti);
  ZelPanInfo pn{};
  pn.visibleLeft = visible.left, pn.visibleTop = visible.top;
  pn.visibleRight = visible.right, pn.visibleBottom = visible.bottom;
  pn.imageSource = on ? 1 : 0;
  pn.flags = zelpan::Visible | zelpan::ImageSource;
  if (QWidget* pan = frame_.Client() ? frame_.Client()->PanWnd() : nullptr) ZelPanCtrlSetInfo(pan, &pn);
  frame_.ForgetPageInfo();
}

// Ties each command id to its action and, mostly, to an update handler that sets its state. The
// handlers keep this pointer after Register returns, so this object must live as long as the frame
// can call them.
void FrameView::Register() {
  using Ui = plat::ui::CommandUi;
  // With 5 pages, page 5 turns off the next and last commands, and page 1 turns off the previous
  // and first ones. A single page turns off all four.
  const auto notLast = [this] { return frame_.PageShown() && frame_.PageCount() > 1 && frame_.CurrentPage() < frame_.PageCount(); };
  const auto notFirst = [this] { return frame_.PageShown() && frame_.PageCount() > 1 && frame_.CurrentPage() > 1; };
  // The turner is stopped before the page changes, so that it does not carry on from the page the
  // user chose.
  frame_.onCommand(32857, [this] { frame_.StopAutoPaging(), frame_.NextPage(), frame_.RefreshStatus(); });
  frame_.onCommand(32855, [this] { frame_.StopAutoPaging(), frame_.PreviousPage(), frame_.RefreshStatus(); });
  frame_.onCommand(32771, [this] { frame_.StopAutoPaging(), frame_.FirstPage(), frame_.RefreshStatus(); });
  frame_.onCommand(32774, [this] { frame_.StopAutoPaging(), frame_.LastPage(), frame_.RefreshStatus(); });
  for (const int id : {32857, 32774}) frame_.onUpdate(id, [this, notLast](Ui& ui) { frame_.SetCommandState(ui, notLast(), false, false); });
  for (const int id : {32855, 32771}) frame_.onUpdate(id, [this, notFirst](Ui& ui) { frame_.SetCommandState(ui, notFirst(), false, false); });
  frame_.onCommand(32775, [this] {
    frame_.StopAutoPaging();
    if (!frame_.Document()) return;
    // Preset to the current page. The frame moves only when the dialog returns 0 with a page above
    // 0, so a cancelled dialog leaves the page alone.
    ZelSelectPageResult result{0, int32_t(frame_.CurrentPage())};
    const ZelSelectPageInfo input{plat::ui::handleOf(&frame_), frame_.Document(), int32_t(frame_.CurrentPage())};
    if (frame_.Dialogs().pageMove(result, input) == 0 && result.page > 0) frame_.GoToPage(uint32_t(result.page), 1);
    frame_.RefreshStatus();
  });
  frame_.onUpdate(32775, [this](Ui& ui) { frame_.SetCommandState(ui, frame_.PageShown() && frame_.PageCount() > 1, false, false); });

  // The turner: the direction stored with the speed and maximum as they are.
  for (const auto& entry : {std::pair{32880, 0u}, std::pair{32910, 1u}}) {
    // Copied out of the pair because the handlers run long after the loop's list is gone; they
    // capture values, not references.
    const auto id = entry.first;
    const auto direction = entry.second;
    frame_.onCommand(id, [this, direction] {
      // StartAutoPaging takes no argument, so the direction has to be in the settings before the
      // call.
      frame_.Settings().Reg.AutoPagerMode = direction;
      frame_.StartAutoPaging();
      frame_.RefreshStatus();
    });
    frame_.onUpdate(id, [this, id, notLast, notFirst](Ui& ui) {
      // Direction 0 needs a later page and direction 1 an earlier one. While the turner runs
      // neither can be started; 32881 stops it.
      const bool can = !frame_.AutoPaging() && (id == 32880 ? notLast() : notFirst());
      frame_.SetCommandState(ui, can, false, frame_.AutoPaging());
    });
  }
  frame_.onCommand(32881, [this] { frame_.StopAutoPaging(), frame_.RefreshStatus(); });
  frame_.onUpdate(32881, [this](Ui& ui) { frame_.SetCommandState(ui, frame_.AutoPaging() && frame_.PageCount() > 1, false, false); });
  frame_.onCommand(32779, [this] {
    frame_.StopAutoPaging();
    ZelRegInfo& r = frame_.Settings().Reg;
    const ZelAutoPagerInfo in{plat::ui::handleOf(&frame_), int32_t(r.AutoPagerMode), int32_t(r.AutoPagerSpeed), 1,
                              int32_t(r.AutoPagerMaxTime), 0};
    ZelAutoPagerResult out{};
    // Only a result of 0 changes the settings, and only direction and speed are taken back. The
    // turner stays stopped afterwards.
    if (ZelDLOpenPageAuto(&out, &in) == 0) {
      r.AutoPagerMode = uint32_t(out.direction);
      r.AutoPagerSpeed = uint32_t(out.speed);
    }
    frame_.RefreshStatus();
  });

  // Zoom in steps, percentages and fits.
  const auto viewZoom = [this](int32_t& mode, int32_t& zoom) {
    // Reads the live zoom from the view rather than the settings, since a fit gives its own zoom.
    // Both values are 0 when there is no view or the query fails; the callers treat a zoom of 0 as
    // unknown or as too small to reduce.
    mode = 0, zoom = 0;
    QWidget* view = frame_.PageView();
    if (!view || ZelPageScrollGetZoomMode(view, &mode, &zoom) == 0) mode = 0, zoom = 0;
  };
  frame_.onCommand(32875, [this, viewZoom] {
    int32_t mode = 0, zoom = 0;
    viewZoom(mode, zoom);
    // Mode 0 is the fixed zoom, so a step also leaves a fit: a page fitted at 6200 goes to 7500
    // and stays there when the window is resized.
    SetZoom(0, ZoomInStep(zoom, int32_t(frame_.Settings().Reg.ZoomMaximum)));
  });
  frame_.onUpdate(32875, [this](Ui& ui) { frame_.SetCommandState(ui, frame_.Settings().Reg.Zoom < frame_.Settings().Reg.ZoomMaximum, false, false); });
  frame_.onCommand(32876, [this, viewZoom] {
    int32_t mode = 0, zoom = 0;
    viewZoom(mode, zoom);
    SetZoom(0, ZoomOutStep(zoom));
  });
  frame_.onUpdate(32876, [viewZoom, this](Ui& ui) {
    int32_t mode = 0, zoom = 0;
    viewZoom(mode, zoom);
    // 100 is the lowest step, so nothing is left below it. Without a view the zoom is 0 and the
    // command is off too.
    frame_.SetCommandState(ui, zoom > 100, false, false);
  });
  for (const auto& entry : {std::pair{32802, 2500}, std::pair{32803, 5000}, std::pair{32805, 10000},
                            std::pair{32806, 15000}, std::pair{32807, 20000}, std::pair{32942, 7500}}) {
    const auto id = entry.first;
    const auto percent = entry.second;
    frame_.onCommand(id, [this, percent] { SetZoom(0, percent); });
    frame_.onUpdate(id, [this, viewZoom, percent](Ui& ui) {
      int32_t mode = 0, zoom = 0;
      viewZoom(mode, zoom);
      // The mode is not looked at, so a fit that happens to give exactly 10000 marks the 100 %
      // command as well.
      frame_.SetCommandState(ui, true, zoom == percent, zoom == percent);
    });
  }
  // A fit chosen again goes back to the fixed zoom at the zoom it gave.
  for (const auto& entry : {std::pair{32852, 1}, std::pair{32853, 2}, std::pair{32810, 3}}) {
    const auto id = entry.first;
    const auto fit = entry.second;
    frame_.onCommand(id, [this, viewZoom, fit] {
      int32_t mode = 0, zoom = 0;
      viewZoom(mode, zoom);
      // No live zoom was found, so the stored one is used; a zoom of 0 is not passed on.
      if (zoom == 0) zoom = int32_t(frame_.Settings().Reg.Zoom);
      // With fit 1 active at 6200, choosing fit 1 again calls SetZoom(0, 6200) and the picture
      // keeps its size. Choosing fit 2 instead calls SetZoom(2, 6200).
      SetZoom(mode == fit ? 0 : fit, zoom);
    });
    frame_.onUpdate(id, [this, viewZoom, fit](Ui& ui) {
      int32_t mode = 0, zoom = 0;
      viewZoom(mode, zoom);
      frame_.SetCommandState(ui, true, mode == fit, mode == fit);
    });
  }

  // The bars.
  const auto toggleBar = [this](BarIndex b) {
    // The returned handler holds its own copy of the bar index, so it stays valid after toggleBar
    // has gone out of scope.
    return [this, b] {
      frame_.Bars().ShowBar(b, !frame_.BarVisible(b));
      frame_.RefreshStatus();
    };
  };
  for (const auto& entry : {std::pair{32792, kMainBar}, std::pair{32793, kPageBar}}) {
    const auto id = entry.first;
    const auto bar = entry.second;
    frame_.onCommand(id, toggleBar(bar));
    frame_.onUpdate(id, [this, bar](Ui& ui) { frame_.SetCommandState(ui, true, frame_.BarVisible(bar), frame_.BarVisible(bar)); });
  }
  for (const auto& entry : {std::pair{32794, kAntBar}, std::pair{32795, kImgBar}}) {
    const auto id = entry.first;
    const auto bar = entry.second;
    frame_.onCommand(id, toggleBar(bar));
    frame_.onUpdate(id, [this, bar](Ui& ui) {
      // These two bars are offered only in the default and edit run modes and when the edit mode
      // is not 1. Outside them the check is dropped as well, even if the bar is visible.
      const bool on = frame_.EditMode() != 1 && (frame_.RunMode() == kRunDefault || frame_.RunMode() == kRunEdit);
      const bool check = on && frame_.BarVisible(bar);
      frame_.SetCommandState(ui, on, check, check);
    });
  }
  frame_.onCommand(32872, [this] {
    if (plat::ui::StatusBar* bar = frame_.statusPanes()) bar->setVisible(!bar->isVisible());
    frame_.RefreshStatus();
  });
  frame_.onUpdate(32872, [this](Ui& ui) { frame_.SetCommandState(ui, true, frame_.StatusBarVisible(), frame_.StatusBarVisible()); });
  frame_.onCommand(32843, [this] {
    if (!frame_.Client()) return;
    CZelLeftWnd* left = frame_.Client()->LeftWnd();
    // Three cases: a missing or hidden left window is opened with the list, a list already in view
    // is hidden, and a left window showing another page switches to the thumbnails.
    if (!left || !left->isVisible()) frame_.Client()->ShowThumbnailList(true);
    else if (ZelThumbCtrlIsVisible(frame_.Thumbnails())) frame_.Client()->ShowThumbnailList(false);
    else left->ShowPage(leftpage::Thumbnails);
    frame_.RefreshStatus();
  });
  frame_.onUpdate(32843, [this](Ui& ui) {
    const bool shown = ZelThumbCtrlIsVisible(frame_.Thumbnails()) != 0;
    frame_.SetCommandState(ui, true, shown, shown);
  });
  for (const auto& entry : {std::pair{32797, 0}, std::pair{32798, 1}, std::pair{32799, 2}}) {
    const auto id = entry.first;
    const auto unit = entry.second;
    frame_.onCommand(id, [this, unit] { SetRulerUnit(unit), frame_.RefreshStatus(); });
    // Since GetRulerUnit answers 2 without rulers, 32799 is the one marked then.
    frame_.onUpdate(id, [this, unit](Ui& ui) { frame_.SetCommandState(ui, true, GetRulerUnit() == unit, GetRulerUnit() == unit); });
  }
  frame_.onCommand(32840, [this] {
    CZelMainApp* app = CZelMainApp::Current();
    plat::ui::winHelp(&frame_, app ? app->GetHelpPath() : std::string(), plat::ui::help::Finder, 0);
  });
}

}  // namespace zelmain
