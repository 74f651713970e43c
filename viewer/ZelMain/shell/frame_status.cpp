// The frame's status panes, the descriptions of menu items and toolbar
// buttons in pane 0, the progress bar over pane 0, the window title and
// the trash box's state.
#include <plat/ui/menu.h>
#include <zelcmn/document.h>
#include <zelcmn/print_plugin.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>
#include <zelmain/pan_ctrl.h>
#include <zelmain/ruler.h>
#include <zelmain/thumb_ctrl.h>

#include <QEvent>
#include <QHelpEvent>
#include <QMenu>

#include "cfg_texts.h"
#include "frame_status.h"
#include "frame_wnd.h"
#include "left_wnd.h"
#include "main_frame.h"
#include "page_image_wnd.h"
#include "progress_pane.h"
#include "status_texts.h"

namespace zelmain {

namespace {

// The width pane 0 takes while it shows a description.
constexpr int kDescriptionWidth = 20000;
// Commands up to this number have no description.
constexpr int kLowestDescribed = 100;

// Hears the toolbars' tips showing and going.
class TipWatcher : public QObject {
 public:
  // The parent owns the watcher through QObject, so nothing else has to delete it. Both callbacks
  // are called without a null check and must be set.
  TipWatcher(QObject* parent, std::function<void(int)> shown, std::function<void()> gone)
      : QObject(parent), shown_(std::move(shown)), gone_(std::move(gone)) {}

 protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    auto* bar = dynamic_cast<plat::ui::ToolBar*>(target);
    if (!bar) return false;
    if (e->type() == QEvent::ToolTip) {
      // Where no button lies under the pointer the id is 0, which the handler takes as having no
      // description.
      QAction* a = bar->actionAt(static_cast<QHelpEvent*>(e)->pos());
      shown_(a ? a->data().toInt() : 0);
    } else if (e->type() == QEvent::Leave || e->type() == QEvent::Hide) {
      // A bar that is hidden ends the tip just as the pointer leaving it does.
      gone_();
    }
    // The event is only observed: returning false lets the toolbar go on to show its own tip.
    return false;
  }

 private:
  std::function<void(int)> shown_;
  std::function<void()> gone_;
};

}  // namespace

// Gives one of two texts: the name of the annotation kind under the pointer, or the document's
// title, page and zoom. No document gives an empty text.
std::string FrameStatus::Pane0Text() const {
  if (!frame_.Document()) return {};
  QWidget* view = frame_.PageView();
  int32_t kind = kNoAntKind;
  // A failed call counts as no annotation, whatever it left in kind.
  if (view && ZelImgGetAntTypeAtPos(view, &kind) != 0) kind = kNoAntKind;
  // The annotation's name appears only when all four conditions allow it; one of them failing
  // falls back to the document text.
  if (kind == kNoAntKind || frame_.AnnotationTarget() == 0 || frame_.BookmarkView() || frame_.EditMode() == 1) {
    ZelPageScrollInfo i{};
    i.flags = zelpsi::Zoom;
    if (view) ZelPageScrollGetInfo(view, &i);
    // Zoom 0 means that there is no view or that it gave no zoom, so the zoom kept in the settings
    // is shown instead.
    if (i.zoom == 0) i.zoomMode = int32_t(frame_.Settings().Reg.ZoomMode), i.zoom = int32_t(frame_.Settings().Reg.Zoom);
    char title[1024] = {};
    ZelILGetImgTitle(frame_.Document(), title);
    return status::DocumentText(i.zoomMode, title, frame_.CurrentPage(), frame_.PageCount(), i.zoom);
  }
  const char* key = status::AntKindKey(kind);
  std::string text;
  // A kind without a key leaves the text empty.
  if (key) frame_.Texts().GetNoticeText(key, &text);
  return text;
}

std::string FrameStatus::Pane1Text() {
  // RefreshPageInfo comes before the reads of PageInfo below; when it fails the pane is blank, not
  // filled from an earlier page.
  if (!frame_.PageShown() || !frame_.RefreshPageInfo()) return {};
  const char* type = frame_.Texts().GetImageTypeName(int(frame_.PageInfo().imgType));
  return status::PageTypeText(type ? type : "", frame_.PageInfo().xDpi, frame_.PageInfo().yDpi);
}

std::string FrameStatus::Pane2Text() {
  if (!frame_.PageShown() || !frame_.RefreshPageInfo()) return {};
  // Unit 2 stands when there is no page window or horizontal ruler, or when the ruler does not
  // answer; otherwise the size follows the ruler's unit.
  int32_t unit = 2;
  CZelPageImageWnd* pw = frame_.Client() ? frame_.Client()->PageImageWnd() : nullptr;
  ZelRulerInfo ri{};
  ri.flags = zelruler::Unit;
  if (pw && pw->HorizontalRuler() && ZelRulerGetInfo(pw->HorizontalRuler(), &ri)) unit = ri.unit;
  const std::string size = status::SizeText(unit, frame_.PageInfo().width, frame_.PageInfo().height, frame_.PageInfo().xDpi, frame_.PageInfo().yDpi);
  return status::PageSizeText(m_bShowPaper != 0, m_bShowFileSize != 0, frame_.PageInfo().paperName, size,
                              status::Kilobytes(frame_.PageInfo().fileSize));
}

