// The settings page: building a page of items, paging, checking and storing.
#include <prefs/common_cfg.h>
#include <toollib/busy_close.h>
#include <prefs/setting_cfg.h>
#include <prefs/setting_page.h>
#include <prefs/setting_store.h>
#include <toollib/cfg_text.h>

#include <plat/ui/application.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <cstdlib>

namespace prefs {

namespace {

// Qt keeps override cursors on a stack, so each set needs its restore. The destructor gives it on
// every early return.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The rectangle holds edges, while setGeometry takes a width and a height, hence the subtractions.
template <class W>
W* navigationWindow(W* w, int id, const ItemRect& r) {
  plat::ui::setControlId(w, id);
  w->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  // A click does not take the focus: a field left by it is checked once, by the page.
  w->setFocusPolicy(Qt::TabFocus);
  w->show();
  return w;
}

}  // namespace

// The context carries the address of columns_ and a callback that captures this page, and slots
// are built from it. The page must therefore stay at one address while its items live.
CSettingPage::CSettingPage(const CMfpCommonCfg& common, const CMfpSettingCfg& setting, CSettingValueStore& store,
                           int scale)
    : common_(common),
      setting_(setting),
      store_(store),
      context_{setting, store, scale, common.AppName(), &columns_, {}} {
  context_.buttonClicked = [this](const QWidget* button) { ButtonClicked(button); };
}

CSettingPage::~CSettingPage() { Clear(); }

int CSettingPage::PageCount() const {
  return groupIndex_ < 0 ? 0 : static_cast<int>(setting_.Jobs[static_cast<size_t>(groupIndex_)].pages.size());
}

// Returns 0 for an unknown group or a null parent, after the old page is already gone. If two jobs
// share a name, the first is taken.
int CSettingPage::Create(QWidget* parent, const ItemRect& area, const std::string& group, const std::string& object) {
  Clear();
  parent_ = parent;
  group_ = group;
  area_ = area;
  object_ = object;
  groupIndex_ = -1;
  for (size_t i = 0; i < setting_.Jobs.size() && groupIndex_ < 0; ++i)
    if (setting_.Jobs[i].name == group) groupIndex_ = static_cast<int>(i);
  if (groupIndex_ < 0 || !parent) {
    group_.clear();
    return 0;
  }
  page_ = 0;
  QStyle* style = parent->style();
  previous_ = navigationWindow(new QPushButton(parent), kPreviousPageId,
                               {area.right - 192, area.bottom - 52, area.right - 112, area.bottom - 16});
  previous_->setIcon(style->standardIcon(QStyle::SP_ArrowLeft));
  next_ = navigationWindow(new QPushButton(parent), kNextPageId,
                           {area.right - 96, area.bottom - 52, area.right - 16, area.bottom - 16});
  next_->setIcon(style->standardIcon(QStyle::SP_ArrowRight));
  indicator_ = navigationWindow(new QLabel(parent), kPageIndicatorId,
                                {area.left + 48, area.bottom - 32, area.left + 208, area.bottom - 12});
  // These connections name no receiver object, so they last as long as the buttons. Clear deletes
  // the buttons, also from the destructor, before the captured page goes away.
  QObject::connect(previous_, &QPushButton::clicked, [this] { ChangePage(-1); });
  QObject::connect(next_, &QPushButton::clicked, [this] { ChangePage(+1); });
  // Build comes last because it sets the state of the buttons and the text of the indicator made
  // above.
  Build();
  return 1;
}

// Resetting groupIndex_ makes PageCount give 0 and ChangePage return at once until the next
// Create.
void CSettingPage::Clear() {
  DestroyItems();
  delete previous_.data();
  delete next_.data();
  delete indicator_.data();
  group_.clear();
  groupIndex_ = -1;
}

// shownDefaults_ runs parallel to items_ by index, so both are emptied together.
void CSettingPage::DestroyItems() {
  items_.clear();
  shownDefaults_.clear();
}

// Slots are held by pointer, so a returned reference stays valid when the vector grows.
CMfpItemSlot& CSettingPage::AddItem() {
  items_.push_back(std::make_unique<CMfpItemSlot>(context_));
  return *items_.back();
}

// A setting gets a control if the store has its key or if it is a priority variable, which may be
// absent from the store. Lines with fewer than two fields are not shown.
bool CSettingPage::shown(const std::vector<std::string>& t) const {
  if (t.size() < 2) return false;
  if (t[0] == "STATIC" || t[0] == "GROUPBOX") return true;
  return setting_.IsPriorityVariable(t[0], t[1]) || store_.GetValue(t[0], t[1]);
}

// Needs a valid groupIndex_. A job without pages still gets its navigation and title updated.
void CSettingPage::Build() {
  const SettingJob& job = setting_.Jobs[static_cast<size_t>(groupIndex_)];
  const int pages = static_cast<int>(job.pages.size());
  if (page_ < pages) {
    const std::vector<std::string>& lines = job.pages[static_cast<size_t>(page_)].controls;
    int id = kFirstItemId;
    int x = area_.left + context_.Margin(), y = area_.top + context_.Margin();
    std::vector<std::vector<std::string>> tokens(lines.size());
    // All lines are split first, because a group box looks ahead at the lines it encloses.
    for (size_t t = 0; t < lines.size(); ++t) toollib::MfpSplitEscaped(lines[t], tokens[t], true);
    for (size_t t = 0; t < lines.size(); ++t) {
      const std::vector<std::string>& tok = tokens[t];
      if (tok.size() < 2) continue;
      if (tok[0] == "GROUPBOX") {
        const int k = tok.size() < 3 ? 0 : std::atoi(tok[2].c_str());
        if (k < 1) continue;
        bool anyShown = false;
        for (size_t m = t + 1; m < lines.size() && m <= t + static_cast<size_t>(k) && !anyShown; ++m)
          anyShown = shown(tokens[m]);
        if (!anyShown) continue;
      } else if (!shown(tok)) {
        continue;
      }
      std::string value;
      const bool stored = store_.GetValue(tok[0], tok[1], &value) != 0;
      CMfpItemSlot& slot = AddItem();
      slot.Create(lines[t], parent_, id, x, y);
      slot.SetValue(value);
      std::string shown;
      // One entry is pushed per slot, empty or not, to keep the index in step with items_. It is
      // taken after SetValue, so it holds what the control reports when the store had no value.
      shownDefaults_.push_back(!stored && slot.GetValue(shown) ? std::optional<std::string>(shown) : std::nullopt);
      // A line of no kind leaves its slot empty; the next item takes its place.
      if (slot.Item()) {
        id = slot.GetNextId();
        slot.GetNextPosition(x, y);
      }
    }
    Layout();
  }
  EnableNavigation();
  for (const auto& slot : items_) {
    slot->PrepareShow();
    slot->Show(true);
  }
  const std::string& title = common_.Get("MainWindow", "PageTitle");
  const std::string count = std::to_string(page_ + 1) + "/" + std::to_string(pages);
  if (indicator_) indicator_->setText(QString::fromStdString(title.empty() ? "Page " + count : title + " " + count));
}

void CSettingPage::EnableNavigation() {
  if (previous_) previous_->setEnabled(page_ != 0);
  // With 3 pages, page_ 1 gives 2 < 3 and enables the button; page_ 2 gives 3 < 3 and disables it.
  if (next_) next_->setEnabled(page_ + 1 < PageCount());
}

// Stops at the first item that fails, so the later ones are not validated in that pass.
int CSettingPage::CheckAll() {
  for (const auto& slot : items_)
    if (!slot->Validate()) return 0;
  return 1;
}

int CSettingPage::Store() {
  for (size_t i = 0; i < items_.size(); ++i) {
    std::string group, variable, value;
    if (!items_[i]->GetKey(group, variable) || !items_[i]->GetValue(value)) continue;
    // Online, a key the device did not give shows the definition's default:
    // left as it was, it is no edit, and is not sent over the device's own
    // value (a page whose read failed would otherwise send its defaults).
    const std::optional<std::string>& shown = shownDefaults_[i];
    if (online_ && shown && *shown == value && !store_.GetValue(group, variable)) continue;
    store_.SetValue(group, variable, value);
  }
  if (items_.empty()) return 1;
  // The sums count keys present in the store, so they are worked out only after the items have
  // been written.
  store_.UpdateSumVariables(object_);
  // Items that show a sum still hold the old number. They are reloaded, or the next Store would
  // write it back.
  for (const auto& slot : items_) {
    std::string group, variable, value;
    if (!slot->GetKey(group, variable) || !setting_.IsSumVariable(group, variable)) continue;
    store_.GetValue(group, variable, &value);
    slot->SetValue(value);
  }
  return 1;
}

int CSettingPage::CheckAndStore() {
  if (!CheckAll()) return 0;
  Store();
  return 1;
}

// Returns 1 when there is nothing to send or the answer is not Yes, otherwise the result of the
// send, or 0 without a sender. The change marks are cleared only after success, so a failed send
// leaves the edits pending.
int CSettingPage::AskToSend() {
  if (!store_.IsModified()) return 1;
  if (plat::ui::messageBox(parent_, common_.Get("NormalMessage", "MfpModify"), context_.caption,
                                plat::ui::mb::YesNo) != plat::ui::id::Yes)
    return 1;
  const int sent = sendObject_ ? sendObject_() : 0;
  if (sent) store_.ClearModified();
  return sent;
}

int CSettingPage::Leave() {
  if (!CheckAndStore()) return 0;
  if (online_) AskToSend();
  // An end no one answers gave the question's No: the page and its edit
  // stay (the next page's read would clear it) for the end to keep.
  if (plat::ui::Application::endForced()) return 0;
  Clear();
  return 1;
}

void CSettingPage::ChangePage(int delta) {
  if (groupIndex_ < 0) return;
  const WaitCursor wait;
  if (!CheckAll()) return;
  const int to = page_ + delta;
  if (to < 0 || to >= PageCount()) return;
  // The order matters: Store reads the controls, so it runs before they are destroyed, and Build
  // then picks the new page's items from the updated store.
  Store();
  DestroyItems();
  page_ = to;
  Build();
}

void CSettingPage::ButtonClicked(const QWidget* button) {
  if (CMfpItemSlot* slot = FindItem(button)) slot->PrepareShow();
}

// The slot stays owned by items_; the pointer is good until DestroyItems.
CMfpItemSlot* CSettingPage::FindItem(const QWidget* w) const {
  for (const auto& slot : items_)
    if (slot->OwnsWindow(w)) return slot.get();
  return nullptr;
}

}  // namespace prefs
