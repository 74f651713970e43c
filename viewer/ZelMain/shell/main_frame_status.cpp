// The frame's status panes, the descriptions of menu items and toolbar
// buttons in pane 0, the progress bar over pane 0, the window title, the
// command-state step of every update handler, the graying of pop-ups
// whose items are all disabled, and the small refreshes every command ends
// with.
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
  TipWatcher(QObject* parent, std::function<void(int)> shown, std::function<void()> gone)
      : QObject(parent), shown_(std::move(shown)), gone_(std::move(gone)) {}

 protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    auto* bar = dynamic_cast<plat::ui::ToolBar*>(target);
    if (!bar) return false;
    if (e->type() == QEvent::ToolTip) {
      QAction* a = bar->actionAt(static_cast<QHelpEvent*>(e)->pos());
      shown_(a ? a->data().toInt() : 0);
    } else if (e->type() == QEvent::Leave || e->type() == QEvent::Hide) {
      gone_();
    }
    return false;
  }

 private:
  std::function<void(int)> shown_;
  std::function<void()> gone_;
};

}  // namespace

std::string CMainFrame::Pane0Text() const {
  if (!m_hImg) return {};
  QWidget* view = PageView();
  int32_t kind = kNoAntKind;
  if (view && ZelImgGetAntTypeAtPos(view, &kind) != 0) kind = kNoAntKind;
  if (kind == kNoAntKind || AnnotationTarget() == 0 || BookmarkView() || m_nEditMode == 1) {
    ZelPageScrollInfo i{};
    i.flags = zelpsi::Zoom;
    if (view) ZelPageScrollGetInfo(view, &i);
    if (i.zoom == 0) i.zoomMode = int32_t(settings_.Reg.ZoomMode), i.zoom = int32_t(settings_.Reg.Zoom);
    char title[1024] = {};
    ZelILGetImgTitle(m_hImg, title);
    return status::DocumentText(i.zoomMode, title, m_nCurPage, PageCount(), i.zoom);
  }
  const char* key = status::AntKindKey(kind);
  std::string text;
  if (key) texts_.GetNoticeText(key, &text);
  return text;
}

std::string CMainFrame::Pane1Text() {
  if (!PageShown() || !RefreshPageInfo()) return {};
  const char* type = texts_.GetImageTypeName(int(cache_.imgType));
  return status::PageTypeText(type ? type : "", cache_.xDpi, cache_.yDpi);
}

std::string CMainFrame::Pane2Text() {
  if (!PageShown() || !RefreshPageInfo()) return {};
  int32_t unit = 2;
  CZelPageImageWnd* pw = client_ ? client_->PageImageWnd() : nullptr;
  ZelRulerInfo ri{};
  ri.flags = zelruler::Unit;
  if (pw && pw->HorizontalRuler() && ZelRulerGetInfo(pw->HorizontalRuler(), &ri)) unit = ri.unit;
  const std::string size = status::SizeText(unit, cache_.width, cache_.height, cache_.xDpi, cache_.yDpi);
  return status::PageSizeText(m_bShowPaper != 0, m_bShowFileSize != 0, cache_.paperName, size,
                              status::Kilobytes(cache_.fileSize));
}

void CMainFrame::RefreshStatus() {
  if (plat::ui::StatusBar* bar = statusPanes()) {
    bar->setPaneWidth(0, width() / 3);
    bar->setPaneText(0, Pane0Text());
    bar->setPaneText(1, Pane1Text());
    bar->setPaneText(2, Pane2Text());
  }
  UpdateTitle();
  UpdateTrashBoxState();
}

void CMainFrame::UpdateTitle() {
  status::TitleParts t;
  t.caption = appName_;
  t.readOnly = m_nRunMode == kRunReadOnly;
  t.label = settings_.Cfg.Option.SubCaptionAtReadOnlyMode;
  if (m_hImg) {
    char keyword[1024] = {}, title[1024] = {};
    ZelILGetImgKeywordName(m_hImg, keyword);
    ZelILGetImgTitle(m_hImg, title);
    t.document = true;
    t.keyword = keyword;
    t.title = title;
    t.modified = IsModified();
  }
  setWindowTitle(QString::fromStdString(status::WindowTitle(t)));
}

void CMainFrame::UpdateTrashBoxState() { ZelILSetTrashBoxStat(TrashHasPages() ? 1 : 0); }

void CMainFrame::ShowProgress(uint32_t done, uint32_t total) {
  plat::ui::StatusBar* bar = statusPanes();
  if (!bar) return;
  if (!progress_) progress_ = new CZelProgressPane(bar);
  if (done == 0 && total == 0) {
    progress_->hide();
    return;
  }
  progress_->Show(bar->paneRect(0), QString::fromStdString(bar->paneText(0)), done, total);
}