void FrameStatus::RefreshStatus() {
  if (plat::ui::StatusBar* bar = frame_.statusPanes()) {
    // The width is set along with the text because ShowDescription may have widened the pane: a
    // frame 1200 wide gives 400.
    bar->setPaneWidth(0, frame_.width() / 3);
    bar->setPaneText(0, Pane0Text());
    bar->setPaneText(1, Pane1Text());
    bar->setPaneText(2, Pane2Text());
  }
  // The title and the trash box are brought up to date even when the frame has no status bar.
  UpdateTitle();
  UpdateTrashBoxState();
}

void FrameStatus::UpdateTitle() {
  status::TitleParts t;
  t.caption = frame_.AppName();
  t.readOnly = frame_.RunMode() == kRunReadOnly;
  t.label = frame_.Settings().Cfg.Option.SubCaptionAtReadOnlyMode;
  // Without a document the keyword, title and modified mark keep the defaults of TitleParts.
  if (frame_.Document()) {
    char keyword[1024] = {}, title[1024] = {};
    ZelILGetImgKeywordName(frame_.Document(), keyword);
    ZelILGetImgTitle(frame_.Document(), title);
    t.document = true;
    t.keyword = keyword;
    t.title = title;
    t.modified = frame_.IsModified();
  }
  frame_.setWindowTitle(QString::fromStdString(status::WindowTitle(t)));
}

void FrameStatus::UpdateTrashBoxState() { ZelILSetTrashBoxStat(frame_.TrashHasPages() ? 1 : 0); }

void FrameStatus::ShowProgress(uint32_t done, uint32_t total) {
  plat::ui::StatusBar* bar = frame_.statusPanes();
  if (!bar) return;
  // The pane is made at the first progress call and used again by later ones; until then
  // ProgressPane() gives null.
  if (!progress_) progress_ = new CZelProgressPane(bar);
  // Zero of zero is the signal to hide the bar; zero of five still shows it, empty.
  if (done == 0 && total == 0) {
    progress_->hide();
    return;
  }
  progress_->Show(bar->paneRect(0), QString::fromStdString(bar->paneText(0)), done, total);
}

void FrameStatus::ShowDescription(int id) {
  plat::ui::StatusBar* bar = frame_.statusPanes();
  if (!bar) return;
  // Ids up to 100 give the pane its normal width and text back, which is how the watcher's 0 ends
  // a tip; 101 is the first id looked up.
  if (id <= kLowestDescribed) {
    describing_ = false;
    bar->setPaneWidth(0, frame_.width() / 3);
    bar->setPaneText(0, Pane0Text());
    return;
  }
  // While this is set the update handlers leave all three panes alone, so the description is not
  // overwritten.
  describing_ = true;
  bar->setPaneWidth(0, kDescriptionWidth);
  bar->setPaneText(0, frame_.Texts().GetCommandDescription(uint32_t(id)));
}

// Meant to be called once, after the toolbars exist: another call would add a second watcher, and
// a bar missing now gets none. The handlers keep this pointer, so the object must live as long as
// they can be called.
void FrameStatus::Register() {
  const auto pane = [this](int index) {
    return [this, index](plat::ui::CommandUi& ui) {
      // A description or tip in pane 0 stays until it goes.
      if (m_bTipText || describing_) return;
      ui.setText(index == 0 ? Pane0Text() : index == 1 ? Pane1Text() : Pane2Text());
    };
  };
  frame_.onUpdate(kPane0, pane(0));
  frame_.onUpdate(kPane1, pane(1));
  frame_.onUpdate(kPane2, pane(2));
  frame_.onMenuSelect([this](int id) {
    // Toolbar buttons report here too while hovered; their tip handles them.
    if (!m_bTipText) ShowDescription(id);
  });
  auto* watcher = new TipWatcher(
      &frame_,
      [this](int id) {
        ShowDescription(id);
        // A tip is tracked by m_bTipText instead of describing_, so the flag ShowDescription has
        // just set is cleared. An id with an empty description leaves both flags off.
        describing_ = false;
        m_bTipText = id > kLowestDescribed && !frame_.Texts().GetCommandDescription(uint32_t(id)).empty() ? 1 : 0;
      },
      [this] {
        // Leave and Hide also come when no tip was showing; pane 0 is then left as it is.
        if (!m_bTipText && !describing_) return;
        m_bTipText = 0;
        ShowDescription(0);
      });
  for (const BarIndex b : {kMainBar, kPageBar, kAntBar, kImgBar})
    if (plat::ui::ToolBar* bar = frame_.Bar(b)) bar->installEventFilter(watcher);
  frame_.Bars().SetUpMenuPreparation();
}

void FrameStatus::SetPaneWidths() {
  plat::ui::StatusBar* bar = frame_.statusPanes();
  if (!bar) return;
  // Whole-number division: a frame 1000 wide gives panes of 333.
  const int third = frame_.width() / 3;
  for (int i = 0; i < bar->paneCount(); ++i) bar->setPaneWidth(i, third);
}

}  // namespace zelmain
