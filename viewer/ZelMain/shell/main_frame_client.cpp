// The frame's client window made from the settings: the page view between
// its rulers, the left window and the pan window.
#include <plat/path.h>
#include <plat/text.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/menu.h>
#include <plat/ui/metrics.h>
#include <plat/ui/screen.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>

#include <QDir>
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

RECT savedRect(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  return sized(int32_t(left), int32_t(top), int32_t(width), int32_t(height));
}

std::string text(const char* t) { return t ? t : ""; }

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
  } else if (dir[0] && QDir(QString::fromUtf8(dir)).canonicalPath() !=
                           QDir(QString::fromStdString(plat::path::programFolder())).canonicalPath()) {
    // The file dialogs start there until a document or a dialog names another.
    plat::ui::noteFileDialogFolder(std::string(dir) + "/");
  }
  return true;
}

}  // namespace zelmain
