#pragma once
// The settings page: the items of one page of an [ItemConfiguration] job of
// PREFS.CFG, built from its CONTROL lines in the main dialog, filled from
// the value store, laid out in a value column with framed groups and
// shared radio columns, paged through with two arrows, and checked and
// written back into the store when the page is left.
#include <prefs/column_widths.h>
#include <prefs/setting_item.h>

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace prefs {

class CMfpCommonCfg;

inline constexpr int kFirstItemId = 2500;
inline constexpr int kPreviousPageId = 2100;
inline constexpr int kNextPageId = 2101;
inline constexpr int kPageIndicatorId = 2102;

class CSettingPage {
 public:
  // `scale` is the screen scale S (80 at 96 dpi).
  CSettingPage(const CMfpCommonCfg& common, const CMfpSettingCfg& setting, CSettingValueStore& store, int scale);
  virtual ~CSettingPage();
  CSettingPage(const CSettingPage&) = delete;
  CSettingPage& operator=(const CSettingPage&) = delete;

  // Binds the page to job `group` (0 when PREFS.CFG has no such job) and
  // builds its first page in `area` of `parent`; `object` is the device
  // object whose sum variables the page keeps current.
  int Create(QWidget* parent, const ItemRect& area, const std::string& group, const std::string& object);
  // Destroys the items and the arrows and indicator; the page is unbound.
  void Clear();
  void DestroyItems();
  // 1 when every item passes its checks; stops at the first that fails
  // (its field has the focus, its text selected).
  int CheckAll();
  // Writes the values of the enabled items into the store; always 1.
  int Store();
  int CheckAndStore();
  // Offers to send changed values: 1 when nothing was changed or the user
  // declines, else the send's result (modified marks cleared after a
  // successful one).
  int AskToSend();
  // 0 when the values fail their checks (the page stays); else stores them,
  // offers to send them when online, clears the page and answers 1.  At an
  // end no one answers the page and its edit stay too (0).
  int Leave();
  // The previous (−1) or next (+1) page, once the values pass their checks.
  void ChangePage(int delta);
  void EnableNavigation();
  CMfpItemSlot* FindItem(const QWidget* w) const;
  // A click on a button of the page: the item that owns it brings its
  // dependent windows up to date at once.
  void ButtonClicked(const QWidget* button);

  // The main dialog's send of the settings and its online state.
  void SetSendObject(std::function<int()> send) { sendObject_ = std::move(send); }
  void SetOnline(bool online) { online_ = online; }

  const std::string& GroupName() const { return group_; }
  int Page() const { return page_; }
  int PageCount() const;
  size_t ItemCount() const { return items_.size(); }
  CMfpItemSlot& Item(size_t i) const { return *items_[i]; }
  const ItemContext& Context() const { return context_; }

 private:
  void Build();
  void Layout();
  CMfpItemSlot& AddItem();
  bool shown(const std::vector<std::string>& tokens) const;
  void shiftLater(size_t after, int dy);

  const CMfpCommonCfg& common_;
  const CMfpSettingCfg& setting_;
  CSettingValueStore& store_;
  ColumnWidths columns_;
  ItemContext context_;
  std::string group_, object_;
  int groupIndex_ = -1;
  int page_ = 0;
  ItemRect area_;
  QPointer<QWidget> parent_;
  std::vector<std::unique_ptr<CMfpItemSlot>> items_;
  // Per item: the default it showed for a key the store did not hold, so
  // that a default left as it was is not taken for an edit.
  std::vector<std::optional<std::string>> shownDefaults_;
  QPointer<QPushButton> previous_, next_;
  QPointer<QLabel> indicator_;
  std::function<int()> sendObject_;
  bool online_ = false;
};

}  // namespace prefs
