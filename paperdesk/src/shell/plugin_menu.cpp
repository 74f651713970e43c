// The plug-in bar's callbacks (its dust-box, print and application
// buttons) and the Send sub-menus' owner-drawn plug-in items.
#include <paperdesk/app.h>
#include <plat/ui/menu.h>
#include <plat/ui/metrics.h>

#include <QImage>
#include <QMenu>
#include <QPainter>

#include "main_frame.h"
#include "plugin_menu.h"

namespace paperdesk {

namespace {

namespace ui = plat::ui;
using ui::By;

}  // namespace

// Returns 0 without the add-on module, so that the menu, the measuring and the drawing all see no
// applications and never reach its other entries.
uint32_t PluginMenu::NumberOfPluginApplications() {
  auto& adjunct = CPaperdeskApp::current().adjunct;
  if (!adjunct.module) return 0;
  return adjunct.entry<uint32_t (*)()>(AdjunctEntry::PluginWndGetNumberOfPluginApplication)();
}

void PluginMenu::OnPluginDustBox() {
  if (!frame_.commandsRefused()) frame_.OpenDustBox();
}

// Printing needs at least one selected document and not a single attach-only one among them. The
// question about a running print job comes before that check.
void PluginMenu::OnPluginPrint() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (frame_.commandsRefused()) return;
  if (!frame_.AbortPrintJobAfterAsking("Document Information/PrintCancelMessage")) return;
  if (app.GetNumberOfSelectedDocuments() > 0 && app.GetNumberOfSelectedAttachOnlyDocuments() == 0)
    frame_.PrintSelectedDocuments();
}

// With documents selected, one attach-only document among them stops the command; otherwise the
// area sends the selection to the application. Without a selection, or when the splitter or the
// area does not exist, the module is asked to start the application by itself.
void PluginMenu::OnPluginApplication(uint32_t index) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (frame_.commandsRefused()) return;
  if (app.GetNumberOfSelectedDocuments() > 0) {
    if (app.GetNumberOfSelectedAttachOnlyDocuments() > 0) return;
    if (frame_.mainSplitter() && frame_.area()) {
      frame_.area()->SendingToPluginApplicationSelectedFolderDocument(index);
      return;
    }
  }
  if (app.adjunct.module)
    app.adjunct.entry<uint8_t (*)(uint32_t, uint32_t, void*)>(AdjunctEntry::PlugInWndExecutePluginApplicatoin)(
        index, 0, nullptr);
}

namespace {

// The name and 16-pixel icon of plug-in application `index`.
bool pluginNameAndIcon(uint32_t index, std::string* name, uintptr_t* icon) {
  auto& adjunct = CPaperdeskApp::current().adjunct;
  if (!adjunct.module) return false;
  // Zeroed, so that the name reads as empty if the entry writes nothing.
  char buffer[300] = {};
  adjunct.entry<int32_t (*)(uint32_t, char*, uint32_t)>(AdjunctEntry::PluginWndGetPluginApplicatoinName)(
      index, buffer, sizeof buffer);
  *name = buffer;
  *icon = adjunct.entry<uintptr_t (*)(uint32_t)>(AdjunctEntry::PluginWndGetPluginApplicationIcon16)(index);
  // True means only that the module was there to ask: the name may still be empty and the icon 0,
  // so callers that need them must test both.
  return true;
}

}  // namespace

std::vector<plat::ui::MenuItem> PluginMenu::PluginMenuItems() {
  std::vector<plat::ui::MenuItem> items;
  // Capped at the number of command ids set aside for plug-ins. With 25 ids and 30 applications, i
  // runs from 0 to 24.
  const uint32_t n = std::min<uint32_t>(NumberOfPluginApplications(), cmd::LastPlugin - cmd::FirstPlugin + 1);
  for (uint32_t i = 0; i < n; ++i) {
    std::string name;
    uintptr_t icon = 0;
    // A skipped application leaves a gap in the ids, not in the menu. If application 1 of three
    // has no icon, the items at positions 0 and 1 carry ids 32785 and 32787, so the id still leads
    // back to the right index.
    if (!pluginNameAndIcon(i, &name, &icon) || name.empty() || !icon) continue;
    plat::ui::MenuItem it{int(cmd::FirstPlugin + i), name};
    // OnMeasureItem and OnDrawItem get only this value back and work out the index from it.
    it.data = cmd::FirstPlugin + i;
    it.icon = plat::ui::icons::HICON(icon);
    it.ownerDraw = true;
    items.push_back(std::move(it));
  }
  return items;
}

