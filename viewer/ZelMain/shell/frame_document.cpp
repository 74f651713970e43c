// The frame's document: opened by path, by the open dialog and by dropped
// files, switched in and out of the page view, the thumbnails, the pan
// window and the bookmark tree, saved whole, by pages or by area, asked
// about before it goes, and paged through by hand or by the timer.
#include <plat/file.h>
#include <plat/imagekit.h>
#include <plat/last_error.h>
#include <plat/ui/application.h>
#include <plat/unsent.h>
#include <plat/ui/cursors.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/document.h>
#include <zelcmn/gen.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/save.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>
#include <zelmain/bm_tree.h>
#include <zelmain/pan_ctrl.h>
#include <zelmain/record_handles.h>

#include <unistd.h>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cfg_texts.h"
#include "frame_messages.h"
#include "frame_wnd.h"
#include "geometry.h"
#include "left_wnd.h"
#include "frame_document.h"
#include "main_frame.h"

namespace zelmain {

namespace {

// The visible rectangle of the page view, in page pixels.
RECT visibleOf(QWidget* view) {
  ZelPageScrollInfo i{};
  i.flags = zelpsi::Visible;
  if (view) ZelPageScrollGetInfo(view, &i);
  return RECT{i.visibleLeft, i.visibleTop, i.visibleRight, i.visibleBottom};
}

// (x × r1 × 10 / r2 + 5) / 10: the product rounded to the nearest integer.
int32_t rescaled(int64_t x, int64_t r1, int64_t r2) {
  return r2 > 0 ? int32_t((x * r1 * 10 / r2 + 5) / 10) : int32_t(x);
}

}  // namespace

FrameDocument::FrameDocument(CMainFrame& frame) : frame_(frame) {
  autoPager_.setSingleShot(true);
  QObject::connect(&autoPager_, &QTimer::timeout, &frame_, [this] { AutoPageTick(); });
  ZelILSetBurnInQuestion(&FrameDocument::AskToBurnIn, this);
}

FrameDocument::~FrameDocument() {
  ZelILSetBurnInQuestion(nullptr, nullptr);
  autoPager_.stop();
  if (m_hImg) ZelILDeleteImgHandle(m_hImg);
}

uint32_t FrameDocument::PageCount() const {
  uint32_t n = 0;
  return m_hImg && ZelILGetPageCount(m_hImg, &n) == 0 ? n : 0;
}

void FrameDocument::ForgetPageInfo() {
  cache_ = PageInfoCache{};
  m_bPageInfoStale = 1;
}

void FrameDocument::ClampCurrentPage() { m_nCurPage = std::min(m_nCurPage, PageCount()); }

void FrameDocument::FollowShownPage(uint32_t page) {
  m_nCurPage = page;
  ForgetPageInfo();
  ZelILSetCurrentPageNo(m_hImg, page);
}

void FrameDocument::AutoPageTick() {
  // Each tick turns one page and arms the next one.
  if (!m_hImg || !m_nCurPage || !m_bAutoPaging) return;
  // The document is the plug-in's until its run ends.
  if (frame_.PluginRunning()) return autoPager_.start();
  if (frame_.Settings().Reg.AutoPagerMode != 0) {
    PreviousPage();
    if (m_nCurPage < 2) return StopAutoPaging();
  } else {
    const uint32_t count = PageCount();
    NextPage();
    if (count == 0 || m_nCurPage >= count) return StopAutoPaging();
  }
  autoPager_.start();
}

bool FrameDocument::AskToSave(bool onlyWithPages) {
  if (!m_hImg || ZelILIsImgUpdated(m_hImg) != 1) return true;
  if (frame_.RunMode() != kRunEdit && frame_.RunMode() != kRunDefault) return true;
  if (onlyWithPages && PageCount() == 0) return true;
  char title[1024] = {};
  ZelILGetImgTitle(m_hImg, title);
  std::string notice;
  frame_.Texts().GetNoticeText("Close", &notice);
  const std::string text = "[ " + std::string(title) + " ] " + notice;
  const int answer = plat::ui::Application::endForced()
                         ? plat::ui::id::Cancel
                         : plat::ui::messageBox(&frame_, text, frame_.AppName(),
                                                plat::ui::mb::YesNoCancel | plat::ui::mb::IconWarning);
  // At a forced end (a logout, also one that came while asking) no one is
  // there to answer: the changes are kept in a copy, the user's own file
  // left as it was, and the document goes.
  if (plat::ui::Application::endForced()) return KeepChangedCopy(title), true;
  if (answer == plat::ui::id::Cancel) return false;
  if (answer != plat::ui::id::Yes) return true;
  // A save that fails keeps the document: going on would lose the changes.
  frame_.command(32865);
  return ZelILIsImgUpdated(m_hImg) != 1;
}

void FrameDocument::KeepChangedCopy(const std::string& title) {
  std::string name = title.empty() ? std::string("Untitled") : title;
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  std::replace(name.begin(), name.end(), '/', '_');
  const std::string folder = plat::unsent::folder();
  const std::string stem = "Unsent-" + frame_.AppName() + "-" + name + "-" + plat::unsent::stamp();
  char path[4096] = {};
  const bool kept = ZelILKeepImgCopy(m_hImg, folder.c_str(), stem.c_str(), path, sizeof path, nullptr) == 0;
  const std::string where = path[0]          ? std::string(path)
                            : folder.empty() ? std::string("the suite root (there is none)")
                                             : "a new file of " + folder;
  std::fprintf(stderr, "The changes to the document \"%s\" %s %s\n", title.c_str(),
               kept ? "were kept in" : "could not be kept in", where.c_str());
  std::fflush(stderr);
}

int32_t FrameDocument::AskToBurnIn(ZelImgHandle* image, void* part) {
  CMainFrame& frame = static_cast<FrameDocument*>(part)->frame_;
  char title[1024] = {};
  if (image) ZelILGetImgTitle(image, title);
  std::string notice;
  frame.Texts().GetNoticeText("BurnInAnnotation", &notice);
  const std::string text = "[ " + std::string(title) + " ] " + notice;
  return plat::ui::messageBox(&frame, text, frame.AppName(), plat::ui::mb::OkCancel | plat::ui::mb::IconWarning) ==
         plat::ui::id::Ok;
}

void FrameDocument::SwitchDocument(ZelImgHandle* image, uint32_t page) {
  if (image == m_hImg) return;
  ZelImgHandle* old = m_hImg;
  const uint32_t oldPage = m_nCurPage;
  // The undo lists belong to the document that goes.
  if (old) frame_.ClearUndo();
  m_hImg = image;
  m_nCurPage = image && PageCount() > 0 ? page : 0;
  cache_ = PageInfoCache{};
  m_bPageInfoStale = 1;
  m_nFileFormat = 0;
  if (image) {
    ZelILSetCurrentPageNo(image, m_nCurPage);
    EnsureCommonAnnotations();
    ZelBkInfo* bookmarks = nullptr;
    ZelILGetBkInfo(image, &bookmarks);
    ZelILUnmapAllPageImage(image);
    ZelILGetFileFormatType(image, &m_nFileFormat);
  }
  QWidget* view = frame_.PageView();
  QWidget* thumbs = frame_.Thumbnails();
  QWidget* pan = frame_.Client() ? frame_.Client()->PanWnd() : nullptr;
  QWidget* tree = frame_.Client() && frame_.Client()->LeftWnd() ? frame_.Client()->LeftWnd()->BookmarkTree() : nullptr;
  ZelPageScrollInfo pi{};
  pi.image = image;
  pi.page = int32_t(m_nCurPage ? m_nCurPage : 1);
  pi.flags = zelpsi::Image | zelpsi::Page;
  const bool taken = view && ZelPageScrollSetInfo(view, &pi) != 0;
  // The thumbnails take a list of the one image; the frame keeps it while shown.
  ZelIdxInfo* list = nullptr;
  if (taken && image) {
    ZelILCreateIdxInfo(&list);
    ZelILAddIdxItemToTop(list, image);
  }
  const RECT visible = visibleOf(view);
  ZelThumbInfo ti{};
  ti.imageList = list;
  ti.currentPage = int32_t(m_nCurPage);
  ti.visibleLeft = visible.left, ti.visibleTop = visible.top;
  ti.visibleRight = visible.right, ti.visibleBottom = visible.bottom;
  ti.flags = zelthumb::ImageList | zelthumb::CurrentPage | zelthumb::VisibleArea;
  if (thumbs) ZelThumbCtrlSetInfo(thumbs, &ti);
  ZelPanInfo pn{};
  pn.image = ZelMainRecordHandle(taken ? image : nullptr);
  pn.page = int32_t(m_nCurPage);
  pn.visibleLeft = visible.left, pn.visibleTop = visible.top;
  pn.visibleRight = visible.right, pn.visibleBottom = visible.bottom;
  pn.flags = zelpan::Image | zelpan::Page | zelpan::Visible;
  if (pan) ZelPanCtrlSetInfo(pan, &pn);
  if (tree) ZelBmTreeSetImageHandle(tree, taken ? image : nullptr);
  if (imageList_) ZelILDeleteIdxInfo(imageList_);
  imageList_ = list;
  if (!taken && image) {
    // The page view refused the document: it goes, and the one before
    // stays shown rather than being lost with it.
    frame_.ErrorBox("LoadImgFile");
    ZelILDeleteImgHandle(image);
    m_hImg = nullptr;
    m_nCurPage = 0;
    if (old) return SwitchDocument(old, oldPage);
  } else if (old) {
    ZelILDeleteImgHandle(old);
  }
  if (taken && image) NoteDocumentFolder(image);
  frame_.RefreshStatus();
}

void FrameDocument::NoteDocumentFolder(ZelImgHandle* image) const {
  // The file dialogs start in the folder of the document last shown.  A
  // document manager's document lies in the manager's own store, where
  // nothing is to be saved by hand.
  char path[1024] = {};
  if (m_nFileFormat == 100 || ZelILGetImgFilePath(image, path) != 0 || !path[0]) return;
  // The path's own bytes, which need not be UTF-8, find the file.
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) plat::ui::noteFileDialogFolder(path);
}

