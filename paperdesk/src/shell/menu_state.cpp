// CMainFrame::UpdateMenuStatus: the menu bar rebuilt by position from the
// base menu for the settings and the selection: every text with its
// shortcut, the items the settings switch off removed, the plug-in
// applications in the Send sub-menu, and All Page / Current Page sub-menus
// while one multi-page document is selected.
#include <paperdesk/app.h>
#include <plat/ui/menu.h>

#include <QMenu>
#include <QMenuBar>

#include "main_frame.h"

namespace paperdesk {

namespace {

namespace ui = plat::ui;
using ui::By;

ui::MenuItem menuCommand(int id, std::string text) { return {id, std::move(text)}; }
ui::MenuItem popupOf(std::string text, std::vector<ui::MenuItem> items, bool enabled = true) {
  ui::MenuItem m{0, std::move(text)};
  m.items = std::move(items);
  m.enabled = enabled;
  return m;
}

}  // namespace

std::string CMainFrame::withCtrl(const std::string& key, const std::string& accelKey) const {
  return text(key) + "\t" + text("Accelerator Key/CtrlButton") + "+" + text("Accelerator Key/" + accelKey);
}

void CMainFrame::rebuildSendMenu(QMenu* send) {
  // The plug-in items first (those with a name and an icon), a separator
  // after them, then Sending Place Setup.
  const std::vector<ui::MenuItem> items = PluginMenuItems();
  const int n = int(items.size()), m = pluginItems_;
  for (int i = 0; i < n; ++i) {
    if (i < m) ui::modifyMenuItem(send, i, By::Position, items[size_t(i)]);
    else ui::insertMenuItem(send, i, items[size_t(i)]);
  }
  for (int i = m - 1; i >= n; --i) ui::removeMenuItem(send, n, By::Position);
  if (n > 0) {
    if (pluginSeparator_) ui::modifyMenuItem(send, n, By::Position, ui::MenuItem{});
    else ui::insertMenuItem(send, n, ui::MenuItem{});
    pluginSeparator_ = true;
  } else if (pluginSeparator_) {
    ui::removeMenuItem(send, 0, By::Position);
    pluginSeparator_ = false;
  }
  pluginItems_ = n;
  ui::setMenuItemText(send, n > 0 ? n + 1 : 0, By::Position, text("File Menu/SendingPlaceSetup"));
}

int CMainFrame::UpdateMenuStatus() {
  if (!menuBar() || ui::menuBarCount(menuBar()) < 5) return 0;
  CPaperdeskApp& app = CPaperdeskApp::current();
  const uint32_t x = app.settings().expandFunction;
  const bool x1 = x & 1, x2 = x & 2, v2 = app.settings().majorVer >= 2;
  const SelectionInformation& s = app.selection();
  const uint32_t n = s.selectedDocuments, p = s.selectedPages;
  const bool db = s.dustBoxStatus != 0;
  const auto set = [](QMenu* m, int pos, const std::string& t) { ui::setMenuItemText(m, pos, By::Position, t); };
  QMenuBar* bar = menuBar();

  // File
  QMenu* file = ui::menuBarMenu(bar, 0);
  set(file, 0, withCtrl("File Menu/NewFolder", "NewFolder"));
  int pos = 2;
  if (x2) {
    set(file, 2, withCtrl("File Menu/ShareFolder", "ShareFolder"));
    set(file, 3, text("File Menu/ReleaseShareFolder"));
    pos = 5;
  } else if (ui::menuItemCommand(file, 2) == cmd::ShareFolder) {
    for (int i : {4, 3, 2}) ui::removeMenuItem(file, i, By::Position);
  }
  set(file, pos, withCtrl("File Menu/Open", "Open"));
  set(file, pos + 1, withCtrl("File Menu/SaveAs", "SaveAs"));
  set(file, pos + 2, text("File Menu/Rename"));
  set(file, pos + 3, text("File Menu/Property"));
  int q = pos + 5;
  if (v2) {
    set(file, pos + 4, text("File Menu/Backup"));
    q = pos + 6;
  } else if (ui::menuItemCommand(file, pos + 4) == cmd::Backup) {
    ui::removeMenuItem(file, pos + 4, By::Position);
  }
  set(file, q, text("File Menu/Acquire"));
  set(file, q + 1, text("File Menu/SelectSource"));
  set(file, q + 3, withCtrl("File Menu/Print", "Print"));
  set(file, q + 4, text("File Menu/PrintSetup"));
  if (QMenu* send = ui::subMenuAt(file, q + 6)) rebuildSendMenu(send);
  set(file, q + 6, text("File Menu/Send"));
  if (QMenu* dust = ui::subMenuAt(file, q + 8)) {
    set(dust, 0, text("File Menu/OpenDustBox"));
    set(dust, 1, text("File Menu/EmptyDustBox"));
  }
  set(file, q + 8, text("File Menu/DustBox"));
  ui::enableMenuItem(file, q + 8, By::Position, db);
  set(file, q + 10, text("File Menu/Exit"));
  bar->actions().at(0)->setText(QString::fromStdString(text("Main Menu/File")));

  // Edit
  QMenu* edit = ui::menuBarMenu(bar, 1);
  set(edit, 0, withCtrl("Edit Menu/Undo", "Undo"));
  set(edit, 2, withCtrl("Edit Menu/Cut", "Cut"));
  set(edit, 3, withCtrl("Edit Menu/Copy", "Copy"));
  set(edit, 4, withCtrl("Edit Menu/Paste", "Paste"));
  set(edit, 5, text("Edit Menu/Delete") + "\t" + text("Accelerator Key/DelButton"));
  set(edit, 7, withCtrl("Edit Menu/AllSelect", "AllSelect"));
  set(edit, 8, withCtrl("Edit Menu/Find", "Find"));
  bar->actions().at(1)->setText(QString::fromStdString(text("Main Menu/Edit")));

  // View
  QMenu* view = ui::menuBarMenu(bar, 2);
  set(view, 0, text("View Menu/ToolBar"));
  ui::checkMenuItem(view, 0, By::Position, app.windowSettings().toolBar);
  set(view, 1, text("View Menu/StatusBar"));
  ui::checkMenuItem(view, 1, By::Position, app.windowSettings().statusBar);
  set(view, 2, text(app.windowSettings().viewMode == 1 ? "View Menu/ThumbnailForm" : "View Menu/ListForm"));
  const auto arrangeDocument = [&](int at) {
    if (QMenu* m = ui::subMenuAt(view, at)) {
      set(m, 0, text("View Menu/ArrangeDocumentByName"));
      set(m, 1, text("View Menu/ArrangeDocumentByType"));
      set(m, 2, text("View Menu/ArrangeDocumentBySize"));
      set(m, 3, text("View Menu/ArrangeDocumentByDate"));
    }
    set(view, at, text("View Menu/ArrangeDocument"));
  };
  if (v2) {
    if (QMenu* m = ui::subMenuAt(view, 4)) {
      set(m, 0, text("View Menu/ArrangeFolderByName"));
      set(m, 1, text("View Menu/ArrangeFolderByDate"));
    }
    set(view, 4, text("View Menu/ArrangeFolder"));
    arrangeDocument(5);
    set(view, 6, withCtrl("View Menu/LineUpDocument", "LineUp"));
    set(view, 8, text("View Menu/Refresh"));
  } else {
    QMenu* first = ui::subMenuAt(view, 4);
    if (first && ui::menuItemCommand(first, 0) == cmd::ArrangeFolderByName) ui::removeMenuItem(view, 4, By::Position);
    arrangeDocument(4);
    set(view, 5, withCtrl("View Menu/LineUpDocument", "LineUp"));
    while (ui::menuItemCount(view) > 6) ui::removeMenuItem(view, 6, By::Position);
  }
  bar->actions().at(2)->setText(QString::fromStdString(text("Main Menu/View")));

  // Document
  QMenu* doc = ui::menuBarMenu(bar, 3);
  const std::string d = "Document Menu/";
  set(doc, 0, withCtrl(d + "DocumentOpen", "DocumentOpen"));
  const auto pair = [&](const std::string& key, int all, const std::string& accel, const std::string& title) {
    return popupOf(title, {menuCommand(all, accel.empty() ? text(d + key + "AllPage") : withCtrl(d + key + "AllPage", accel)),
                           menuCommand(all + 1, text(d + key + "CurrentPage"))});
  };
  const auto group = [&](bool enabled) {
    return popupOf(text(d + "Group"),
                   {menuCommand(cmd::Group, withCtrl(d + "GroupEveryDocument", "Group")),
                    menuCommand(cmd::GroupTrumping, text(d + "GroupTrumping")),
                    menuCommand(cmd::GroupReverseTrumping, text(d + "GroupPageReverseTrumping"))},
                   enabled);
  };
  QMenu* rotate = ui::subMenuAt(doc, 3);
  if (s.kind == 2 && n == 1 && p > 1) {
    ui::modifyMenuItem(doc, 2, By::Position, pair("Duplicate", cmd::Duplicate, "Duplicate", text(d + "Duplicate")));
    if (rotate) {
      ui::modifyMenuItem(rotate, 0, By::Position, pair("90Rotate", cmd::Rotate90, "90Rotate", text(d + "90Rotate")));
      ui::modifyMenuItem(rotate, 1, By::Position, pair("180Rotate", cmd::Rotate180, "", text(d + "180Rotate")));
      ui::modifyMenuItem(rotate, 2, By::Position, pair("270Rotate", cmd::Rotate270, "", text(d + "270Rotate")));
    }
    set(doc, 3, text(d + "Rotate"));
    ui::enableMenuItem(doc, 3, By::Position, true);
    if (v2) ui::modifyMenuItem(doc, 5, By::Position, group(false));
    else ui::modifyMenuItem(doc, 5, By::Position, menuCommand(cmd::Group, withCtrl(d + "Group", "Group")));
    ui::modifyMenuItem(doc, 6, By::Position, pair("UnGroup", cmd::UnGroup, "UnGroup", text(d + "UnGroup")));
  } else {
    ui::modifyMenuItem(doc, 2, By::Position, menuCommand(cmd::Duplicate, withCtrl(d + "Duplicate", "Duplicate")));
    if (rotate) {
      ui::modifyMenuItem(rotate, 0, By::Position, menuCommand(cmd::Rotate90, withCtrl(d + "90Rotate", "90Rotate")));
      ui::modifyMenuItem(rotate, 1, By::Position, menuCommand(cmd::Rotate180, text(d + "180Rotate")));
      ui::modifyMenuItem(rotate, 2, By::Position, menuCommand(cmd::Rotate270, text(d + "270Rotate")));
    }
    set(doc, 3, text(d + "Rotate"));
    ui::enableMenuItem(doc, 3, By::Position, n != 0);
    if (v2) ui::modifyMenuItem(doc, 5, By::Position, group(n != 0));
    else ui::modifyMenuItem(doc, 5, By::Position, menuCommand(cmd::Group, withCtrl(d + "Group", "Group")));
    ui::modifyMenuItem(doc, 6, By::Position, menuCommand(cmd::UnGroup, withCtrl(d + "UnGroup", "UnGroup")));
  }
  if (QMenu* correct = ui::subMenuAt(doc, 8)) {
    struct Op {
      const char* key;
      int all;
      bool (*applies)(uint32_t);
    };
    static constexpr Op ops[] = {{"SlantCorrect", cmd::SlantCorrect, IsSlantCorrectableImageType},
                                 {"EdgeEnhance", cmd::EdgeEnhance, IsEdgeEnhanceableImageType},
                                 {"NoizeEliminate", cmd::NoizeEliminate, IsNoizeEliminatableImageType},
                                 {"Invert", cmd::Invert, IsInvertibleImageType}};
    uint32_t types = 0, current = 0;
    if (n == 1 && area_) {
      types = area_->GetImageTypesOfADocument(s.document);
      current = area_->GetImageTypeOfCurrentPageADocument(s.document);
    }
    bool any = false;
    for (int i = 0; i < 4; ++i) {
      const Op& op = ops[i];
      const bool all = n == 1 && op.applies(types);
      const bool page = n == 1 && p > 1 && op.applies(current);
      any = any || all || page;
      if (page) {
        ui::modifyMenuItem(correct, i, By::Position,
                           popupOf(text(d + op.key), {menuCommand(op.all, text(d + op.key + "AllPage")),
                                                      menuCommand(op.all + 1, text(d + op.key + "CurrentPage"))}));
      } else {
        ui::modifyMenuItem(correct, i, By::Position, menuCommand(op.all, text(d + op.key)));
      }
    }
    set(doc, 8, text(d + "Correct"));
    ui::enableMenuItem(doc, 8, By::Position, any);
  }
  if (QMenu* page = ui::subMenuAt(doc, 10)) {
    set(page, 0, text(d + "PrePage"));
    set(page, 1, text(d + "NextPage"));
    set(page, 2, text(d + "FirstPage"));
    set(page, 3, text(d + "EndPage"));
    set(page, 4, text(d + "GoToPage"));
    set(page, 6, text(d + "PageRearrangement"));
  }
  set(doc, 10, text(d + "Page"));
  ui::enableMenuItem(doc, 10, By::Position, n == 1 && p > 1);
  bar->actions().at(3)->setText(QString::fromStdString(text("Main Menu/Document")));
  if (x1) {
    set(doc, 12, text(d + "AttachedFile"));
    set(doc, 13, text(d + "CreateImage"));
  } else if (ui::menuItemCommand(doc, 12) == cmd::AttachedFile) {
    for (int i : {13, 12, 11}) ui::removeMenuItem(doc, i, By::Position);
  }

  // Help
  QMenu* help = ui::menuBarMenu(bar, 4);
  set(help, 0, text("Help Menu/Contents"));
  set(help, 1, text("Help Menu/About"));
  bar->actions().at(4)->setText(QString::fromStdString(text("Main Menu/Help")));
  return 1;
}

}  // namespace paperdesk
