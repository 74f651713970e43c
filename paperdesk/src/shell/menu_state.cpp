// The frame's menu bar rebuilt by position from the base menu for the
// settings and the selection: every text with its shortcut, the items the
// settings switch off removed, the plug-in applications in the Send
// sub-menu, and All Page / Current Page sub-menus while one multi-page
// document is selected; and the accelerator table of the menu texts.
#include <paperdesk/app.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/menu.h>

#include <QMenu>
#include <QMenuBar>

#include "frame_menus.h"
#include "main_frame.h"
#include "plugin_menu.h"

namespace paperdesk {

namespace {

namespace ui = plat::ui;
using ui::By;

ui::MenuItem menuCommand(int id, std::string text) { return {id, std::move(text)}; }
// The item's command is 0, since it opens `items` instead of sending a command.
ui::MenuItem popupOf(std::string text, std::vector<ui::MenuItem> items, bool enabled = true) {
  ui::MenuItem m{0, std::move(text)};
  m.items = std::move(items);
  m.enabled = enabled;
  return m;
}


// The framework's accelerator resource 128, applied after the frame's own table.
const ui::AcceleratorTable& frameworkAccelerators() {
  using namespace ui::accel;
  // Built once and handed out by reference, so the begin() and end() that CreateAcceleratorTable
  // takes in separate calls belong to the same table.
  static const ui::AcceleratorTable t = {
      {VirtKey | Control, 'N', 57600},  {VirtKey | Control, 'O', 57601},  {VirtKey | Control, 'S', 57603},
      {VirtKey | Control, 'Z', 57643},  {VirtKey | Alt, 0x08, 57643},     {VirtKey | Control, 'X', 57635},
      {VirtKey | Shift, 0x2E, 57635},   {VirtKey | Control, 'C', 57634},  {VirtKey | Control, 0x2D, 57634},
      {VirtKey | Control, 'V', 57637},  {VirtKey | Shift, 0x2D, 57637},   {VirtKey, 0x75, 57680},
      {VirtKey | Shift, 0x75, 57681},   {VirtKey, 0x1B, 32768},
  };
  return t;
}

}  // namespace

// The tab parts the item's text from its shortcut. With the texts "Open", "Ctrl" and "O" the
// result is "Open", a tab, then "Ctrl+O". CreateAcceleratorTable takes its key from the same
// "Accelerator Key/" text, so the shortcut shown and the key that works change together.
std::string FrameMenus::withCtrl(const std::string& key, const std::string& accelKey) const {
  return frame_.text(key) + "\t" + frame_.text("Accelerator Key/CtrlButton") + "+" + frame_.text("Accelerator Key/" + accelKey);
}

int FrameMenus::UpdateMenuStatus() {
  // The code below takes menus 0 to 4 and their actions by position without further checks, so a
  // bar with fewer than five menus is refused here with 0.
  if (!frame_.menuBar() || ui::menuBarCount(frame_.menuBar()) < 5) return 0;
  CPaperdeskApp& app = CPaperdeskApp::current();
  const uint32_t x = app.settings().expandFunction;
  // Bit 0 of expandFunction keeps the attached-file and create-image items, bit 1 the share-folder
  // items; a major version of 2 or more keeps Backup, Arrange Folder, Refresh and the Group
  // sub-menu.
  const bool x1 = x & 1, x2 = x & 2, v2 = app.settings().majorVer >= 2;
  const SelectionInformation& s = app.selection();
  const uint32_t n = s.selectedDocuments, p = s.selectedPages;
  const bool db = s.dustBoxStatus != 0;
  const auto set = [](QMenu* m, int pos, const std::string& t) { ui::setMenuItemText(m, pos, By::Position, t); };
  QMenuBar* bar = frame_.menuBar();

  // File
  QMenu* file = ui::menuBarMenu(bar, 0);
  set(file, 0, withCtrl("File Menu/NewFolder", "NewFolder"));
  // pos is where Open stands: 5 behind the share-folder items, 2 without them. The rest of the
  // File menu is counted from it.
  int pos = 2;
  if (x2) {
    set(file, 2, withCtrl("File Menu/ShareFolder", "ShareFolder"));
    set(file, 3, frame_.text("File Menu/ReleaseShareFolder"));
    pos = 5;
  } else if (ui::menuItemCommand(file, 2) == cmd::ShareFolder) {
    // Removed from the highest position down, so that the ones still to go do not shift. The
    // command test lets this happen once: afterwards position 2 holds Open, and a further call
    // must not remove that.
    for (int i : {4, 3, 2}) ui::removeMenuItem(file, i, By::Position);
  }
  set(file, pos, withCtrl("File Menu/Open", "Open"));
  set(file, pos + 1, withCtrl("File Menu/SaveAs", "SaveAs"));
  set(file, pos + 2, frame_.text("File Menu/Rename"));
  set(file, pos + 3, frame_.text("File Menu/Property"));
  // q is where Acquire stands, one place lower down when Backup is kept. With share items and
  // Backup pos is 5 and q 11; with neither, pos is 2 and q 7.
  int q = pos + 5;
  if (v2) {
    set(file, pos + 4, frame_.text("File Menu/Backup"));
    q = pos + 6;
  } else if (ui::menuItemCommand(file, pos + 4) == cmd::Backup) {
    // Taking Backup out moves the items below it up by one, which is what q = pos + 5 counts on.
    ui::removeMenuItem(file, pos + 4, By::Position);
  }
  set(file, q, frame_.text("File Menu/Acquire"));
  set(file, q + 1, frame_.text("File Menu/SelectSource"));
  set(file, q + 3, withCtrl("File Menu/Print", "Print"));
  set(file, q + 4, frame_.text("File Menu/PrintSetup"));
  // The plug-in items are rebuilt on every update, inside the sub-menu, so the File menu's own
  // positions stay as counted.
  if (QMenu* send = ui::subMenuAt(file, q + 6)) frame_.Plugins().RebuildSendMenu(send);
  set(file, q + 6, frame_.text("File Menu/Send"));
  if (QMenu* dust = ui::subMenuAt(file, q + 8)) {
    set(dust, 0, frame_.text("File Menu/OpenDustBox"));
    set(dust, 1, frame_.text("File Menu/EmptyDustBox"));
  }
  set(file, q + 8, frame_.text("File Menu/DustBox"));
  ui::enableMenuItem(file, q + 8, By::Position, db);
  set(file, q + 10, frame_.text("File Menu/Exit"));
  bar->actions().at(0)->setText(QString::fromStdString(frame_.text("Main Menu/File")));

  // Edit
  QMenu* edit = ui::menuBarMenu(bar, 1);
  set(edit, 0, withCtrl("Edit Menu/Undo", "Undo"));
  set(edit, 2, withCtrl("Edit Menu/Cut", "Cut"));
  set(edit, 3, withCtrl("Edit Menu/Copy", "Copy"));
  set(edit, 4, withCtrl("Edit Menu/Paste", "Paste"));
  set(edit, 5, frame_.text("Edit Menu/Delete") + "\t" + frame_.text("Accelerator Key/DelButton"));
  set(edit, 7, withCtrl("Edit Menu/AllSelect", "AllSelect"));
  set(edit, 8, withCtrl("Edit Menu/Find", "Find"));
  bar->actions().at(1)->setText(QString::fromStdString(frame_.text("Main Menu/Edit")));

  // View
  QMenu* view = ui::menuBarMenu(bar, 2);
  set(view, 0, frame_.text("View Menu/ToolBar"));
  ui::checkMenuItem(view, 0, By::Position, app.windowSettings().toolBar);
  set(view, 1, frame_.text("View Menu/StatusBar"));
  ui::checkMenuItem(view, 1, By::Position, app.windowSettings().statusBar);
  set(view, 2, frame_.text(app.windowSettings().viewMode == 1 ? "View Menu/ThumbnailForm" : "View Menu/ListForm"));
  // The position is a parameter because Arrange Folder, when kept, stands in front and pushes this
  // sub-menu from 4 to 5.
  const auto arrangeDocument = [&](int at) {
    if (QMenu* m = ui::subMenuAt(view, at)) {
      set(m, 0, frame_.text("View Menu/ArrangeDocumentByName"));
      set(m, 1, frame_.text("View Menu/ArrangeDocumentByType"));
      set(m, 2, frame_.text("View Menu/ArrangeDocumentBySize"));
      set(m, 3, frame_.text("View Menu/ArrangeDocumentByDate"));
    }
    set(view, at, frame_.text("View Menu/ArrangeDocument"));
  };
  if (v2) {
    if (QMenu* m = ui::subMenuAt(view, 4)) {
      set(m, 0, frame_.text("View Menu/ArrangeFolderByName"));
      set(m, 1, frame_.text("View Menu/ArrangeFolderByDate"));
    }
    set(view, 4, frame_.text("View Menu/ArrangeFolder"));
    arrangeDocument(5);
    set(view, 6, withCtrl("View Menu/LineUpDocument", "LineUp"));
    set(view, 8, frame_.text("View Menu/Refresh"));
  } else {
    // A sub-menu is recognised by its first command. Once Arrange Folder is gone, position 4 holds
    // the document sub-menu, whose first command differs, so later calls leave it alone.
    QMenu* first = ui::subMenuAt(view, 4);
    if (first && ui::menuItemCommand(first, 0) == cmd::ArrangeFolderByName) ui::removeMenuItem(view, 4, By::Position);
    // Must follow the removal above, or the document texts would land in the folder sub-menu. The
    // loop below then cuts the menu to six items, which drops Refresh.
    arrangeDocument(4);
    set(view, 5, withCtrl("View Menu/LineUpDocument", "LineUp"));
    while (ui::menuItemCount(view) > 6) ui::removeMenuItem(view, 6, By::Position);
  }
  bar->actions().at(2)->setText(QString::fromStdString(frame_.text("Main Menu/View")));

  // Document
  QMenu* doc = ui::menuBarMenu(bar, 3);
  const std::string d = "Document Menu/";
  set(doc, 0, withCtrl(d + "DocumentOpen", "DocumentOpen"));
  // Relies on the numbering in cmd, where the Current Page command is the All Page command plus
  // one: Rotate90 is 32836 and Rotate90CurrentPage 32837. Only the All Page item shows a shortcut,
  // as the accelerator table sends that command.
  const auto pair = [&](const std::string& key, int all, const std::string& accel, const std::string& title) {
    return popupOf(title, {menuCommand(all, accel.empty() ? frame_.text(d + key + "AllPage") : withCtrl(d + key + "AllPage", accel)),
                           menuCommand(all + 1, frame_.text(d + key + "CurrentPage"))});
  };
  const auto group = [&](bool enabled) {
    return popupOf(frame_.text(d + "Group"),
                   {menuCommand(cmd::Group, withCtrl(d + "GroupEveryDocument", "Group")),
                    menuCommand(cmd::GroupTrumping, frame_.text(d + "GroupTrumping")),
                    menuCommand(cmd::GroupReverseTrumping, frame_.text(d + "GroupPageReverseTrumping"))},
                   enabled);
  };
  QMenu* rotate = ui::subMenuAt(doc, 3);
  // One selected document of three pages gets the All Page / Current Page pairs. Two documents
  // with six pages together, or one document of a single page, take the plain commands of the
  // other branch. Both branches replace items in place, so the positions in this menu hold.
  if (s.kind == 2 && n == 1 && p > 1) {
    ui::modifyMenuItem(doc, 2, By::Position, pair("Duplicate", cmd::Duplicate, "Duplicate", frame_.text(d + "Duplicate")));
    if (rotate) {
      ui::modifyMenuItem(rotate, 0, By::Position, pair("90Rotate", cmd::Rotate90, "90Rotate", frame_.text(d + "90Rotate")));
      ui::modifyMenuItem(rotate, 1, By::Position, pair("180Rotate", cmd::Rotate180, "", frame_.text(d + "180Rotate")));
      ui::modifyMenuItem(rotate, 2, By::Position, pair("270Rotate", cmd::Rotate270, "", frame_.text(d + "270Rotate")));
    }
    set(doc, 3, frame_.text(d + "Rotate"));
    ui::enableMenuItem(doc, 3, By::Position, true);
    // With a single multi-page document selected the Group sub-menu stands but is disabled as a
    // whole; below major version 2 there is a plain command instead.
    if (v2) ui::modifyMenuItem(doc, 5, By::Position, group(false));
    else ui::modifyMenuItem(doc, 5, By::Position, menuCommand(cmd::Group, withCtrl(d + "Group", "Group")));
    ui::modifyMenuItem(doc, 6, By::Position, pair("UnGroup", cmd::UnGroup, "UnGroup", frame_.text(d + "UnGroup")));
  } else {
    // The plain commands are written back every time, because an earlier call may have left pairs
    // at these positions.
    ui::modifyMenuItem(doc, 2, By::Position, menuCommand(cmd::Duplicate, withCtrl(d + "Duplicate", "Duplicate")));
    if (rotate) {
      ui::modifyMenuItem(rotate, 0, By::Position, menuCommand(cmd::Rotate90, withCtrl(d + "90Rotate", "90Rotate")));
      ui::modifyMenuItem(rotate, 1, By::Position, menuCommand(cmd::Rotate180, frame_.text(d + "180Rotate")));
      ui::modifyMenuItem(rotate, 2, By::Position, menuCommand(cmd::Rotate270, frame_.text(d + "270Rotate")));
    }
    set(doc, 3, frame_.text(d + "Rotate"));
    // Rotate needs at least one selected document, and so does the Group sub-menu below.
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
    // The order must match the items of the sub-menu, since the loop uses the index in this table
    // as the menu position. Each `all` command also needs its Current Page command numbered one
    // higher.
    static constexpr Op ops[] = {{"SlantCorrect", cmd::SlantCorrect, IsSlantCorrectableImageType},
                                 {"EdgeEnhance", cmd::EdgeEnhance, IsEdgeEnhanceableImageType},
                                 {"NoizeEliminate", cmd::NoizeEliminate, IsNoizeEliminatableImageType},
                                 {"Invert", cmd::Invert, IsInvertibleImageType}};
    // The types are asked for only when exactly one document is selected; otherwise they stay 0
    // and the n == 1 tests below rule every operation out.
    uint32_t types = 0, current = 0;
    if (n == 1 && frame_.area()) {
      types = frame_.area()->GetImageTypesOfADocument(s.document);
      current = frame_.area()->GetImageTypeOfCurrentPageADocument(s.document);
    }
    bool any = false;
    for (int i = 0; i < 4; ++i) {
      const Op& op = ops[i];
      // `all` judges the image types of the whole document, `page` the type of the current page,
      // and the latter only with more than one page. If the document qualifies but its current
      // page does not, the item stays a plain command, yet still counts towards enabling the
      // sub-menu.
      const bool all = n == 1 && op.applies(types);
      const bool page = n == 1 && p > 1 && op.applies(current);
      any = any || all || page;
      if (page) {
        ui::modifyMenuItem(correct, i, By::Position,
                           popupOf(frame_.text(d + op.key), {menuCommand(op.all, frame_.text(d + op.key + "AllPage")),
                                                      menuCommand(op.all + 1, frame_.text(d + op.key + "CurrentPage"))}));
      } else {
        ui::modifyMenuItem(correct, i, By::Position, menuCommand(op.all, frame_.text(d + op.key)));
      }
    }
    set(doc, 8, frame_.text(d + "Correct"));
    // The sub-menu is enabled as a whole when at least one operation applies; its items are not
    // enabled or disabled one by one here.
    ui::enableMenuItem(doc, 8, By::Position, any);
  }
  if (QMenu* page = ui::subMenuAt(doc, 10)) {
    set(page, 0, frame_.text(d + "PrePage"));
    set(page, 1, frame_.text(d + "NextPage"));
    set(page, 2, frame_.text(d + "FirstPage"));
    set(page, 3, frame_.text(d + "EndPage"));
    set(page, 4, frame_.text(d + "GoToPage"));
    set(page, 6, frame_.text(d + "PageRearrangement"));
  }
  set(doc, 10, frame_.text(d + "Page"));
  // Moving between pages and rearranging them needs exactly one selected document with more than
  // one page.
  ui::enableMenuItem(doc, 10, By::Position, n == 1 && p > 1);
  bar->actions().at(3)->setText(QString::fromStdString(frame_.text("Main Menu/Document")));
  if (x1) {
    set(doc, 12, frame_.text(d + "AttachedFile"));
    set(doc, 13, frame_.text(d + "CreateImage"));
  } else if (ui::menuItemCommand(doc, 12) == cmd::AttachedFile) {
    // Position 11, in front of the two commands, goes with them. Highest first again keeps the
    // positions valid, and the test on AttachedFile keeps a later call from removing anything
    // more.
    for (int i : {13, 12, 11}) ui::removeMenuItem(doc, i, By::Position);
  }

  // Help
  QMenu* help = ui::menuBarMenu(bar, 4);
  set(help, 0, frame_.text("Help Menu/Contents"));
  set(help, 1, frame_.text("Help Menu/About"));
  bar->actions().at(4)->setText(QString::fromStdString(frame_.text("Main Menu/Help")));
  return 1;
}

int FrameMenus::CreateAcceleratorTable() {
  // A built table is not replaced: after a change of texts or settings, DestroyAcceleratorTable
  // must run first, or this returns 0 and the old keys stay.
  if (acceleratorsBuilt_) return 0;
  const CPaperdeskApp& app = CPaperdeskApp::current();
  const uint32_t x = app.settings().expandFunction;
  const bool v2 = app.settings().majorVer >= 2;
  using namespace ui::accel;
  ui::AcceleratorTable t;
  const auto fromText = [&](const char* key, int command) {
    const std::string& s = frame_.text(std::string("Accelerator Key/") + key);
    // Only the first byte of the text counts, in upper case, so "n" gives 'N'. It passes through
    // unsigned char because toupper takes no negative values but EOF. The result is then
    // sign-extended: a byte 0xE9 that toupper leaves alone becomes 0xFFE9. An empty text still
    // adds an entry, with key 0.
    const uint16_t k = s.empty() ? 0 : uint16_t(int16_t(static_cast<signed char>(std::toupper(static_cast<unsigned char>(s[0])))));
    t.push_back({uint8_t(VirtKey | NoInvert | Control), k, uint16_t(command)});
  };
  // These keys work without Ctrl and do not depend on the texts.
  const auto fixed = [&](uint16_t key, int command) { t.push_back({uint8_t(VirtKey | NoInvert), key, uint16_t(command)}); };
  fromText("NewFolder", cmd::NewFolder);
  // Follows the same bit as the File menu, so the key exists only where the item does.
  if (x & 2) fromText("ShareFolder", cmd::ShareFolder);
  fromText("Open", cmd::Open);
  fromText("SaveAs", cmd::SaveAs);
  fromText("Print", cmd::Print);
  fromText("Undo", cmd::Undo);
  fromText("Cut", cmd::Cut);
  fromText("Copy", cmd::Copy);
  fromText("Paste", cmd::Paste);
  fixed(0x2E, cmd::Delete);
  fromText("AllSelect", cmd::AllSelect);
  fromText("Find", cmd::Find);
  fromText("LineUp", cmd::LineUp);
  // Refresh has its key only from major version 2, as it has its item in the View menu.
  if (v2) fixed(0x74, cmd::Refresh);
  fromText("DocumentOpen", cmd::DocumentOpen);
  fromText("Duplicate", cmd::Duplicate);
  fromText("90Rotate", cmd::Rotate90);
  fromText("Group", cmd::Group);
  fromText("UnGroup", cmd::UnGroup);
  if (v2) fixed(0x70, cmd::HelpContents);
  // Counted before the framework's entries and the Rename key are added. Seventeen entries are
  // unconditional; ShareFolder, Refresh and HelpContents can raise the count to 20.
  ownAccelerators_ = t.size();
  t.insert(t.end(), frameworkAccelerators().begin(), frameworkAccelerators().end());
  // F2 renames the chosen folder or document, as on the desktop.
  t.push_back({uint8_t(VirtKey | NoInvert), uint16_t(ui::vk::F2), uint16_t(cmd::Rename)});
  frame_.setAccelerators(std::move(t));
  acceleratorsBuilt_ = true;
  return 1;
}

int FrameMenus::DestroyAcceleratorTable() {
  if (!acceleratorsBuilt_) return 0;
  // The framework's keys keep working, while the frame's own and the Rename key are gone. Clearing
  // the flag is what lets CreateAcceleratorTable build again.
  frame_.setAccelerators(frameworkAccelerators());
  acceleratorsBuilt_ = false;
  ownAccelerators_ = 0;
  return 1;
}

}  // namespace paperdesk