const char* FrameDocument::SaveRefusalKey(int32_t result) const {
  // A file or folder that cannot be written to is named as the reason; a
  // document manager's document is saved into the manager's store.
  char path[1024] = {};
  if (m_nFileFormat == 100 || ZelILGetImgFilePath(m_hImg, path) != 0 || !path[0]) return "SaveImg";
  std::error_code ec;
  const char* key = "SaveImg";
  // 1007: the file is no longer the one read or written here: changed by
  // another program, or gone from its folder.
  if (result == 1007) {
    const char* why = std::filesystem::exists(path, ec) ? "SaveChangedElsewhere" : "SaveFileGone";
    if (frame_.Texts().GetErrorText(why, nullptr) > 0) return why;
  }
  uint8_t attributes = 0;
  const bool readOnly = plat::file::attributes(path, attributes) == plat::file::Status::Ok &&
                        ((attributes & plat::file::kAttrReadOnly) || ::access(path, W_OK) != 0);
  if (readOnly) {
    key = "SaveReadOnly";
  } else if (::access(std::filesystem::absolute(path, ec).parent_path().c_str(), W_OK) != 0) {
    key = "SaveFolderReadOnly";
  }
  return frame_.Texts().GetErrorText(key, nullptr) > 0 ? key : "SaveImg";
}

