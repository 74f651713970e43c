// The frame's client window made from the settings, the cfg menus with the
// scanner entries the scan settings declare, the four toolbars in their
// saved places, the status bar, the tooltips, and the TWAIN functions.
#include <plat/text.h>
#include <plat/ui/menu.h>
#include <plat/ui/metrics.h>
#include <plat/ui/screen.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>

#include <QGuiApplication>
#include <QScreen>

#include <adjunct/twap.h>
#include <cstring>
#include <iterator>
#include <unistd.h>

#include "bar_pictures.h"
#include "cfg_texts.h"
#include "frame_wnd.h"
#include "geometry.h"
#include "main_frame.h"
#include "view_mode.h"

namespace zelmain {

namespace {

const std::vector<int> kBarButtons[kBarCount] = {
    {32864, 32865, 0,     32867, 0,     32844, 0, 32869, 32870, 32871, 0, 32788, 32790, 32789, 0,
     32804, 32841, 32842, 0,     32875, 32876, 0, 32810, 32852, 32853, 0, 32901, 32905, 32843, 32931},
    {32771, 32855, 32857, 32774, 0, 32910, 32881, 32880},
    {32812, 0,     32939, 32940, 32847, 32848, 0,     32817, 32818, 32819, 32854,
     32821, 32822, 32823, 32856, 32825, 32826, 32827, 32909, 0,     32828, 32883},
    {32858, 32859, 32860, 32861, 32862, 32863, 0, 32866, 32873, 32874},
};

RECT savedRect(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  return sized(int32_t(left), int32_t(top), int32_t(width), int32_t(height));
}

std::string text(const char* t) { return t ? t : ""; }

struct BarSettings {
  uint32_t *style, *left, *top;
  uint32_t bit;
};

BarSettings barSettings(ZelRegInfo& r, BarIndex b) {
  switch (b) {
    case kMainBar: return {&r.ToolBarMainStyle, &r.ToolBarMainLeft, &r.ToolBarMainTop, viewmode::MainBar};
    case kPageBar: return {&r.ToolBarPageStyle, &r.ToolBarPageLeft, &r.ToolBarPageTop, viewmode::PageBar};
    case kAntBar:
      return {&r.ToolBarAnnotationStyle, &r.ToolBarAnnotationLeft, &r.ToolBarAnnotationTop, viewmode::AntBar};
    default: return {&r.ToolBarImageStyle, &r.ToolBarImageLeft, &r.ToolBarImageTop, viewmode::ImgBar};
  }
}

}  // namespace

bool CMainFrame::CreateClient() {
  const ZelRegInfo& r = settings_.Reg;
  const ZelCfgInfo& c = settings_.Cfg;
  const uint32_t v = r.ViewMode;
  const bool editing = m_nRunMode == kRunEdit || m_nRunMode == kRunDefault;
  ZelFrameWndInfo info;
  info.leftStyle = int32_t(r.LeftStyle);
  info.panStyle = int32_t(r.PanStyle);
  info.leftFloating = savedRect(r.LeftScrLeft, r.LeftScrTop, r.LeftScrWidth, r.LeftScrHeight);
  info.leftDocked = savedRect(r.LeftLeft, r.LeftTop, r.LeftWidth, r.LeftHeight);
  info.panFloating = savedRect(r.PanScrLeft, r.PanScrTop, r.PanScrWidth, r.PanScrHeight);
  info.panDocked = savedRect(r.PanLeft, r.PanTop, r.PanWidth, r.PanHeight);
  info.pluginHeight = int32_t(r.LinkHeight);
  info.leftVisible = (v & viewmode::LeftWnd) ? 1 : 0;
  info.panVisible = (v & viewmode::PanWnd) ? 1 : 0;
  info.pluginVisible = (v & viewmode::PluginBar) ? 1 : 0;
  info.editable = editing ? 1 : 0;

  // The page view between its rulers.
  ZelPageImageWndInfo& page = info.page;
  page.flags = imageinfo::RulersShown | imageinfo::PageSettings;
  page.rulersShown = (v & viewmode::Rulers) ? 1 : 0;
  page.runMode = m_nRunMode;
  for (ZelRulerInfo* ruler : {&page.horizontal, &page.vertical}) {
    ruler->orientation = ruler == &page.vertical ? zelruler::Vertical : zelruler::Horizontal;
    ruler->unit = int32_t(r.RulerUnit);
    ruler->zoom = int32_t(r.Zoom);
    ruler->font = c.Fonts[ZEL_FONT_RULER];
    ruler->flags = 127;
  }
  ZelPageScrollInfo& ps = page.page;
  ps = pageViewDefaults();
  ps.zoom = r.Zoom ? int32_t(r.Zoom) : 10000;
  ps.zoomMode = int32_t(r.ZoomMode);
  ps.editorScale[0] = int32_t(r.ThumbnailWidth);
  ps.editorScale[1] = int32_t(r.ThumbnailHeight);
  ps.margin[0] = ps.margin[1] = int32_t(r.ImgOffsetPos);
  ps.highResolution = (v & viewmode::PrintImage) ? 1 : 0;
  ps.speedMode = (v & viewmode::QualityFirst) ? 0 : 1;
  ps.grayMode = (v & viewmode::GrayDisplay) ? 1 : 0;
  ps.continuous = (v & viewmode::Continuous) ? 1 : 0;
  ps.grayZoomLimit = int32_t(c.Option.ZoomOfGrayDisp * 100);
  ps.defaultFont = r.DefaultAnnotationFont;
  ps.defaultTextColour = r.DefaultAnnotationFontColor;
  ps.defaultAnt = settings_.Reg.DefaultAnnotationAttr;
  ps.flags = zelpsi::Zoom | zelpsi::EditorScale | zelpsi::HighResolution | zelpsi::SpeedMode | zelpsi::GrayMode |
             zelpsi::AntEditAllowed | zelpsi::Margins | zelpsi::Continuous | zelpsi::GrayZoomLimit |
             zelpsi::DefaultAntInfo | zelpsi::DefaultFont;

  // The left window: thumbnails, bookmark tree and the zoom scale.
  ZelLeftWndInfo& left = info.left;
  left.flags = leftinfo::ThumbSettings | leftinfo::TabFont;
  ZelThumbInfo& t = left.thumb;
  t.zoom = ps.zoom;
  t.thumbWidth = int32_t(r.ThumbnailWidth);
  t.thumbHeight = int32_t(r.ThumbnailHeight);
  t.showImages = (v & viewmode::ThumbImages) ? 1 : 0;
  t.pageMoves = editing ? 1 : 0;
  t.displayMode = ps.highResolution;
  t.font = c.Fonts[ZEL_FONT_THUMBNAIL];
  t.antOnThumbs = (v & viewmode::ThumbAnnotations) ? 1 : 0;
  t.flags = m_nRunMode == kRunDefault || m_nRunMode == kRunReadOnly ? 0x3A58 : 0x7A58;
  if (t.flags & zelthumb::Colours) {
    t.colours.colour[zelthumbcolour::Selected] = 0x6495ED;
    t.colours.colour[zelthumbcolour::Current] = 0xADD8E6;
    t.colours.colour[zelthumbcolour::NumberBack] = 0xFFDDFF;
    t.colours.colour[zelthumbcolour::NumberFrame] =
        plat::ui::metrics::systemColour(plat::ui::metrics::COLOR_WINDOWTEXT);
    t.colours.flags = (1u << zelthumbcolour::Selected) | (1u << zelthumbcolour::Current) |
                      (1u << zelthumbcolour::NumberBack) | (1u << zelthumbcolour::NumberFrame);
  }
  left.treeFont = c.Fonts[ZEL_FONT_BOOKMARK];
  left.tabFont = c.Fonts[ZEL_FONT_TAB_CAPTION];
  left.scale.position = ps.zoom;
  left.scale.maximum = int32_t(r.ZoomMaximum);
  left.scale.minimum = int32_t(r.ZoomMinmum);
  left.scale.font = c.Fonts[ZEL_FONT_SCALE];
  left.scale.flags = zelscale::Position | zelscale::Maximum | zelscale::Minimum | zelscale::Font;
  left.firstTab = text(texts_.GetTabCaption("Thumbnail"));
  left.secondTab = text(texts_.GetTabCaption("Bookmark"));
  left.initialPage = (v & viewmode::ThumbnailTab) ? leftpage::Thumbnails : leftpage::Bookmarks;
  info.leftCaption = text(texts_.GetPageListCaption());
  if (m_nRunMode != kRunDefault && m_nRunMode != kRunReadOnly) info.panCaption = text(texts_.GetPanCaption());
  info.pan.flags = zelpan::Annotations;
  info.pan.annotations = 1;

  client_ = new CZelMainFrameWnd(this);
  setCentralWidget(client_);
  if (!client_->Create(RECT{0, 0, std::max(1, width()), std::max(1, height())}, info)) return false;
  // The working folder: the cfg's default, else the folder last opened.
  const char* dir = c.Option.DefaultDirectoryPath[0] ? c.Option.DefaultDirectoryPath : r.LastOpenDir;
  if (dir[0] && ::chdir(dir) != 0) {
    // A folder that is gone leaves the working folder as it was.
  }
  return true;
}

void CMainFrame::RemoveAbsentScanners() {
  const ZelCfgScannerSec& s = settings_.Cfg.ScannerSec;
  const struct {
    int slot;
    int ids[3];
  } menus[] = {{9, {32913, 32914, 32915}}, {10, {32917, 32918, 32919}}, {11, {32921, 32922, 32923}}};
  const bool present[3] = {s.Scanner != 0, s.LargeScanner != 0, s.Twain != 0};
  for (const auto& m : menus) {
    QMenu* menu = texts_.GetMenuHandle(m.slot);
    if (!menu) continue;
    for (int pos = plat::ui::menuItemCount(menu) - 1; pos >= 0; --pos) {
      const int id = plat::ui::menuItemCommand(menu, pos);
      for (int k = 0; k < 3; ++k)
        if (id == m.ids[k] && !present[k]) plat::ui::removeMenuItem(menu, pos, plat::ui::By::Position);
    }
    for (int pos = plat::ui::menuItemCount(menu) - 1; pos >= 0 && plat::ui::isSeparatorAt(menu, pos); --pos)
      plat::ui::removeMenuItem(menu, pos, plat::ui::By::Position);
  }
}

void CMainFrame::SetUpMenus() {
  RemoveAbsentScanners();
  installMenu(texts_.GetMenuHandle(0));
}

bool CMainFrame::CreateBars() {
  for (int b = 0; b < kBarCount; ++b) {
    std::vector<plat::ui::ToolButton> buttons;
    for (int id : kBarButtons[b]) {
      plat::ui::ToolButton button;
      button.command = id;
      if (id != 0) button.icon = barIconName(id);
      buttons.push_back(button);
    }
    bars_[b] = addCommandBar(buttons, QImage(), QSize(kButtonWidth, kButtonHeight));
    if (!bars_[b]) return false;
    bars_[b]->setObjectName(QString("ZelToolBar%1").arg(b));
  }
  plat::ui::StatusBar* status = setStatusPanes({{kPane0, 0, true}, {kPane1, 0, false}, {kPane2, 0, false}});
  if (!status) return false;
  const bool editing = m_nRunMode == kRunEdit || m_nRunMode == kRunDefault;
  if (m_nRunMode == kRunDefault || m_nRunMode == kRunReadOnly) {
    bars_[kMainBar]->deleteButton(32905);
    bars_[kMainBar]->deleteButton(32931);
    bars_[kAntBar]->deleteButton(32909);
  }
  ApplyBarPositions();
  if (!editing) {
    ShowBar(kAntBar, false);
    ShowBar(kImgBar, false);
    settings_.Reg.ViewMode &= ~(viewmode::AntBar | viewmode::ImgBar);
    plat::ui::ToolBar* main = bars_[kMainBar];
    for (const int id : {32865, 32869, 32870}) main->deleteButton(id);
    // Paste goes with the separator after it.
    for (int i = 0; i < main->buttonCount(); ++i)
      if (main->commandAt(i) == 32871) {
        main->deleteButton(32871);
        if (i < main->buttonCount() && main->commandAt(i) == 0) main->removeAction(main->actions().at(i));
        break;
      }
    main->deleteButton(32789);
    main->deleteButton(32790);
  }
  SetPaneWidths();
  return true;
}

void CMainFrame::ApplyBarPositions() {
  ZelRegInfo& r = settings_.Reg;
  const plat::ui::ScreenSize screen = plat::ui::primaryScreenSize();
  for (const BarIndex b : {kImgBar, kAntBar, kPageBar, kMainBar}) {
    BarSettings s = barSettings(r, b);
    const int32_t x = int32_t(*s.left), y = int32_t(*s.top);
    if (*s.style == 1 && (x < 0 || x > screen.width || y < 0 || y > screen.height)) *s.style = 2;
    if (!(r.ViewMode & s.bit)) bars_[b]->hide();
    // Styles 2 to 5 dock on their side (a bar there already keeps its
    // place); any other value leaves the bar where the default docking put it.
    static constexpr BarSide kSides[] = {BarSide::Floating, BarSide::Top, BarSide::Bottom, BarSide::Left,
                                         BarSide::Right};
    if (*s.style < 1 || *s.style > 5) continue;
    const BarSide side = kSides[*s.style - 1];
    if (side == BarSide::Floating) placeCommandBar(bars_[b], side, QPoint(x, y));
    else if (commandBarSide(bars_[b]) != side) placeCommandBar(bars_[b], side);
  }
  if (plat::ui::StatusBar* status = statusPanes()) status->setVisible((r.ViewMode & viewmode::StatusBar) != 0);
}

void CMainFrame::StoreBarStates() {
  ZelRegInfo& r = settings_.Reg;
  for (const BarIndex b : {kMainBar, kPageBar, kAntBar, kImgBar}) {
    plat::ui::ToolBar* bar = bars_[b];
    if (!bar) continue;
    BarSettings s = barSettings(r, b);
    switch (commandBarSide(bar)) {
      case BarSide::Floating: *s.style = 1; break;
      case BarSide::Top: *s.style = 2; break;
      case BarSide::Bottom: *s.style = 3; break;
      case BarSide::Left: *s.style = 4; break;
      case BarSide::Right: *s.style = 5; break;
    }
    const QPoint at = bar->mapToGlobal(QPoint(0, 0));
    *s.left = uint32_t(at.x());
    *s.top = uint32_t(at.y());
    const bool hiddenByDrag =
        m_nEditMode == 1 && ((b == kAntBar && m_bAntBarHiddenByDrag) || (b == kImgBar && m_bImgBarHiddenByDrag));
    viewmode::setBit(r.ViewMode, s.bit, !bar->isHidden() || hiddenByDrag);
  }
  const plat::ui::StatusBar* status = statusPanes();
  viewmode::setBit(r.ViewMode, viewmode::StatusBar, status && !status->isHidden());
}

void CMainFrame::AttachTooltips() {
  for (plat::ui::ToolBar* bar : bars_) {
    if (!bar) continue;
    for (int i = 0; i < bar->buttonCount(); ++i) {
      const int id = bar->commandAt(i);
      if (id == 0) continue;
      const std::string tip = texts_.GetCommandTooltip(uint32_t(id));
      if (!tip.empty()) bar->setButtonTip(id, tip);
    }
  }
}

}  // namespace zelmain
