#pragma once
// The viewer's texts from the cfg file of its run mode: the menu bar, the
// context menus and the accelerator tables built from the menu lists of
// the settings record, the command identifier of every cfg key, the text
// lookups (notices, errors, image types, papers, tab and window captions,
// the dialog sections read on first use) and the message boxes captioned
// with the application name.  Missing lists, keys and sections never fail
// loudly: menus lose the entry, lookups give an empty text or none.
#include <plat/ui/accelerators.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

class QMenu;
struct ZelIniInfo;
struct ZelMenuLst;

namespace zelmain {

// The Escape key's own command, which no cfg key names.
inline constexpr int kEscapeCommand = 32948;
inline constexpr int kMenuSlots = 32;
inline constexpr int kAccelSlots = 33;  // the menus' and, last, the Escape table
inline constexpr int kEscapeAccelSlot = 32;
inline constexpr int kDialogSections = 25;

// The command of a cfg key (letter case ignored), 0 for none.
int CommandOfCfgKey(std::string_view key);

class CZelCfgTexts {
 public:
  // The settings record is read, never written, except that menu building
  // records each entry's command identifier in its list.
  CZelCfgTexts(ZelIniInfo* info, std::string cfgPath, std::string appName);
  ~CZelCfgTexts();
  CZelCfgTexts(const CZelCfgTexts&) = delete;
  CZelCfgTexts& operator=(const CZelCfgTexts&) = delete;

  // One menu of a list: null when it got no item; `accel` gets the
  // accelerators of its entries in entry order (none for sub-menu entries).
  std::unique_ptr<QMenu> BuildMenu(ZelMenuLst* list, plat::ui::AcceleratorTable* accel, bool popup);
  // The menu bar (slot 0) and the context menus (25 to 29 and 31); the
  // sub-menus fill their slots on the way.
  void BuildAllMenus();
  void BuildEscapeAccel();
  QMenu* GetMenuHandle(int n) const;
  // Empty when the slot has none.
  const plat::ui::AcceleratorTable& GetAccelTable(int n) const;

  std::string GetCommandDescription(uint32_t id) const;
  std::string GetCommandTooltip(uint32_t id) const;

  // A key's text, or the texts of key_1 up to key_9 joined by line feeds
  // (up to the first missing digit).  Returns the key's own text length,
  // or the sum of (length + 2) over the parts.
  int GetNoticeText(std::string_view key, std::string* out) const;
  int GetErrorText(std::string_view key, std::string* out) const;
  const char* GetImageTypeName(int type) const;
  std::string GetPaperName(int code) const;
  const char* GetTabCaption(std::string_view key) const;
  const char* GetPageListCaption() const;
  const char* GetPanCaption() const;
  const char* GetDialogText(int section, std::string_view key);
  const char* GetDialogItemText(int section, int entry);
  int GetDialogItemCount(int section);

  // Message boxes over the application, captioned with its name.
  int ShowErrorBox(std::string_view key) const;
  int ShowErrorWarning(std::string_view key) const { return ShowErrorBox(key); }
  // The error text, with `reason` on a line of its own when one is given.
  int ShowErrorBoxEx(std::string_view key, unsigned style, const std::string& reason = {}) const;
  int ShowNoticeBox(std::string_view key, unsigned style) const;

  // Every "section/key" of the text lists and dialog sections looked up so
  // far, for the check of the shipped cfg files.
  const std::set<std::string>& AskedKeys() const { return asked_; }

 private:
  ZelMenuLst* DialogList(int section);
  void Asked(std::string_view section, std::string_view key) const;

  ZelIniInfo* info_;
  std::string cfgPath_;
  std::string appName_;
  std::array<std::unique_ptr<QMenu>, kMenuSlots> menus_;
  std::array<bool, kMenuSlots> building_{};
  std::array<plat::ui::AcceleratorTable, kAccelSlots> accels_;
  std::array<bool, kDialogSections> dialogTried_{};
  mutable std::set<std::string> asked_;
};

// The caption of the entry with the key in the list, "" when none has it.
std::string GetMenuCaption(ZelMenuLst* list, std::string_view key);

}  // namespace zelmain