int FrameDocument::OpenDocumentFile(const std::string& path, uint32_t page) {
  if (!AskToSave(false)) return 0;
  CZelMainApp* app = CZelMainApp::Current();
  ZelImgHandle* image = nullptr;
  const int32_t kind = app && app->GetDocumentKind() != kDocPlain ? 1 : 0;
  const std::string title = app ? app->GetTitleArg() : std::string();
  const std::string keyword = app ? app->GetKeywordArg() : std::string();
  const std::string argA = app ? app->GetArgA() : std::string();
  int32_t r = 0;
  plat::imagekit::clearPageRefusal();
  {
    // The wait cursor shows over the frame; the document named at the
    // start opens before the frame is on the screen, where the cursor would
    // show nowhere and only cost the loading of its picture.
    std::optional<plat::ui::CursorOverride> wait;
    if (const QWindow* w = static_cast<QWidget&>(frame_).windowHandle(); w && w->isExposed())
      wait.emplace(plat::ui::systemCursor(plat::ui::idc::Wait));
    r = ZelILCreateImgHandleEx2(&image, path.c_str(), kind, title.c_str(), keyword.c_str(),
                                argA.empty() ? nullptr : const_cast<char*>(argA.c_str()), frame_.AppName().c_str(),
                                plat::ui::handleOf(&frame_));
  }
  if (r == 0 && image) {
    m_bNeedSaveAs = 0;
    SwitchDocument(image, page);
    frame_.RefreshStatus();
    return 1;
  }
  if (r == 1332) return 1;
  frame_.OpenErrorBox("NonSupportFile", path);
  return 0;
}