bool PluginMenu::OnMeasureItem(int64_t data, QSize* size) {
  // The range is tested on the 64-bit value, before the subtraction and the cast below could turn
  // foreign data into a plausible index.
  if (data < cmd::FirstPlugin || data > cmd::LastPlugin) return false;
  const uint32_t index = uint32_t(data - cmd::FirstPlugin);
  std::string name;
  uintptr_t icon = 0;
  // The count is asked again because the applications may have changed since the menu was built;
  // testing it first keeps a stale index from the module.
  if (index >= NumberOfPluginApplications() || !pluginNameAndIcon(index, &name, &icon)) return false;
  // Half the menu height is allowed for each byte of the name, up to 15 bytes. A height of 20 and
  // the name "Mail" give 10 * 4 = 40 by 20. The minimum height of 18 leaves a pixel above and
  // below the 16-pixel icon.
  const int h = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYMENU);
  *size = QSize(h / 2 * int(std::min<size_t>(name.size(), 15)), std::max(h, 18));
  return true;
}

bool PluginMenu::OnDrawItem(QPainter& p, const QRect& rect, int64_t data, bool selected) {
  if (data < cmd::FirstPlugin || data > cmd::LastPlugin) return false;
  const uint32_t index = uint32_t(data - cmd::FirstPlugin);
  std::string name;
  uintptr_t icon = 0;
  if (index >= NumberOfPluginApplications() || !pluginNameAndIcon(index, &name, &icon)) return false;
  namespace m = plat::ui::metrics;
  // System colours hold red in the lowest byte and blue in the third: 0xFF8000 becomes red 0,
  // green 128, blue 255.
  const auto colour = [](int index) {
    const unsigned c = m::systemColour(index);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
  };
  const QColor fore = colour(selected ? m::COLOR_HIGHLIGHTTEXT : m::COLOR_MENUTEXT);
  const QColor back = colour(selected ? m::COLOR_HIGHLIGHT : m::COLOR_MENU);
  p.fillRect(rect, back);
  if (icon) {
    const QImage picture = plat::ui::icons::image(plat::ui::icons::HICON(icon));
    p.drawImage(QRect(2, rect.top() + (rect.height() - 16) / 2, 16, 16), picture);
  }
  // QRect::right() is the last pixel inside, hence the + 1: a rectangle at 0 that is 100 wide
  // leaves 99 + 1 - 22 = 78 for the text.
  const QRect textRect(rect.left() + 22, rect.top() + 1, rect.right() + 1 - (rect.left() + 22), rect.height() - 2);
  p.setPen(fore);
  const QString full = QString::fromStdString(name);
  const QString shown = p.fontMetrics().elidedText(full, Qt::ElideRight, textRect.width());
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs, shown);
  return true;
}

// Edits the menu in place, relying on pluginItems_ and pluginSeparator_ from the last call.
// Sending Place Setup must already be in the menu, and nothing else may add or remove entries
// ahead of it, or the positions used here go wrong.
void PluginMenu::RebuildSendMenu(QMenu* send) {
  // The plug-in items first (those with a name and an icon), a separator
  // after them, then Sending Place Setup.
  const std::vector<ui::MenuItem> items = PluginMenuItems();
  const int n = int(items.size()), m = pluginItems_;
  for (int i = 0; i < n; ++i) {
    if (i < m) ui::modifyMenuItem(send, i, By::Position, items[size_t(i)]);
    else ui::insertMenuItem(send, i, items[size_t(i)]);
  }
  // The position stays n because later entries move up after each removal: going from 4 items to 2
  // removes position 2 twice.
  for (int i = m - 1; i >= n; --i) ui::removeMenuItem(send, n, By::Position);
  if (n > 0) {
    if (pluginSeparator_) ui::modifyMenuItem(send, n, By::Position, ui::MenuItem{});
    else ui::insertMenuItem(send, n, ui::MenuItem{});
    pluginSeparator_ = true;
  } else if (pluginSeparator_) {
    // All plug-in items are gone by now, so the separator is the first entry.
    ui::removeMenuItem(send, 0, By::Position);
    pluginSeparator_ = false;
  }
  pluginItems_ = n;
  ui::setMenuItemText(send, n > 0 ? n + 1 : 0, By::Position, frame_.text("File Menu/SendingPlaceSetup"));
}

}  // namespace paperdesk
