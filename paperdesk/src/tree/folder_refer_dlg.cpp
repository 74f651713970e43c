// The folder picker: its layout from the GUI font's character cell
// around the tree's designed size, the folder pictures of the main tree,
// and the tree filled in pre-order from the facade's sub-folder queries.
#include "folder_refer_dlg.h"

#include <paperdesk/app.h>
#include <paperdesk/panes.h>
#include <plat/ui/metrics.h>

#include <QTreeWidget>

#include <algorithm>

#include "folder_widget.h"
#include "record_files.h"
#include "window_layout.h"

namespace paperdesk {

namespace {

// Each tree item carries its folder number under this role; selectionChanged and OnOK read it back
// from there.
constexpr int kFolderRole = Qt::UserRole;
// The tree control's place in the template, in pixels.
constexpr QSize kDesignedTree(260, 220);

}  // namespace

CFolderReferDlg::CFolderReferDlg(QWidget* parent) : Dialog(parent) {}

// Refused with 0 once OnInitDialog has begun, because the number is matched against items only
// while the tree is being filled.
int CFolderReferDlg::SetSelectFolderNo(FolderNo folder) {
  if (created_) return 0;
  selected_ = folder;
  return 1;
}

// The two roots count as usable without a query. Any other folder needs a successful query and the
// usable flag; being read-only does not rule it out here.
bool CFolderReferDlg::usable(FolderNo folder) {
  if (folder == kDesktopRoot || folder == kSharedRoot) return true;
  uint8_t kind = 0;
  int readOnly = 0, isUsable = 0;
  return tree::app().GetFolderKind(folder, &kind, &readOnly, &isUsable) && isUsable;
}

QTreeWidgetItem* CFolderReferDlg::addFolder(QTreeWidgetItem* parent, FolderNo folder, int normal, int selected) {
  std::string name;
  tree::app().GetFolderName(folder, &name, 0);
  auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(name)});
  item->setData(0, kFolderRole, uint32_t(folder));
  item->setIcon(0, tree::folderIcon(normal, selected));
  // Either the parent item or the tree takes ownership of the new item.
  if (parent) parent->addChild(item);
  else tree_->addTopLevelItem(item);
  if (folder == selected_) toSelect_ = item;
  return item;
}

// Adds the sub-tree of `folder` under `item` and returns how many entries it spans. The facade's
// index runs over the whole sub-tree in pre-order, not just the direct children, so the caller has
// to step over what the recursion has already added.
uint32_t CFolderReferDlg::fill(FolderNo folder, QTreeWidgetItem* item) {
  CPaperdeskApp& a = tree::app();
  const uint32_t n = a.GetNumberOfSubFolders(folder);
  for (uint32_t i = 0; i < n;) {
    const FolderNo g = a.GetSubFolderNo(folder, i);
    if (g == 0) {
      ++i;  // a folder whose record did not open
      continue;
    }
    uint8_t kind = 0;
    uint32_t level = 0;
    a.GetFolderKind(g, &kind);
    a.GetFolderLevel(g, &level);
    const bool top = kind == 1 && level == 1;
    using namespace tree;
    const int normal = top ? ImageSharedFolder : ImageFolder;
    const int open = top ? ImageOpenSharedFolder : ImageOpenFolder;
    const int crossed = top ? ImageSharedFolderCrossed : ImageFolderCrossed;
    // An unusable folder is still listed, with the crossed picture in both states, so that the
    // folders below it keep their place in the tree.
    QTreeWidgetItem* child = usable(g) ? addFolder(item, g, normal, open) : addFolder(item, g, crossed, crossed);
    const uint32_t below = fill(g, child);
    // Expansion is kept by the tree widget, so the item must already be in it; addFolder has seen
    // to that.
    child->setExpanded(true);
    // With A holding B and C, followed by its sibling D, n is 4: at i = 0 the call for A returns
    // 2, so i moves to 3, which is D.
    i += below + 1;
  }
  return n;
}