int FrameDocument::CloseDocument() {
  if (!AskToSave(false)) return 0;
  SwitchDocument(nullptr, 0);
  frame_.RefreshStatus();
  return 1;
}

void FrameDocument::OpenDroppedFile(const std::string& path) {
  if (!AskToSave(false)) return;
  ZelImgHandle* image = nullptr;
  plat::imagekit::clearPageRefusal();
  const int32_t r = ZelILCreateImgHandleEx2(&image, path.c_str(), 0, "", "", nullptr, frame_.AppName().c_str(),
                                            plat::ui::handleOf(&frame_));
  if (r == 0 && image) {
    if (CZelMainApp* app = CZelMainApp::Current()) app->SetCommandText(path);
    m_bNeedSaveAs = 0;
    SwitchDocument(image, 1);
  } else if (r != 1332) {
    frame_.OpenErrorBox("NonSupportFile", path);
  }
}

int FrameDocument::GoToPage(uint32_t page, int follow) {
  if (!m_hImg || page < 1 || page > PageCount()) return 0;
  if (m_nFileFormat == 100 && m_nCurPage) {
    // Pages of the maker's own documents are rebuilt from the document next time.
    ZelPageImg* left = nullptr;
    if (ZelILGetPageImg(m_hImg, int32_t(m_nCurPage), &left, nullptr) == 0 && left) ZelILClearPageImageTempFile(left);
  }
  m_nCurPage = page;
  ZelILSetCurrentPageNo(m_hImg, page);
  EnsureCommonAnnotations();
  cache_ = PageInfoCache{};
  m_bPageInfoStale = 1;
  QWidget* thumbs = frame_.Thumbnails();
  ZelThumbInfo shown{};
  shown.flags = zelthumb::VisibleArea;
  if (thumbs) ZelThumbCtrlGetInfo(thumbs, &shown);
  const RECT visible = ShowPageAt(page, POINT{shown.visibleLeft, shown.visibleTop});
  ShowVisibleArea(page, visible,
                  follow == 1 ? zelthumb::CurrentPage | zelthumb::VisibleArea
                              : zelthumb::VisibleArea | zelthumb::CurrentPageInPlace);
  frame_.RefreshStatus();
  // A page that cannot be read (its file gone or changed under the viewer)
  // is told, with why when the file tells it: the view still holds the page
  // shown before.
  plat::imagekit::clearPageRefusal();
  if (!RefreshPageInfo()) {
    StopAutoPaging();
    char path[1024] = {};
    if (m_nFileFormat == 100 || ZelILGetImgFilePath(m_hImg, path) != 0) path[0] = 0;
    frame_.OpenErrorBox("LoadImgFile", path);
  }
  return 1;
}

