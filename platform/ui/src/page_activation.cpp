#include <plat/ui/page_activation.h>

#include <QEvent>
#include <QPointer>
#include <QTabWidget>

namespace plat::ui {

namespace {

ActivePropertyPage* activePage(PropertySheet& sheet, int index) {
  if (index < 0 || index >= sheet.pageCount()) return nullptr;
  return dynamic_cast<ActivePropertyPage*>(sheet.page(index));
}

// Enters the first page when the sheet first shows.
class FirstShowFilter : public QObject {
 public:
  explicit FirstShowFilter(PropertySheet& sheet, QTabWidget& tabs) : QObject(&sheet), sheet_(sheet), tabs_(tabs) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == &sheet_ && e->type() == QEvent::Show && !done_) {
      done_ = true;
      if (ActivePropertyPage* p = activePage(sheet_, tabs_.currentIndex())) p->onSetActive();
    }
    return false;
  }

 private:
  PropertySheet& sheet_;
  QTabWidget& tabs_;
  bool done_ = false;
};

}  // namespace

void trackPageActivation(PropertySheet& sheet) {
  QTabWidget* tabs = sheet.findChild<QTabWidget*>();
  if (!tabs) return;
  sheet.installEventFilter(new FirstShowFilter(sheet, *tabs));
  auto current = std::make_shared<int>(tabs->currentIndex());
  auto reverting = std::make_shared<bool>(false);
  QPointer<PropertySheet> guard(&sheet);
  QObject::connect(tabs, &QTabWidget::currentChanged, &sheet, [guard, tabs, current, reverting](int index) {
    if (!guard || *reverting) return;
    if (ActivePropertyPage* left = activePage(*guard, *current); left && index != *current) {
      if (!left->onKillActive()) {
        *reverting = true;
        tabs->setCurrentIndex(*current);
        *reverting = false;
        return;
      }
    }
    *current = index;
    if (ActivePropertyPage* entered = activePage(*guard, index)) {
      entered->initialiseOnce();
      entered->onSetActive();
    }
  });
}

}  // namespace plat::ui
