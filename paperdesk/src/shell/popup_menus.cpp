// The pop-up menus of the folder tree, the document area and the plug-in
// bar, built on the spot for the selection and the settings and tracked
// by the frame, so that the commands' update handlers set every item's
// state and the chosen command arrives as any other.
#include <paperdesk/app.h>
#include <plat/ui/cursors.h>

#include <QCursor>

#include "command_rules.h"
#include "frame_menus.h"
#include "main_frame.h"
#include "plugin_menu.h"

namespace paperdesk {

namespace {

namespace ui = plat::ui;

// A default-made item stands for a separator.
ui::MenuItem sep() { return {}; }

}  // namespace

// Panes are 0 for the folder tree, 1 for the document area and 2 for the plug-in bar; another
// number gives an empty list, which TrackPopupMenu takes as nothing to show. The state is read
// once, so that all choices within one menu agree.
std::vector<ui::MenuItem> FrameMenus::PopupMenuItems(int pane) {
  const CommandState s = ReadCommandState(frame_);
  const auto t = [this](const std::string& key) { return frame_.text("Popup Menu/" + key); };
  const auto item = [&](int id, const std::string& key) { return ui::MenuItem{id, t(key)}; };
  // A sub-menu has id 0, since it is no command itself; `enabled` applies to the sub-menu as a
  // whole.
  const auto sub = [&](const std::string& key, std::vector<ui::MenuItem> items, bool enabled = true) {
    ui::MenuItem m{0, t(key)};
    m.items = std::move(items);
    m.enabled = enabled;
    return m;
  };
  std::vector<ui::MenuItem> m;
  if (pane == 0) {
    // Optional groups bring their separator behind them, and Find is always added after them, so a
    // group left out leaves neither a doubled line nor one at the end.
    if (s.DF < kListCapacity) m.insert(m.end(), {item(cmd::NewFolder, "NewFolder"), sep()});
    if (s.X2()) m.insert(m.end(), {item(cmd::ShareFolder, "ShareFolder"), item(cmd::ReleaseShareFolder, "ReleaseShareFolder"), sep()});
    if (s.U && s.DF + s.SF > 0) m.push_back(item(cmd::RenameFolder, "Rename"));
    if (s.U && (s.K == 1 ? s.SF > 0 : s.DF > 0)) m.insert(m.end(), {item(cmd::DeleteFolder, "Delete"), sep()});
    if (s.V2() && (s.DF > 0 || (s.X2() && s.SF > 0)))
      m.insert(m.end(), {sub("ArrangeFolder", {item(cmd::ArrangeFolderByName, "ArrangeFolderByName"),
                                               item(cmd::ArrangeFolderByDate, "ArrangeFolderByDate")}),
                         sep()});
    m.push_back(item(cmd::Find, "Find"));
    // Being last, Property brings its separator in front instead.
    if (s.V2() && s.U) m.insert(m.end(), {sep(), item(cmd::PropertyFolder, "Property")});
    return m;
  }
  if (pane == 2) return {item(cmd::SendingPlaceSetup, "SendingPlaceSetup")};
  if (pane != 1) return {};

  const bool one = s.N == 1, list = s.viewMode == 1;
  const auto group = [&](bool withReverse, bool enabled) {
    std::vector<ui::MenuItem> g = {item(cmd::Group, "GroupEveryDocument"), item(cmd::GroupTrumping, "GroupTrumping")};
    if (withReverse) g.push_back(item(cmd::GroupReverseTrumping, "GroupPageReverseTrumping"));
    return sub("Group", std::move(g), enabled);
  };
  // Without V2() both arguments go unused: the plain Group item is always added as it is, and its
  // state is left to the command's update handler.
  const auto groupItem = [&](bool withReverse, bool enabled) {
    return s.V2() ? group(withReverse, enabled) : item(cmd::Group, "Group");
  };
  // The current-page command must have the id right after the all-pages one. paged("Duplicate",
  // cmd::Duplicate) offers cmd::Duplicate and cmd::Duplicate + 1, with the texts
  // "DuplicateAllPage" and "DuplicateCurrentPage".
  const auto paged = [&](const std::string& key, int all) {
    return sub(key, {item(all, key + "AllPage"), item(all + 1, key + "CurrentPage")});
  };
  const auto rotateAll = [&] {
    return sub("Rotate", {item(cmd::Rotate90, "90Rotate"), item(cmd::Rotate180, "180Rotate"), item(cmd::Rotate270, "270Rotate")});
  };
  // With N at 0 this whole block is left out, and the menu holds just the arranging commands, Line
  // Up and Find.
  if (s.N >= 1) {
    m.insert(m.end(), {item(cmd::DocumentOpen, "DocumentOpen"), item(cmd::Print, "Print")});
    if (one) m.push_back(item(cmd::SaveAs, "SaveAs"));
    m.push_back(sep());
    // Asked anew for each menu, so Send follows the applications of the moment; it is dropped when
    // none has both a name and an icon.
    std::vector<ui::MenuItem> send = frame_.Plugins().PluginMenuItems();
    if (!send.empty()) m.insert(m.end(), {sub("Send", std::move(send)), sep()});
    m.push_back(item(cmd::DeleteDocument, "Delete"));
    if (one) m.push_back(item(cmd::RenameDocument, "Rename"));
    m.push_back(sep());
    // The list view offers no Rotate, and its Duplicate and UnGroup are plain commands without the
    // choice between all pages and the current one.
    if (list) {
      m.insert(m.end(), {item(cmd::Duplicate, "Duplicate"), sep()});
      // Reverse trumping is offered for N equal to 2 only. In the next branch N is 1: P at 3 shows
      // Group disabled beside UnGroup, while P at 1 shows neither.
      if (s.N >= 2) m.insert(m.end(), {groupItem(s.N == 2, true), item(cmd::UnGroup, "UnGroup"), sep()});
      else if (s.P > 1) m.insert(m.end(), {groupItem(false, false), item(cmd::UnGroup, "UnGroup"), sep()});
    } else if (one && s.P > 1) {
      // Here each page command opens a choice between all pages and the current one, which makes
      // Rotate two levels deep.
      m.insert(m.end(), {paged("Duplicate", cmd::Duplicate),
                         sub("Rotate", {paged("90Rotate", cmd::Rotate90), paged("180Rotate", cmd::Rotate180),
                                        paged("270Rotate", cmd::Rotate270)}),
                         sep(), groupItem(false, false), paged("UnGroup", cmd::UnGroup), sep()});
    } else if (one) {
      m.insert(m.end(), {item(cmd::Duplicate, "Duplicate"), rotateAll(), sep()});
    } else {
      m.insert(m.end(), {item(cmd::Duplicate, "Duplicate"), rotateAll(), sep(), groupItem(s.N == 2, true),
                         item(cmd::UnGroup, "UnGroup"), sep()});
    }
    // Holds for the list view as well as the others, as it stands outside the branches above.
    if (one && s.P > 1) m.insert(m.end(), {item(cmd::PageRearrangement, "PageRearrangement"), sep()});
  }
  m.insert(m.end(), {sub("ArrangeDocument", {item(cmd::ArrangeDocumentByName, "ArrangeDocumentByName"),
                                             item(cmd::ArrangeDocumentByType, "ArrangeDocumentByType"),
                                             item(cmd::ArrangeDocumentBySize, "ArrangeDocumentBySize"),
                                             item(cmd::ArrangeDocumentByDate, "ArrangeDocumentByDate")}),
                     item(cmd::LineUp, "LineUpDocument"), sep(), item(cmd::Find, "Find")});
  if (one) {
    // The number of attached files counts only when attachedKnown says that it has been found out.
    const bool attached = s.attachedKnown && s.attachedFiles > 0, noPages = s.pagesOfD == 0;
    // The separator is added only when at least one of the two items will follow it.
    if (s.X1() && s.S == 2 && (attached || noPages)) {
      m.push_back(sep());
      if (attached) m.push_back(item(cmd::AttachedFile, "AttachedFile"));
      if (noPages) m.push_back(item(cmd::CreateImage, "CreateImage"));
    }
    m.insert(m.end(), {sep(), item(cmd::PropertyDocument, "Property")});
  }
  return m;
}

// The menu opens at the cursor while that is over the frame, else at the top left corner of the
// pane's rectangle.
QPoint FrameMenus::PopupPosition(int pane) {
  const QPoint cursor = QCursor::pos();
  const QRect frame = frame_.frameGeometry();
  // As right() and bottom() are the last pixels inside, the + 1 takes in one pixel beyond the
  // edge: for a frame at x 100 that is 400 wide, right() is 499 and a cursor at 500 still counts.
  if (cursor.x() >= frame.left() && cursor.x() <= frame.right() + 1 && cursor.y() >= frame.top() &&
      cursor.y() <= frame.bottom() + 1)
    return cursor;
  QRect r;
  if (pane == 0) frame_.GetFolderViewRect(&r);
  else if (pane == 1) frame_.GetDocumentViewRect(&r);
  else frame_.GetPluginBarRect(&r);
  return r.topLeft();
}

int FrameMenus::TrackPopupMenu(int pane) {
  // Must come before popupRequests_ is indexed with the pane.
  if (pane < 0 || pane > 2) return 0;
  const std::vector<ui::MenuItem> items = PopupMenuItems(pane);
  if (items.empty()) return 0;
  // The count and the position are set before the menu is tracked, so that code run during the
  // call finds them up to date. The result 1 says that a menu was put up, not that a command was
  // chosen.
  ++popupRequests_[pane];
  lastPopupAt_ = PopupPosition(pane);
  frame_.trackPopupMenu(items, lastPopupAt_);
  return 1;
}

}  // namespace paperdesk