void CMainFrame::SetCommandState(plat::ui::CommandUi& ui, bool enable, bool menuCheck, bool check) {
  ui.enable(enable);
  if (ui.place() == plat::ui::CommandUi::Place::ToolBar) {
    // A checked or pressed button is unchecked by a false check, any other
    // checked by a true one: the button ends as check says.
    ui.setCheck(check ? 1 : 0);
    const std::string tip = texts_.GetCommandTooltip(uint32_t(ui.id()));
    for (plat::ui::ToolBar* bar : bars_)
      if (bar && !tip.empty() && bar->buttonAction(ui.id()) && !bar->hasOwnTip(ui.id())) bar->setButtonTip(ui.id(), tip);
    return;
  }
  // A menu item's mark follows check when both flags agree; otherwise it
  // stays as it is (a pressed button over an unchecked item).
  if (menuCheck == check) ui.setCheck(check ? 1 : 0);
}

void CMainFrame::RefreshThumbnails(int reload) {
  if (QWidget* thumbs = Thumbnails()) ZelThumbCtrlRefresh(thumbs, reload);
}

void CMainFrame::RefreshPan() {
  if (QWidget* pan = client_ ? client_->PanWnd() : nullptr) ZelPanCtrlRefresh(pan);
}

int CMainFrame::GetChildWindowKind(QWidget* window) const {
  if (!window) return 99;
  CZelLeftWnd* left = client_ ? client_->LeftWnd() : nullptr;
  CZelPageImageWnd* pw = client_ ? client_->PageImageWnd() : nullptr;
  QWidget* parent = window->parentWidget();
  const auto isOrChildOf = [&](QWidget* w) { return w && (window == w || parent == w); };
  if (window == PageView()) return 9;
  if (window == Thumbnails()) return 6;
  if (left && isOrChildOf(left->BookmarkTree())) return 12;
  if (client_ && window == client_->PanWnd()) return 13;
  if (pw && window == pw->HorizontalRuler()) return 7;
  if (pw && window == pw->VerticalRuler()) return 8;
  if (left && isOrChildOf(left->Scale())) return 5;
  return 99;
}

void CMainFrame::ShowDescription(int id) {
  plat::ui::StatusBar* bar = statusPanes();
  if (!bar) return;
  if (id <= kLowestDescribed) {
    describing_ = false;
    bar->setPaneWidth(0, width() / 3);
    bar->setPaneText(0, Pane0Text());
    return;
  }
  describing_ = true;
  bar->setPaneWidth(0, kDescriptionWidth);
  bar->setPaneText(0, texts_.GetCommandDescription(uint32_t(id)));
}

bool CMainFrame::PrepareMenu(QMenu* menu, bool withUpdates) {
  bool anyEnabled = false;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (QMenu* nested = a->menu()) {
      a->setEnabled(PrepareMenu(nested, withUpdates));
      continue;
    }
    const int id = a->data().toInt();
    if (id == 0) continue;
    if (withUpdates) commands().applyTo(a, plat::ui::CommandUi::Place::Menu);
    anyEnabled = anyEnabled || a->isEnabled();
  }
  return anyEnabled;
}

void CMainFrame::SetUpMenuPreparation() {
  // The menus of the bar get the pass with command updates when they
  // open, any other pop-up (nested or context) the pass without.
  QMenu* bar = texts_.GetMenuHandle(0);
  std::vector<QMenu*> topLevel;
  if (bar)
    for (QAction* a : bar->actions())
      if (a->menu()) topLevel.push_back(a->menu());
  std::vector<QMenu*> all;
  std::function<void(QMenu*)> collect = [&](QMenu* m) {
    if (!m || std::find(all.begin(), all.end(), m) != all.end()) return;
    all.push_back(m);
    for (QAction* a : m->actions()) collect(a->menu());
  };
  for (QMenu* m : topLevel) collect(m);
  for (int slot = 1; slot < kMenuSlots; ++slot) collect(texts_.GetMenuHandle(slot));
  for (QMenu* m : all) {
    const bool top = std::find(topLevel.begin(), topLevel.end(), m) != topLevel.end();
    QObject::connect(m, &QMenu::aboutToShow, this, [this, m, top] { PrepareMenu(m, top); });
    QObject::connect(m, &QMenu::aboutToHide, this, [this] { ShowDescription(0); });
  }
}

void CMainFrame::RegisterStatus() {
  const auto pane = [this](int index) {
    return [this, index](plat::ui::CommandUi& ui) {
      // A description or tip in pane 0 stays until it goes.
      if (m_bTipText || describing_) return;
      ui.setText(index == 0 ? Pane0Text() : index == 1 ? Pane1Text() : Pane2Text());
    };
  };
  onUpdate(kPane0, pane(0));
  onUpdate(kPane1, pane(1));
  onUpdate(kPane2, pane(2));
  onMenuSelect([this](int id) {
    // Toolbar buttons report here too while hovered; their tip handles them.
    if (!m_bTipText) ShowDescription(id);
  });
  auto* watcher = new TipWatcher(
      this,
      [this](int id) {
        ShowDescription(id);
        describing_ = false;
        m_bTipText = id > kLowestDescribed && !texts_.GetCommandDescription(uint32_t(id)).empty() ? 1 : 0;
      },
      [this] {
        if (!m_bTipText && !describing_) return;
        m_bTipText = 0;
        ShowDescription(0);
      });
  for (plat::ui::ToolBar* bar : bars_)
    if (bar) bar->installEventFilter(watcher);
  SetUpMenuPreparation();
}

}  // namespace zelmain
