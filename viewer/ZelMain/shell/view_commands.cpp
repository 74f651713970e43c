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
#include "main_frame.h"
#include "page_commands.h"
#include "page_image_wnd.h"
#include "view_mode.h"

namespace zelmain {

namespace {

constexpr int32_t kZoomInSteps[] = {300,   625,   900,   1250,  1666,  2500,  3333,  5000,   7500,
                                    10000, 15000, 20000, 30000, 40000, 60000, 80000, 120000, 160000};
constexpr int32_t kZoomOutSteps[] = {80000, 60000, 40000, 30000, 20000, 15000, 10000, 7500, 5000,
                                     3333,  2500,  1666,  1250,  900,   625,   300,   100};

// The first zoom-in step above the zoom (160000 and above stay), at most
// the maximum.
int32_t ZoomInStep(int32_t zoom, int32_t maximum) {
  int32_t next = zoom;
  for (const int32_t s : kZoomInSteps)
    if (s > zoom) {
      next = s;
      break;
    }
  return next > maximum && maximum > 0 ? maximum : next;
}

// The first zoom-out step below the zoom (100 and below stay).
int32_t ZoomOutStep(int32_t zoom) {
  for (const int32_t s : kZoomOutSteps)
    if (s < zoom) return s;
  return zoom;
}

}  // namespace

RECT CMainFrame::VisibleInPageView() const {
  ZelPageScrollInfo i{};
  i.flags = zelpsi::Visible;
  if (QWidget* view = PageView()) ZelPageScrollGetInfo(view, &i);
  return RECT{i.visibleLeft, i.visibleTop, i.visibleRight, i.visibleBottom};
}

void CMainFrame::SetZoom(int32_t mode, int32_t zoom) {
  settings_.Reg.ZoomMode = uint32_t(mode);
  settings_.Reg.Zoom = uint32_t(zoom);
  QWidget* view = PageView();
  int32_t applied = zoom;
  if (view) {
    ZelPageScrollInfo z{};
    z.zoomMode = mode;
    z.zoom = zoom;
    z.zoomAnchor = 1;
    z.flags = zelpsi::Zoom;
    ZelPageScrollSetInfo(view, &z);
    int32_t m = mode;
    if (ZelPageScrollGetZoomMode(view, &m, &applied) == 0) applied = zoom;
  }
  if (QWidget* scale = client_ && client_->LeftWnd() ? client_->LeftWnd()->Scale() : nullptr) {
    ZelScaleInfo si{};
    si.position = applied;
    si.flags = zelscale::Position;
    ZelScaleCtrlSetInfo(scale, &si);
  }
  const RECT visible = VisibleInPageView();
  ZelThumbInfo ti{};
  ti.zoom = applied;
  ti.visibleLeft = visible.left, ti.visibleTop = visible.top;
  ti.visibleRight = visible.right, ti.visibleBottom = visible.bottom;
  ti.flags = zelthumb::Zoom | zelthumb::VisibleArea;
  if (QWidget* thumbs = Thumbnails()) ZelThumbCtrlSetInfo(thumbs, &ti);
  ZelPanInfo pn{};
  pn.zoom = applied;
  pn.visibleLeft = visible.left, pn.visibleTop = visible.top;
  pn.visibleRight = visible.right, pn.visibleBottom = visible.bottom;
  pn.flags = zelpan::Zoom | zelpan::Visible;
  if (QWidget* pan = client_ ? client_->PanWnd() : nullptr) ZelPanCtrlSetInfo(pan, &pn);
  RefreshStatus();
}

int CMainFrame::GetRulerUnit() const {
  CZelPageImageWnd* pw = client_ ? client_->PageImageWnd() : nullptr;
  ZelRulerInfo r{};
  r.flags = zelruler::Unit;
  return pw && pw->HorizontalRuler() && ZelRulerGetInfo(pw->HorizontalRuler(), &r) ? r.unit : 2;
}

void CMainFrame::SetRulerUnit(int unit) {
  CZelPageImageWnd* pw = client_ ? client_->PageImageWnd() : nullptr;
  if (!pw) return;
  ZelRulerInfo r{};
  r.unit = unit;
  r.flags = zelruler::Unit;
  for (QWidget* ruler : {pw->HorizontalRuler(), pw->VerticalRuler()})
    if (ruler) ZelRulerSetInfo(ruler, &r);
}

int CMainFrame::IsContinuousView() const {
  ZelPageScrollInfo i{};
  i.flags = zelpsi::Continuous;
  QWidget* view = PageView();
  return view && ZelPageScrollGetInfo(view, &i) ? i.continuous : 0;
}

void CMainFrame::SetContinuousView(int on) {
  ZelPageScrollInfo i{};
  i.continuous = on;
  i.flags = zelpsi::Continuous;
  if (QWidget* view = PageView()) ZelPageScrollSetInfo(view, &i);
}

void CMainFrame::SetPrintImageView(bool on) {
  viewmode::setBit(settings_.Reg.ViewMode, viewmode::PrintImage, on);
  QWidget* view = PageView();
  ZelPageScrollInfo i{};
  i.highResolution = on ? 1 : 0;
  i.flags = zelpsi::HighResolution;
  if (view) ZelPageScrollSetInfo(view, &i);
  const RECT visible = VisibleInPageView();
  ZelThumbInfo ti{};
  ti.visibleLeft = visible.left, ti.visibleTop = visible.top;
  ti.visibleRight = visible.right, ti.visibleBottom = visible.bottom;
  ti.displayMode = on ? 1 : 0;
  ti.flags = zelthumb::VisibleArea | zelthumb::DisplayMode;
  if (QWidget* thumbs = Thumbnails()) ZelThumbCtrlSetInfo(thumbs, &ti);
  ZelPanInfo pn{};
  pn.visibleLeft = visible.left, pn.visibleTop = visible.top;
  pn.visibleRight = visible.right, pn.visibleBottom = visible.bottom;
  pn.imageSource = on ? 1 : 0;
  pn.flags = zelpan::Visible | zelpan::ImageSource;
  if (QWidget* pan = client_ ? client_->PanWnd() : nullptr) ZelPanCtrlSetInfo(pan, &pn);
  m_bPageInfoStale = 1;
  cache_ = PageInfoCache{};
}

void CMainFrame::RegisterViewCommands() {
  using Ui = plat::ui::CommandUi;
  const auto notLast = [this] { return PageShown() && PageCount() > 1 && m_nCurPage < PageCount(); };
  const auto notFirst = [this] { return PageShown() && PageCount() > 1 && m_nCurPage > 1; };
  onCommand(32857, [this] { StopAutoPaging(), NextPage(), RefreshStatus(); });
  onCommand(32855, [this] { StopAutoPaging(), PreviousPage(), RefreshStatus(); });
  onCommand(32771, [this] { StopAutoPaging(), FirstPage(), RefreshStatus(); });
  onCommand(32774, [this] { StopAutoPaging(), LastPage(), RefreshStatus(); });
  for (const int id : {32857, 32774}) onUpdate(id, [this, notLast](Ui& ui) { SetCommandState(ui, notLast(), false, false); });
  for (const int id : {32855, 32771}) onUpdate(id, [this, notFirst](Ui& ui) { SetCommandState(ui, notFirst(), false, false); });
  onCommand(32775, [this] {
    StopAutoPaging();
    if (!m_hImg) return;
    ZelSelectPageResult result{0, int32_t(m_nCurPage)};
    const ZelSelectPageInfo input{plat::ui::handleOf(this), m_hImg, int32_t(m_nCurPage)};
    if (dialogs_->pageMove(result, input) == 0 && result.page > 0) GoToPage(uint32_t(result.page), 1);
    RefreshStatus();
  });
  onUpdate(32775, [this](Ui& ui) { SetCommandState(ui, PageShown() && PageCount() > 1, false, false); });

  // The turner: the direction stored with the speed and maximum as they are.
  for (const auto& [id, direction] : {std::pair{32880, 0u}, std::pair{32910, 1u}}) {
    onCommand(id, [this, direction] {
      settings_.Reg.AutoPagerMode = direction;
      StartAutoPaging();
      RefreshStatus();
    });
    onUpdate(id, [this, id, notLast, notFirst](Ui& ui) {
      const bool can = !AutoPaging() && (id == 32880 ? notLast() : notFirst());
      SetCommandState(ui, can, false, AutoPaging());
    });
  }
  onCommand(32881, [this] { StopAutoPaging(), RefreshStatus(); });
  onUpdate(32881, [this](Ui& ui) { SetCommandState(ui, AutoPaging() && PageCount() > 1, false, false); });
  onCommand(32779, [this] {
    StopAutoPaging();
    ZelRegInfo& r = settings_.Reg;
    const ZelAutoPagerInfo in{plat::ui::handleOf(this), int32_t(r.AutoPagerMode), int32_t(r.AutoPagerSpeed), 1,
                              int32_t(r.AutoPagerMaxTime), 0};
    ZelAutoPagerResult out{};
    if (ZelDLOpenPageAuto(&out, &in) == 0) {
      r.AutoPagerMode = uint32_t(out.direction);
      r.AutoPagerSpeed = uint32_t(out.speed);
    }
    RefreshStatus();
  });

  // Zoom in steps, percentages and fits.
  const auto viewZoom = [this](int32_t& mode, int32_t& zoom) {
    mode = 0, zoom = 0;
    QWidget* view = PageView();
    if (!view || ZelPageScrollGetZoomMode(view, &mode, &zoom) == 0) mode = 0, zoom = 0;
  };
  onCommand(32875, [this, viewZoom] {
    int32_t mode = 0, zoom = 0;
    viewZoom(mode, zoom);
    SetZoom(0, ZoomInStep(zoom, int32_t(settings_.Reg.ZoomMaximum)));
  });
  onUpdate(32875, [this](Ui& ui) { SetCommandState(ui, settings_.Reg.Zoom < settings_.Reg.ZoomMaximum, false, false); });
  onCommand(32876, [this, viewZoom] {
    int32_t mode = 0, zoom = 0;
    viewZoom(mode, zoom);
    SetZoom(0, ZoomOutStep(zoom));
  });
  onUpdate(32876, [viewZoom, this](Ui& ui) {
    int32_t mode = 0, zoom = 0;
    viewZoom(mode, zoom);
    SetCommandState(ui, zoom > 100, false, false);
  });
  for (const auto& [id, percent] : {std::pair{32802, 2500}, std::pair{32803, 5000}, std::pair{32805, 10000},
                                    std::pair{32806, 15000}, std::pair{32807, 20000}, std::pair{32942, 7500}}) {
    onCommand(id, [this, percent] { SetZoom(0, percent); });
    onUpdate(id, [this, viewZoom, percent](Ui& ui) {
      int32_t mode = 0, zoom = 0;
      viewZoom(mode, zoom);
      SetCommandState(ui, true, zoom == percent, zoom == percent);
    });
  }
  // A fit chosen again goes back to the fixed zoom at the zoom it gave.
  for (const auto& [id, fit] : {std::pair{32852, 1}, std::pair{32853, 2}, std::pair{32810, 3}}) {
    onCommand(id, [this, viewZoom, fit] {
      int32_t mode = 0, zoom = 0;
      viewZoom(mode, zoom);
      if (zoom == 0) zoom = int32_t(settings_.Reg.Zoom);
      SetZoom(mode == fit ? 0 : fit, zoom);
    });
    onUpdate(id, [this, viewZoom, fit](Ui& ui) {
      int32_t mode = 0, zoom = 0;
      viewZoom(mode, zoom);
      SetCommandState(ui, true, mode == fit, mode == fit);
    });
  }

  // The bars.
  const auto toggleBar = [this](BarIndex b) {
    return [this, b] {
      ShowBar(b, !BarVisible(b));
      RefreshStatus();
    };
  };
  for (const auto& [id, bar] : {std::pair{32792, kMainBar}, std::pair{32793, kPageBar}}) {
    onCommand(id, toggleBar(bar));
    onUpdate(id, [this, bar](Ui& ui) { SetCommandState(ui, true, BarVisible(bar), BarVisible(bar)); });
  }
  for (const auto& [id, bar] : {std::pair{32794, kAntBar}, std::pair{32795, kImgBar}}) {
    onCommand(id, toggleBar(bar));
    onUpdate(id, [this, bar](Ui& ui) {
      const bool on = m_nEditMode != 1 && (m_nRunMode == kRunDefault || m_nRunMode == kRunEdit);
      const bool check = on && BarVisible(bar);
      SetCommandState(ui, on, check, check);
    });
  }
  onCommand(32872, [this] {
    if (plat::ui::StatusBar* bar = statusPanes()) bar->setVisible(!bar->isVisible());
    RefreshStatus();
  });
  onUpdate(32872, [this](Ui& ui) { SetCommandState(ui, true, StatusBarVisible(), StatusBarVisible()); });
  onCommand(32843, [this] {
    if (!client_) return;
    CZelLeftWnd* left = client_->LeftWnd();
    if (!left || !left->isVisible()) client_->ShowThumbnailList(true);
    else if (ZelThumbCtrlIsVisible(Thumbnails())) client_->ShowThumbnailList(false);
    else left->ShowPage(leftpage::Thumbnails);
    RefreshStatus();
  });
  onUpdate(32843, [this](Ui& ui) {
    const bool shown = ZelThumbCtrlIsVisible(Thumbnails()) != 0;
    SetCommandState(ui, true, shown, shown);
  });
  for (const auto& [id, unit] : {std::pair{32797, 0}, std::pair{32798, 1}, std::pair{32799, 2}}) {
    onCommand(id, [this, unit] { SetRulerUnit(unit), RefreshStatus(); });
    onUpdate(id, [this, unit](Ui& ui) { SetCommandState(ui, true, GetRulerUnit() == unit, GetRulerUnit() == unit); });
  }
  onCommand(32840, [this] {
    CZelMainApp* app = CZelMainApp::Current();
    plat::ui::winHelp(this, app ? app->GetHelpPath() : std::string(), plat::ui::help::Finder, 0);
  });
}

}  // namespace zelmain
