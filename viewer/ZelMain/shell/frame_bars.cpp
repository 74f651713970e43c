// The frame's menus and bars: the cfg menus with the scanner entries the
// scan settings declare, the four toolbars in their saved places and back
// into the settings, the status bar, the tooltips, the command-state step
// of every update handler and the graying of pop-ups whose items are all
// disabled.
#include <plat/text.h>
#include <plat/ui/menu.h>
#include <plat/ui/metrics.h>
#include <plat/ui/screen.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <adjunct/twap.h>
#include <cstring>
#include <iterator>
#include <unistd.h>

#include "bar_pictures.h"
#include "cfg_texts.h"
#include "frame_wnd.h"
#include "frame_bars.h"
#include "geometry.h"
#include "main_frame.h"
#include "view_mode.h"

namespace zelmain {

namespace {

using BarSide = plat::ui::Frame::BarSide;

// Builds the frame's menus, toolbars and status bar and keeps them in step with the settings.
// SetUpMenus and Create make them; ApplyBarPositions reads the saved styles, positions and
// visibility, and StoreBarStates writes them back. The two flags for bars hidden by drag mode link
// EnterDragMode, LeaveDragMode and StoreBarStates, so that a bar hidden for dragging is still
// saved as shown. SetCommandState and PrepareMenu carry command states to buttons and menu items.
// In this table, which BarIndex indexes, 0 stands for a separator.
const std::vector<int> kBarButtons[kBarCount] = {
    {32864, 32865, 0,     32867, 0,     32844, 0, 32869, 32870, 32871, 0, 32788, 32790, 32789, 0,
     32804, 32841, 32842, 0,     32875, 32876, 0, 32810, 32852, 32853, 0, 32901, 32905, 32843, 32931},
    {32771, 32855, 32857, 32774, 0, 32910, 32881, 32880},
    {32812, 0,     32939, 32940, 32847, 32848, 0,     32817, 32818, 32819, 32854,
     32821, 32822, 32823, 32856, 32825, 32826, 32827, 32909, 0,     32828, 32883},
    {32858, 32859, 32860, 32861, 32862, 32863, 0, 32866, 32873, 32874},
};

// Points at one bar's fields inside ZelRegInfo, so writing through it changes the settings
// themselves; bit is the bar's flag in ViewMode.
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

void FrameBars::RemoveAbsentScanners() {
  const ZelCfgScannerSec& s = frame_.Settings().Cfg.ScannerSec;
  const struct {
    int slot;
    int ids[3];
  } menus[] = {{9, {32913, 32914, 32915}}, {10, {32917, 32918, 32919}}, {11, {32921, 32922, 32923}}};
  // In the same order as the three ids of each menu, since index k is used for both.
  const bool present[3] = {s.Scanner != 0, s.LargeScanner != 0, s.Twain != 0};
  for (const auto& m : menus) {
    QMenu* menu = frame_.Texts().GetMenuHandle(m.slot);
    if (!menu) continue;
    // Runs from the end so that a removal does not shift the positions still to be visited.
    for (int pos = plat::ui::menuItemCount(menu) - 1; pos >= 0; --pos) {
      const int id = plat::ui::menuItemCommand(menu, pos);
      for (int k = 0; k < 3; ++k)
        if (id == m.ids[k] && !present[k]) plat::ui::removeMenuItem(menu, pos, plat::ui::By::Position);
    }
    // Separators left at the end go too: a menu of one item, a separator and three absent scanners
    // shrinks to the one item. Separators further up stay.
    for (int pos = plat::ui::menuItemCount(menu) - 1; pos >= 0 && plat::ui::isSeparatorAt(menu, pos); --pos)
      plat::ui::removeMenuItem(menu, pos, plat::ui::By::Position);
  }
}

void FrameBars::SetUpMenus() {
  // The absent entries are taken out before the menu is installed in the frame.
  RemoveAbsentScanners();
  frame_.installMenu(frame_.Texts().GetMenuHandle(0));
}

bool FrameBars::Create() {
  for (int b = 0; b < kBarCount; ++b) {
    std::vector<plat::ui::ToolButton> buttons;
    for (int id : kBarButtons[b]) {
      plat::ui::ToolButton button;
      button.command = id;
      if (id != 0) button.icon = barIconName(id);
      buttons.push_back(button);
    }
    bars_[b] = frame_.addCommandBar(buttons, QImage(), QSize(kButtonWidth, kButtonHeight));
    if (!bars_[b]) return false;
    bars_[b]->setObjectName(QString("ZelToolBar%1").arg(b));
  }
  plat::ui::StatusBar* status = frame_.setStatusPanes({{kPane0, 0, true}, {kPane1, 0, false}, {kPane2, 0, false}});
  if (!status) return false;
  // The default mode counts as editing yet loses the three buttons below. Read-only loses those
  // and the editing buttons further down; the edit mode keeps them all.
  const bool editing = frame_.RunMode() == kRunEdit || frame_.RunMode() == kRunDefault;
  if (frame_.RunMode() == kRunDefault || frame_.RunMode() == kRunReadOnly) {
    bars_[kMainBar]->deleteButton(32905);
    bars_[kMainBar]->deleteButton(32931);
    bars_[kAntBar]->deleteButton(32909);
  }
  ApplyBarPositions();
  if (!editing) {
    ShowBar(kAntBar, false);
    ShowBar(kImgBar, false);
    // With these bits clear, HideForDragAtStart given this ViewMode sets no flag, so leaving drag
    // mode will not bring the two bars back.
    frame_.Settings().Reg.ViewMode &= ~(viewmode::AntBar | viewmode::ImgBar);
    plat::ui::ToolBar* main = bars_[kMainBar];
    for (const int id : {32865, 32869, 32870}) main->deleteButton(id);
    // Paste goes with the separator after it.
    for (int i = 0; i < main->buttonCount(); ++i)
      if (main->commandAt(i) == 32871) {
        // After the deletion, index i holds what followed Paste. Cut and Copy are already gone, so
        // the separators before and after the group would stand side by side; the one now at i is
        // removed, by its action, because 0 does not identify a single button.
        main->deleteButton(32871);
        if (i < main->buttonCount() && main->commandAt(i) == 0) main->removeAction(main->actions().at(i));
        break;
      }
    main->deleteButton(32789);
    main->deleteButton(32790);
  }
  frame_.SetPaneWidths();
  return true;
}

void FrameBars::ApplyBarPositions() {
  ZelRegInfo& r = frame_.Settings().Reg;
  const plat::ui::ScreenSize screen = plat::ui::primaryScreenSize();
  for (const BarIndex b : {kImgBar, kAntBar, kPageBar, kMainBar}) {
    BarSettings s = barSettings(r, b);
    // Positions are stored unsigned; the cast brings negative ones back, so 4294967286 reads as
    // -10.
    const int32_t x = int32_t(*s.left), y = int32_t(*s.top);
    // A floating bar whose corner lies off the primary screen is docked at the top instead, and
    // the setting is changed with it. On a screen 1920 wide, x = 2500 gives style 2, while x =
    // 1920 still passes.
    if (*s.style == 1 && (x < 0 || x > screen.width || y < 0 || y > screen.height)) *s.style = 2;
    if (!(r.ViewMode & s.bit)) bars_[b]->hide();
    // Styles 2 to 5 dock on their side (a bar there already keeps its
    // place); any other value leaves the bar where the default docking put it.
    static constexpr BarSide kSides[] = {BarSide::Floating, BarSide::Top, BarSide::Bottom, BarSide::Left,
                                         BarSide::Right};
    if (*s.style < 1 || *s.style > 5) continue;
    // Style 1 is floating and 4 is kSides[3], the left side. The check above keeps the index
    // within the five entries.
    const BarSide side = kSides[*s.style - 1];
    if (side == BarSide::Floating) frame_.placeCommandBar(bars_[b], side, QPoint(x, y));
    else if (frame_.commandBarSide(bars_[b]) != side) frame_.placeCommandBar(bars_[b], side);
  }
  if (plat::ui::StatusBar* status = frame_.statusPanes()) status->setVisible((r.ViewMode & viewmode::StatusBar) != 0);
}

// The reverse of ApplyBarPositions, with the same style numbers 1 to 5.
void FrameBars::StoreBarStates() {
  ZelRegInfo& r = frame_.Settings().Reg;
  for (const BarIndex b : {kMainBar, kPageBar, kAntBar, kImgBar}) {
    plat::ui::ToolBar* bar = bars_[b];
    if (!bar) continue;
    BarSettings s = barSettings(r, b);
    switch (frame_.commandBarSide(bar)) {
      case BarSide::Floating: *s.style = 1; break;
      case BarSide::Top: *s.style = 2; break;
      case BarSide::Bottom: *s.style = 3; break;
      case BarSide::Left: *s.style = 4; break;
      case BarSide::Right: *s.style = 5; break;
    }
    // Saved for docked bars as well, though ApplyBarPositions uses the position for floating ones
    // only.
    const QPoint at = bar->mapToGlobal(QPoint(0, 0));
    *s.left = uint32_t(at.x());
    *s.top = uint32_t(at.y());
    // A bar that drag mode has hidden is saved as shown, or closing in drag mode would lose it for
    // the next start. The flags count only while the edit mode is still 1.
    const bool hiddenByDrag =
        frame_.EditMode() == 1 && ((b == kAntBar && m_bAntBarHiddenByDrag) || (b == kImgBar && m_bImgBarHiddenByDrag));
    // isHidden tells whether the bar itself was hidden; isVisible would also be false when just
    // the frame is off the screen.
    viewmode::setBit(r.ViewMode, s.bit, !bar->isHidden() || hiddenByDrag);
  }
  const plat::ui::StatusBar* status = frame_.statusPanes();
  viewmode::setBit(r.ViewMode, viewmode::StatusBar, status && !status->isHidden());
}

void FrameBars::AttachTooltips() {
  for (plat::ui::ToolBar* bar : bars_) {
    if (!bar) continue;
    for (int i = 0; i < bar->buttonCount(); ++i) {
      const int id = bar->commandAt(i);
      if (id == 0) continue;
      // An empty text sets no tip, leaving the button to the later attempt in SetCommandState.
      const std::string tip = frame_.Texts().GetCommandTooltip(uint32_t(id));
      if (!tip.empty()) bar->setButtonTip(id, tip);
    }
  }
}

// The two flags differ for a command whose button is pressed while its menu item keeps its mark:
// menuCheck false with check true presses the button and leaves the item alone.
void FrameBars::SetCommandState(plat::ui::CommandUi& ui, bool enable, bool menuCheck, bool check) {
  ui.enable(enable);
  if (ui.place() == plat::ui::CommandUi::Place::ToolBar) {
    // A checked or pressed button is unchecked by a false check, any other
    // checked by a true one: the button ends as check says.
    ui.setCheck(check ? 1 : 0);
    const std::string tip = frame_.Texts().GetCommandTooltip(uint32_t(ui.id()));
    // Fills in a tip just for buttons that have none of their own, so repeated updates do not set
    // it again.
    for (plat::ui::ToolBar* bar : bars_)
      if (bar && !tip.empty() && bar->buttonAction(ui.id()) && !bar->hasOwnTip(ui.id())) bar->setButtonTip(ui.id(), tip);
    return;
  }
  // A menu item's mark follows check when both flags agree; otherwise it
  // stays as it is (a pressed button over an unchecked item).
  if (menuCheck == check) ui.setCheck(check ? 1 : 0);
}

// Returns whether one of the menu's own commands is enabled, and the caller grays the item that
// opens the menu by that answer. An empty menu therefore ends up grayed. Separators and items
// without a command id do not count.
bool FrameBars::PrepareMenu(QMenu* menu, bool withUpdates) {
  bool anyEnabled = false;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (QMenu* nested = a->menu()) {
      a->setEnabled(PrepareMenu(nested, withUpdates));
      continue;
    }
    const int id = a->data().toInt();
    if (id == 0) continue;
    // The update rule runs before the enabled state is read, so the answer reflects the current
    // state.
    if (withUpdates) frame_.commands().applyTo(a, plat::ui::CommandUi::Place::Menu);
    anyEnabled = anyEnabled || a->isEnabled();
  }
  return anyEnabled;
}

void FrameBars::SetUpMenuPreparation() {
  // The menus of the bar get the pass with command updates when they
  // open, any other pop-up (nested or context) the pass without.
  QMenu* bar = frame_.Texts().GetMenuHandle(0);
  std::vector<QMenu*> topLevel;
  if (bar)
    for (QAction* a : bar->actions())
      if (a->menu()) topLevel.push_back(a->menu());
  std::vector<QMenu*> all;
  std::function<void(QMenu*)> collect = [&](QMenu* m) {
    // Skips menus already collected, so one reached both from the bar and through a slot is
    // connected once and prepared once per opening.
    if (!m || std::find(all.begin(), all.end(), m) != all.end()) return;
    all.push_back(m);
    for (QAction* a : m->actions()) collect(a->menu());
  };
  for (QMenu* m : topLevel) collect(m);
  for (int slot = 1; slot < kMenuSlots; ++slot) collect(frame_.Texts().GetMenuHandle(slot));
  for (QMenu* m : all) {
    const bool top = std::find(topLevel.begin(), topLevel.end(), m) != topLevel.end();
    // Opening a bar menu updates its nested menus as well, through the recursion, so their own
    // opening needs no command updates. The frame as context ends the connection when it is
    // destroyed.
    QObject::connect(m, &QMenu::aboutToShow, &frame_, [this, m, top] { PrepareMenu(m, top); });
    QObject::connect(m, &QMenu::aboutToHide, &frame_, [this] { frame_.ShowDescription(0); });
  }
}

void FrameBars::ShowBar(BarIndex b, bool show) {
  if (bars_[b]) bars_[b]->setVisible(show);
}

// False as well while the frame is not on the screen, since Qt's isVisible depends on the parents.
bool FrameBars::BarVisible(BarIndex b) const { return bars_[b] && bars_[b]->isVisible(); }

bool FrameBars::StatusBarVisible() const {
  const plat::ui::StatusBar* bar = frame_.statusPanes();
  return bar && bar->isVisible();
}

// Goes by the saved bits and not by BarVisible, which would answer false for bars of a frame not
// yet shown and leave the flags unset.
void FrameBars::HideForDragAtStart(uint32_t viewMode) {
  if (viewMode & viewmode::AntBar) m_bAntBarHiddenByDrag = 1, ShowBar(kAntBar, false);
  if (viewMode & viewmode::ImgBar) m_bImgBarHiddenByDrag = 1, ShowBar(kImgBar, false);
}

void FrameBars::EnterDragMode() {
  // The flag is taken before the bar is hidden. A bar the user had already hidden gets 0 and stays
  // hidden when drag mode ends.
  m_bAntBarHiddenByDrag = BarVisible(kAntBar) ? 1 : 0;
  if (m_bAntBarHiddenByDrag) ShowBar(kAntBar, false);
  m_bImgBarHiddenByDrag = BarVisible(kImgBar) ? 1 : 0;
  if (m_bImgBarHiddenByDrag) ShowBar(kImgBar, false);
}

void FrameBars::LeaveDragMode() {
  if (m_bAntBarHiddenByDrag) ShowBar(kAntBar, true);
  if (m_bImgBarHiddenByDrag) ShowBar(kImgBar, true);
  // Cleared so that a later LeaveDragMode does not show a bar the user has hidden since.
  m_bAntBarHiddenByDrag = m_bImgBarHiddenByDrag = 0;
}

}  // namespace zelmain