RECT FrameDocument::ShowPageAt(uint32_t page, POINT at) {
  QWidget* view = frame_.PageView();
  ZelPageScrollInfo pi{};
  pi.page = int32_t(page);
  pi.visibleLeft = at.x;
  pi.visibleTop = at.y;
  pi.flags = zelpsi::Page | zelpsi::Visible;
  if (view) ZelPageScrollSetInfo(view, &pi);
  return visibleOf(view);
}

void FrameDocument::ShowVisibleArea(uint32_t page, const RECT& visible, uint32_t thumbFlags) {
  ZelThumbInfo ti{};
  ti.currentPage = int32_t(page);
  ti.visibleLeft = visible.left, ti.visibleTop = visible.top;
  ti.visibleRight = visible.right, ti.visibleBottom = visible.bottom;
  ti.flags = thumbFlags;
  if (QWidget* thumbs = frame_.Thumbnails()) ZelThumbCtrlSetInfo(thumbs, &ti);
  ZelPanInfo pn{};
  pn.page = int32_t(page);
  pn.visibleLeft = visible.left, pn.visibleTop = visible.top;
  pn.visibleRight = visible.right, pn.visibleBottom = visible.bottom;
  pn.flags = zelpan::Page | zelpan::Visible;
  if (QWidget* pan = frame_.Client() ? frame_.Client()->PanWnd() : nullptr) ZelPanCtrlSetInfo(pan, &pn);
}

void FrameDocument::NextPage() {
  const uint32_t count = PageCount();
  if (count >= 2 && m_nCurPage < count) GoToPage(m_nCurPage + 1, 1);
}
void FrameDocument::PreviousPage() {
  if (m_nCurPage > 1) GoToPage(m_nCurPage - 1, 1);
}
void FrameDocument::FirstPage() {
  if (m_nCurPage > 1) GoToPage(1, 1);
}
void FrameDocument::LastPage() {
  if (const uint32_t count = PageCount()) GoToPage(count, 1);
}

void FrameDocument::EnsureCommonAnnotations() {
  if (!m_hImg || PageCount() == 0) return;
  ZelAntInfo *header = nullptr, *footer = nullptr;
  if (ZelILGetCmnAntInfo(m_hImg, &header, &footer) == 0 && header && footer) return;
  if (!RefreshPageInfo()) return;
  const RECT page{0, 0, int32_t(cache_.width), int32_t(cache_.height)};
  const uint32_t x = cache_.xDpi ? cache_.xDpi : 400, y = cache_.yDpi ? cache_.yDpi : 400;
  ZelILCreateCmnAntInfo(m_hImg, &header, &footer, &page, 0, 0, int32_t(cache_.height >> 3), x, y, 10000);
}

int FrameDocument::RefreshPageInfo() {
  if (!m_bPageInfoStale) return 1;
  if (!m_hImg || !m_nCurPage) return 0;
  const int32_t full = ZelPageScrollGetHighResolution(frame_.PageView()) ? 1 : 0;
  int32_t type = 0, w = 0, h = 0, x = 0, y = 0;
  uint32_t bytes = 0;
  if (ZelILGetPageImageInfoFromImg(m_hImg, int32_t(m_nCurPage), full, &type, &w, &h, &x, &y, &bytes, nullptr) != 0)
    return 0;
  cache_.width = uint32_t(w), cache_.height = uint32_t(h), cache_.xDpi = uint32_t(x), cache_.yDpi = uint32_t(y);
  cache_.imgType = uint32_t(type), cache_.fileSize = bytes;
  cache_.paperCode = GenCheckPaperSize(x, y, w, h, nullptr, nullptr);
  cache_.paperName = frame_.Texts().GetPaperName(cache_.paperCode);
  m_bPageInfoStale = 0;
  return 1;
}

