#pragma once
// A tray icon with its menu of numbered commands.
#include <plat/export.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QIcon;
class QMenu;

namespace plat::ui {

class PLAT_EXPORT TrayIcon {
 public:
  struct Item {
    int command = 0;  // 0 with an empty text: a separator
    std::string text;
    bool enabled = true;
    bool checked = false;
  };
  enum class Activation { Click, DoubleClick, Context };

  TrayIcon();
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  void setIcon(const QIcon& icon);
  // The tip is plain text (markup shows as typed).
  void setToolTip(std::string_view tip);
  void setMenu(const std::vector<Item>& items);
  void onCommand(std::function<void(int command)> handler);
  void onActivated(std::function<void(Activation)> handler);
  void show();
  void hide();
  // Whether the icon is meant to show (shown and not hidden since).
  bool visible() const;

  QMenu* menu();
  std::string toolTip() const;
  // Runs a menu command as a click on its item would; false when there is
  // no such enabled item.
  bool trigger(int command);
  // Runs the activation handler as a click on the icon would.
  void activate(Activation how);
  // Whether the desktop shows tray icons at all.
  static bool available();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::ui