bool CFolderReferDlg::OnInitDialog() {
  using plat::ui::Ctl;
  namespace m = plat::ui::metrics;
  // Set before the tree is filled, so the folder to select can no longer change under it.
  created_ = true;
  setWindowTitle(QString::fromStdString(caption_));
  const TextMeasure gui(guiFont());
  const CharCell c = gui.cell();
  const int cw = c.width, ch = c.height;
  const int Tw = kDesignedTree.width(), Th = kDesignedTree.height();
  const int P = std::max(0, gui.width(prompt_));
  const int B = std::max(gui.width(okText_), gui.width(cancelText_)) + 3 * cw;
  const int C = std::max({P, 2 * cw + 2 * B, Tw});
  const QSize window(C + 4 * cw, m::systemMetric(m::SM_CYMINTRACK) + Th + 3 * ch + ch / 2);
  // The size above is for the whole window; the items are placed within what the frame leaves.
  const QSize client = window - captionedFrame();
  const QFont font = qtFont(guiFont());
  const auto add = [&](const plat::ui::DialogItem& item, const QRect& r) { return addItemAt(*this, item, r, font); };
  const QRect prompt(2 * cw, ch / 2, P, ch);
  add({Ctl::LText, IdPrompt, prompt_.c_str(), {}, plat::ui::ss::NoWrap}, prompt);
  const int W = std::max({P, 4 * cw + 2 * B, Tw});
  tree_ = new QTreeWidget;
  tree_->setHeaderHidden(true);
  tree_->setIconSize(QSize(18, 18));
  addPlacedItem(IdTree, tree_, QRect((client.width() - W) / 2, prompt.bottom() + 1 + ch / 4, W, Th));
  tree_->setFont(font);
  // QRect::bottom() is the last row inside the rectangle, hence the + 1. With ch = 16 the prompt
  // covers rows 8 to 23, the tree starts at 28 and the buttons at 28 + 220 + 4 = 252.
  const int buttonsTop = prompt.bottom() + 1 + ch / 4 + Th + ch / 4;
  const int treeRight = (client.width() - W) / 2 + W;
  // Leaves room for two buttons and a gap of 2 * cw, so Cancel starts at treeRight - B and ends
  // flush with the tree's right edge.
  const QRect ok(treeRight - 2 * cw - 2 * B, buttonsTop, B, ch + 3);
  add({Ctl::PushButton, IdOk, okText_.c_str(), {}, plat::ui::ws::TabStop}, ok);
  add({Ctl::PushButton, IdCancel, cancelText_.c_str(), {}, plat::ui::ws::TabStop},
      QRect(ok.right() + 1 + 2 * cw, buttonsTop, B, ch + 3));
  onClicked(IdOk, [this] { OnOK(); });
  onClicked(IdCancel, [this] { OnCancel(); });
  setFixedSize(client);

  QTreeWidgetItem* desktop = addFolder(nullptr, kDesktopRoot, tree::ImageComputer, tree::ImageComputer);
  fill(kDesktopRoot, desktop);
  desktop->setExpanded(true);
  // The shared tree appears only when this bit is set. Without it a shared folder given as the
  // selection matches no item, and the view scrolls to the desktop root instead.
  if (tree::app().settings().expandFunction & 2) {
    QTreeWidgetItem* shared = addFolder(nullptr, kSharedRoot, tree::ImageLinkedComputers, tree::ImageLinkedComputers);
    fill(kSharedRoot, shared);
    shared->setExpanded(true);
  }
  // Connected after filling, so that adding items does not run the handler. The direct call below
  // then sets the OK button's first state, even when nothing is selected.
  QObject::connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { selectionChanged(); });
  if (toSelect_) tree_->setCurrentItem(toSelect_);
  selectionChanged();
  tree_->scrollToItem(toSelect_ ? toSelect_ : desktop);
  tree_->setFocus();
  return false;
}

void CFolderReferDlg::selectionChanged() {
  QTreeWidgetItem* item = tree_->currentItem();
  // OK is enabled only for a usable current item; with no current item the folder is not queried
  // at all.
  EnableDlgItem(IdOk, item && usable(item->data(0, kFolderRole).toUInt()));
}

void CFolderReferDlg::OnOK() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return;
  const FolderNo folder = item->data(0, kFolderRole).toUInt();
  // Usability is asked again instead of relying on the button's state, since it may have changed
  // after the selection. On refusal the window stays open and selected_ keeps its earlier value.
  if (!usable(folder)) return;
  selected_ = folder;
  EndDialog(plat::ui::IDOK);
}

}  // namespace paperdesk
