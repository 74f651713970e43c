/*
 * Builds a small main window that exercises menus, a tool bar, status panes, accelerators and a
 * splitter through one set of command ids. Command handlers record what ran in done or change zoom
 * and canUndo; update handlers read that state back to set checks, enabling and texts. Tests can
 * therefore watch a command from any of these places through the same few fields.
 */
#include "sample_frame.h"

#include <plat/ui/dialog_items.h>

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTreeWidget>

using plat::ui::MenuItem;

// Three 16 by 16 pictures side by side: picture n starts at x = 16n, so the folder at x 18 lies in
// picture 1 and the arc at x 35 in picture 2.
QImage sampleToolPictures() {
  QImage strip(48, 16, QImage::Format_RGB32);
  strip.fill(Qt::lightGray);
  QPainter p(&strip);
  p.fillRect(3, 2, 10, 12, Qt::white);                       // a new sheet
  p.fillRect(18, 5, 12, 9, QColor(200, 160, 40));            // an open folder
  p.setPen(QPen(Qt::darkBlue, 2));
  // Qt counts arc angles in sixteenths of a degree: this one starts at 30 and sweeps 240
  // counter-clockwise.
  p.drawArc(35, 4, 10, 10, 30 * 16, 240 * 16);               // an undo arrow
  return strip;
}

SampleFrame::SampleFrame() {
  setWindowTitle("Sample");
  setMenu({
      {.text = "&File",
       .items = {{New, "&New\tCtrl+N"},
                 {Open, "&Open..."},
                 {},
                 {.text = "&Recent", .items = {{RecentFirst, "&1 a.tif"}, {RecentFirst + 1, "&2 b.tif"}}},
                 {},
                 {Exit, "E&xit"}}},
      {.text = "&View",
       .items = {{ToolBarShown, "&Tool Bar"},
                 {},
                 {ZoomHalf, "&50%"},
                 {ZoomWhole, "&100%"},
                 {ZoomDouble, "&200%"}}},
      {.text = "&Edit", .items = {{Undo, "&Undo\tCtrl+Z"}, {Delete, "&Delete\tDel"}}},
  });
  // The second number is the index into the picture strip, so it must keep to the order drawn
  // above.
  addCommandBar({{New, 0}, {Open, 1}, {}, {Undo, 2, false, "Undo the last change"}}, sampleToolPictures(), {16, 16});
  setStatusPanes({{PaneDocument, 0, true}, {PaneCount, 80}});
  setAccelerators({{plat::ui::accel::VirtKey | plat::ui::accel::Control, 'N', New},
                   {plat::ui::accel::VirtKey | plat::ui::accel::Control, 'Z', Undo},
                   {plat::ui::accel::VirtKey, plat::ui::vk::Delete, Delete}});

  splitter_ = new plat::ui::Splitter(Qt::Horizontal);
  splitter_->addWidget(new QTreeWidget);
  splitter_->addWidget(new QListWidget);
  splitter_->setPaneSizes({120, 280});
  setCentralWidget(splitter_);

  onCommand(New, [this] { done.push_back("new"); });
  onCommand(Open, [this] { done.push_back("open"); });
  onCommand(Exit, [this] { close(); });
  // One handler serves the whole range and logs the id it was given, though the menu fills only
  // the first two entries.
  commands().onCommandRange(RecentFirst, RecentLast, [this](int id) { done.push_back("recent " + std::to_string(id)); });
  onCommand(ToolBarShown, [this] { tools()->setVisible(!tools()->isVisible()); });
  onUpdate(ToolBarShown, [this](plat::ui::CommandUi& ui) { ui.setCheck(tools()->isVisible()); });
  commands().onCommandRange(ZoomHalf, ZoomDouble, [this](int id) { zoom = id; });
  // Runs for each zoom item in turn, and only the one whose id equals zoom gets the mark.
  commands().onUpdateRange(ZoomHalf, ZoomDouble, [this](plat::ui::CommandUi& ui) { ui.setRadio(ui.id() == zoom); });
  onCommand(Undo, [this] { done.push_back("undo"), canUndo = false; });
  onUpdate(Undo, [this](plat::ui::CommandUi& ui) {
    ui.enable(canUndo);
    // The tool bar button shares this handler, so the text is changed for the menu alone. After
    // Delete sets canUndo, the item reads "Undo Delete"; after Undo it is plain and grayed.
    if (ui.place() == plat::ui::CommandUi::Place::Menu) ui.setText(canUndo ? "&Undo Delete\tCtrl+Z" : "&Undo\tCtrl+Z");
  });
  onCommand(Delete, [this] { done.push_back("delete"), canUndo = true; });
  onUpdate(PaneDocument, [this](plat::ui::CommandUi& ui) { ui.setText(canUndo ? "Changed" : "Ready"); });
  // Counts logged commands only: New followed by a zoom change gives "1 done".
  onUpdate(PaneCount, [this](plat::ui::CommandUi& ui) { ui.setText(std::to_string(done.size()) + " done"); });
  setPrompts([](int id) { return id == Open ? std::string("Opens a document") : std::string(); });
  onClose([this] { return !refuseClose; });
}
