#pragma once
// Numbered commands and their update handlers, as a frame's message map
// holds them: a command handler runs when the command comes (from a menu,
// a tool-bar button, an accelerator or another process), an update
// handler tells the command's state (enabled, checked, text) wherever the
// command shows.  A command with neither handler is disabled, as Win32
// frames gray the items nobody handles; `setAutoDisable(false)` leaves
// such items as they are.
#include <plat/export.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QAction;

namespace plat::ui {

// What an update handler sets (CCmdUI): each call overrides the default
// (enabled when the command has a handler, the rest as it stands).
class PLAT_EXPORT CommandUi {
 public:
  enum class Place { Menu, ToolBar, StatusPane, Query };
  CommandUi(int id, Place place) : id_(id), place_(place) {}

  int id() const { return id_; }
  Place place() const { return place_; }
  void enable(bool on = true) { enabled_ = on; }
  // 0 unchecked, 1 checked, 2 indeterminate (a tool-bar button shows it pressed).
  void setCheck(int check = 1) { check_ = check; }
  // A radio dot in a menu, a pressed button on a tool bar.
  void setRadio(bool on = true) { check_ = on ? 1 : 0, radio_ = true; }
  // A menu item's text or a status pane's text; tool-bar buttons ignore it.
  void setText(std::string_view text) { text_ = std::string(text); }

  const std::optional<bool>& enabled() const { return enabled_; }
  const std::optional<int>& check() const { return check_; }
  bool radio() const { return radio_; }
  const std::optional<std::string>& text() const { return text_; }

 private:
  int id_;
  Place place_;
  std::optional<bool> enabled_;
  std::optional<int> check_;
  bool radio_ = false;
  std::optional<std::string> text_;
};

class PLAT_EXPORT CommandMap {
 public:
  using Handler = std::function<void(int id)>;
  using Updater = std::function<void(CommandUi& ui)>;

  // ON_COMMAND / ON_COMMAND_RANGE (first to last, both included); a later
  // handler for the same command replaces the earlier.
  void onCommand(int id, std::function<void()> handler);
  void onCommandRange(int first, int last, Handler handler);
  // ON_UPDATE_COMMAND_UI / its range form.
  void onUpdate(int id, Updater updater);
  void onUpdateRange(int first, int last, Updater updater);
  void setAutoDisable(bool on) { autoDisable_ = on; }

  bool handles(int id) const { return handlerFor(id) != nullptr; }
  // Runs the update handler for `ui` and fills in the defaults.
  void update(CommandUi& ui) const;
  // Runs the command when its state is enabled; false when it is disabled
  // or nobody handles it.
  bool run(int id) const;
  // The command's state applied to an action (a menu item or a tool-bar
  // button's action): enabled, checked, text.
  void applyTo(QAction* action, CommandUi::Place place) const;

 private:
  struct Range {
    int first, last;
  };
  const Handler* handlerFor(int id) const;
  const Updater* updaterFor(int id) const;

  std::unordered_map<int, Handler> handlers_;
  std::unordered_map<int, Updater> updaters_;
  std::vector<std::pair<Range, Handler>> handlerRanges_;
  std::vector<std::pair<Range, Updater>> updaterRanges_;
  bool autoDisable_ = true;
};

}  // namespace plat::ui
