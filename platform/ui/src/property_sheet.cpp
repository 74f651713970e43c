// Property sheets: the page-handle table, page initialisation on first
// show, and the OK / Cancel / Apply rules.
#include <plat/ui/property_sheet.h>

#include <QDialogButtonBox>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWhatsThisClickedEvent>

#include <mutex>
#include <unordered_map>

namespace plat::ui {

namespace {

struct SheetPageEntry {
  PropertyPage* page;
  PageCallback callback;
};

std::mutex& sheetPageLock() {
  static std::mutex m;
  return m;
}
std::unordered_map<uint32_t, SheetPageEntry>& sheetPageTable() {
  static std::unordered_map<uint32_t, SheetPageEntry> t;
  return t;
}
uint32_t& sheetPageNext() {
  static uint32_t next = 0x5000;
  return next;
}

bool takeSheetPage(uint32_t handle, SheetPageEntry& out) {
  std::lock_guard lock(sheetPageLock());
  auto it = sheetPageTable().find(handle);
  if (it == sheetPageTable().end()) return false;
  out = std::move(it->second);
  sheetPageTable().erase(it);
  return true;
}

void releaseSheetPage(SheetPageEntry& e) {
  if (e.page) {
    e.page->hide();
    e.page->setParent(nullptr);
  }
  if (e.callback) e.callback(PageNotice::Release, e.page);
}

}  // namespace

PropertyPage::PropertyPage(QString title, QWidget* parent) : ChildDialog(parent) { setWindowTitle(title); }
PropertyPage::PropertyPage(const DialogTemplate& t, QWidget* parent) : ChildDialog(t, parent) {}
PropertyPage::~PropertyPage() = default;

void PropertyPage::setModified(bool on) {
  modified_ = on;
  if (sheet_) sheet_->pageModified();
}

void PropertyPage::initialiseOnce() {
  if (initialised_) return;
  initialised_ = true;
  onInitDialog();
  // A page opens ready to type in, unless the user is on the tabs.
  if (!qobject_cast<QTabBar*>(window()->focusWidget())) focusFirstTextField(*this);
}

bool PropertyPage::event(QEvent* e) {
  if (e->type() == QEvent::Show) initialiseOnce();
  if (e->type() == QEvent::WhatsThis || e->type() == QEvent::KeyPress) {
    bool help = e->type() == QEvent::WhatsThis;
    if (!help) help = static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1;
    if (help) {
      QWidget* w = focusWidget();
      if (e->type() == QEvent::WhatsThis) w = childAt(static_cast<QHelpEvent*>(e)->pos());
      while (w && w != this && controlId(w) <= 0) w = w->parentWidget();
      if (w && w != this) {
        onHelp(controlId(w));
        return true;
      }
    }
  }
  return ChildDialog::event(e);
}

uint32_t createPropertySheetPage(PropertyPage* page, PageCallback callback) {
  if (page == nullptr) return 0;
  std::lock_guard lock(sheetPageLock());
  const uint32_t h = ++sheetPageNext();
  sheetPageTable()[h] = SheetPageEntry{page, std::move(callback)};
  return h;
}

void destroyPropertySheetPage(uint32_t handle) {
  SheetPageEntry e;
  if (takeSheetPage(handle, e)) releaseSheetPage(e);
}

PropertyPage* pageOfHandle(uint32_t handle) {
  std::lock_guard lock(sheetPageLock());
  auto it = sheetPageTable().find(handle);
  return it == sheetPageTable().end() ? nullptr : it->second.page;
}

PropertySheet::PropertySheet(QString caption, QWidget* parent, SheetButtons buttons) : QDialog(parent) {
  setWindowTitle(caption);
  tabs_ = new QTabWidget(this);
  if (buttons == SheetButtons::None) return;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  auto* box = new QDialogButtonBox(this);
  ok_ = box->addButton(QDialogButtonBox::Ok);
  cancel_ = box->addButton(QDialogButtonBox::Cancel);
  apply_ = box->addButton(QDialogButtonBox::Apply);
  apply_->setEnabled(false);
  layout->addWidget(box);
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (apply()) accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
}

PropertySheet::~PropertySheet() { releasePages(); }

void PropertySheet::releasePages() {
  while (tabs_->count() > 0) tabs_->removeTab(0);
  for (uint32_t h : handles_) destroyPropertySheetPage(h);
  handles_.clear();
}

uint32_t PropertySheet::addPage(uint32_t pageHandle) {
  SheetPageEntry e;
  {
    std::lock_guard lock(sheetPageLock());
    auto it = sheetPageTable().find(pageHandle);
    if (it == sheetPageTable().end()) return 0;
    e = it->second;
  }
  if (e.callback && e.callback(PageNotice::Create, e.page) == 0) return 0;
  e.page->sheet_ = this;
  tabs_->addTab(e.page, e.page->windowTitle());
  handles_.push_back(pageHandle);
  return static_cast<uint32_t>(handles_.size());
}

int PropertySheet::pageCount() const { return tabs_->count(); }
PropertyPage* PropertySheet::page(int index) const { return static_cast<PropertyPage*>(tabs_->widget(index)); }
void PropertySheet::setCurrentPage(int index) { tabs_->setCurrentIndex(index); }
int PropertySheet::currentPage() const { return tabs_->currentIndex(); }

bool PropertySheet::apply() {
  for (int i = 0; i < tabs_->count(); ++i) {
    PropertyPage* p = page(i);
    if (!p->initialised()) continue;
    if (!p->onApply()) return false;
    p->modified_ = false;
  }
  if (apply_) apply_->setEnabled(false);
  return true;
}

void PropertySheet::pageModified() {
  bool any = false;
  for (int i = 0; i < tabs_->count(); ++i) any = any || page(i)->modified();
  if (apply_) apply_->setEnabled(any);
}

void PropertySheet::reject() {
  for (int i = 0; i < tabs_->count(); ++i)
    if (page(i)->initialised()) page(i)->onCancel();
  QDialog::reject();
}

}  // namespace plat::ui