void FrameDocument::StartAutoPaging() {
  m_bAutoPaging = 1;
  const uint32_t speed = frame_.Settings().Reg.AutoPagerSpeed ? frame_.Settings().Reg.AutoPagerSpeed : 5;
  autoPager_.start(int(speed * 100));
}

void FrameDocument::StopAutoPaging() {
  m_bAutoPaging = 0;
  autoPager_.stop();
}

RECT FrameDocument::AreaInPagePixels(RECT a, uint32_t xDpi, uint32_t yDpi, uint32_t width, uint32_t height) {
  if (xDpi != yDpi && xDpi && yDpi) {
    if (yDpi < xDpi) {
      const int32_t top = rescaled(a.top, yDpi, xDpi);
      a.bottom = top + rescaled(int64_t(a.bottom) - a.top, yDpi, xDpi);
      a.top = top;
    } else {
      const int32_t left = rescaled(a.left, xDpi, yDpi);
      a.right = left + rescaled(int64_t(a.right) - a.left, xDpi, yDpi);
      a.left = left;
    }
  }
  a.left = std::max(a.left, 0);
  a.top = std::max(a.top, 0);
  a.right = std::min(a.right, int32_t(width));
  a.bottom = std::min(a.bottom, int32_t(height));
  return a;
}

int FrameDocument::SaveArea(const RECT& area) {
  if (!m_hImg || !m_nCurPage || emptyRect(area)) return 0;
  const int32_t rect[4] = {area.left, area.top, area.right, area.bottom};
  const std::string title = frame_.FileDialogTitle("SaveAsArea");
  plat::SetLastError(0);
  const int32_t r =
      ZelILSaveAreaPageImageWithCmnDialog(title.c_str(), m_hImg, int32_t(m_nCurPage), rect, nullptr, ProgressCallback);
  if (r != 0 && r != 1311) frame_.SaveErrorBox("SaveAsArea");
  return r == 0 ? 1 : 0;
}

void FrameDocument::Register() {
  frame_.onCommand(32864, [this] {
    StopAutoPaging();
    if (!AskToSave(true)) return;
    ZelImgHandle* image = nullptr;
    const int32_t option = frame_.RunMode() == kRunDefault || frame_.RunMode() == kRunReadOnly ? 16 : 0;
    const std::string title = frame_.FileDialogTitle("Open");
    plat::imagekit::clearPageRefusal();
    std::string chosen;
    const int32_t r =
        ZelILCreateImgHandleWithCmnDialogNamed(title.c_str(), &image, option, plat::ui::handleOf(&frame_), &chosen);
    if (r == 0 && image) {
      SwitchDocument(image, 1);
      frame_.RefreshStatus();
      m_bNeedSaveAs = 0;
    } else if (r != 1311) {
      // The file chosen in the library's dialog is named with why, as one
      // named on the command line is.
      frame_.OpenErrorBox("NonSupportFile", chosen);
    }
  });
  frame_.onCommand(32857, [this] { StopAutoPaging(), NextPage(); });
  frame_.onCommand(32855, [this] { StopAutoPaging(), PreviousPage(); });
  frame_.onCommand(32771, [this] { StopAutoPaging(), FirstPage(); });
  frame_.onCommand(32774, [this] { StopAutoPaging(), LastPage(); });
  frame_.onCommand(32880, [this] { frame_.Settings().Reg.AutoPagerMode = 0, StartAutoPaging(); });
  frame_.onCommand(32910, [this] { frame_.Settings().Reg.AutoPagerMode = 1, StartAutoPaging(); });
  frame_.onCommand(32881, [this] { StopAutoPaging(); });
  frame_.onCommand(kEscapeCommand, [this] { StopAutoPaging(); });
  const auto thumbSize = [this] {
    return std::pair<int32_t, int32_t>{int32_t(frame_.Settings().Reg.ThumbnailWidth),
                                       int32_t(frame_.Settings().Reg.ThumbnailHeight)};
  };
  frame_.onCommand(32773, [this, thumbSize] {
    StopAutoPaging();
    const std::string title = frame_.FileDialogTitle("SaveAsAll");
    const auto [w, h] = thumbSize();
    plat::SetLastError(0);
    const int32_t r = ZelILSaveImgInfoWithCmnDialog(title.c_str(), m_hImg, w, h, ProgressCallback);
    if (r == 0) {
      m_bNeedSaveAs = 0;
      frame_.RefreshStatus();
      ZelPageScrollRedraw(frame_.PageView());
    } else if (r != 1311) {
      frame_.SaveErrorBox("SaveAsAll");
    }
  });
  frame_.onCommand(32865, [this, thumbSize] {
    StopAutoPaging();
    if (m_bNeedSaveAs) return void(frame_.commands().run(32773));
    const auto [w, h] = thumbSize();
    plat::SetLastError(0);
    const int32_t r = ZelILSaveImgInfo(m_hImg, w, h, ProgressCallback);
    if (r == 1311) return;  // the annotations are kept: the user did not want them drawn in
    if (r != 0) return frame_.SaveErrorBox(SaveRefusalKey(r));
    m_bNeedSaveAs = 0;
    ZelPageScrollRedraw(frame_.PageView());
    frame_.RefreshStatus();
  });
  frame_.onCommand(32776, [this] {
    StopAutoPaging();
    const std::string title = frame_.FileDialogTitle("SaveAsPage");
    int32_t r = 0;
    plat::SetLastError(0);
    if (ZelThumbCtrlGetSelectedPageCount(frame_.Thumbnails()) != 0) {
      ZelIdxInfo* list = ZelThumbCtrlGetSelectedPage(frame_.Thumbnails());
      r = ZelILSaveSelectPageWithCmnDialog(title.c_str(), list, ProgressCallback);
      if (list) ZelILDeletePageImgIdx(list);
    } else {
      ZelPageImg* page = nullptr;
      r = ZelILGetPageImg(m_hImg, int32_t(m_nCurPage), &page, nullptr);
      if (r == 0) r = ZelILSavePageImgInfoWithCmnDialog(title.c_str(), page, ProgressCallback);
    }
    if (r == 0) {
      frame_.RefreshStatus();
      ZelPageScrollRedraw(frame_.PageView());
    } else if (r != 1311) {
      frame_.SaveErrorBox("SaveAsPage");
    }
  });
  frame_.onCommand(32780, [this] {
    StopAutoPaging();
    // The area is drawn on the page view in its clip mode; the page view
    // reports it (11072) with the area, which is saved then.
    frame_.RefreshStatus();
  });
  frame_.onMessage(frame_msg::AreaDrawn, [this](uint64_t, int64_t l) {
    const RECT* area = reinterpret_cast<const RECT*>(intptr_t(l));
    if (area && RefreshPageInfo())
      SaveArea(AreaInPagePixels(*area, cache_.xDpi, cache_.yDpi, cache_.width, cache_.height));
    return int64_t(0);
  });
  frame_.onUpdate(
      32865, [this](plat::ui::CommandUi& ui) { ui.enable(m_hImg && m_nCurPage && ZelILIsImgUpdated(m_hImg) == 1); });
  frame_.onUpdate(32773, [this](plat::ui::CommandUi& ui) { ui.enable(m_hImg && m_nCurPage); });
  frame_.onUpdate(32776, [this](plat::ui::CommandUi& ui) { ui.enable(m_hImg && m_nCurPage && PageCount() > 1); });
  frame_.onUpdate(32780,
                  [this](plat::ui::CommandUi& ui) { ui.enable(m_hImg && m_nCurPage && frame_.EditMode() != 1); });
}

}  // namespace zelmain
