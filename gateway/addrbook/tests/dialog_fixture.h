#pragma once
// Test support for the book's dialogs: modal dialogs answered step by step
// with real input, books on disk, and the controls by number.
#include <plat/registry.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/window_handle.h>
#include <testkit/qt_app.h>
#include <vornaddrbook/AddrDialogs.h>
#include <vornaddrbook/VornAddrBook.h>
#include <vornmfcx/CJListCtrl.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

#include "book_fixture.h"

namespace dialogtest {

// Runs one step for each modal dialog that becomes the active one, in
// order: a step waits for a dialog of its class and acts on it (clicks,
// keys) from the event loop, so that the dialog's own handlers may open
// further modal dialogs.
class ModalDriver {
 public:
  ModalDriver() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  ~ModalDriver() { timer_.stop(); }

  template <class D>
  ModalDriver& then(std::function<void(D&)> act) {
    steps_.push_back([act](QWidget* w) {
      auto* d = dynamic_cast<D*>(w);
      if (!d) return false;
      QPointer<QWidget> alive(w);
      QTimer::singleShot(0, [act, d, alive] {
        if (alive) act(*d);
      });
      return true;
    });
    return *this;
  }
  size_t pending() const { return steps_.size(); }

 private:
  void poll() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) {
      last_ = nullptr;
      return;
    }
    if (steps_.empty() || w == last_) return;
    if (steps_.front()(w)) {
      last_ = w;
      steps_.pop_front();
    }
  }

  QTimer timer_;
  std::deque<std::function<bool(QWidget*)>> steps_;
  QWidget* last_ = nullptr;
};

template <class W = QWidget>
W* item(const QWidget& dialog, int id) {
  W* w = plat::ui::dlgItem<W>(&dialog, id);
  EXPECT_NE(w, nullptr) << "control " << id;
  return w;
}

inline void click(const QWidget& dialog, int id) {
  auto* b = item<QAbstractButton>(dialog, id);
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->isEnabled() && b->isVisible()) << "control " << id;
  QTest::mouseClick(b, Qt::LeftButton);
}

inline void type(const QWidget& dialog, int id, const char* text) {
  auto* e = item<QLineEdit>(dialog, id);
  ASSERT_TRUE(e);
  e->setFocus();
  QTest::keyClicks(e, text);
}

inline QPoint rowCenter(const CCJListCtrl& list, int row) { return list.GetItemRect(row).center(); }

// Left, right and double clicks on a row of a list.
inline void clickRow(CCJListCtrl& list, int row, Qt::KeyboardModifiers mods = {}) {
  QTest::mouseClick(list.viewport(), Qt::LeftButton, mods, rowCenter(list, row));
}
inline void rightClickRow(CCJListCtrl& list, int row) {
  QTest::mouseClick(list.viewport(), Qt::RightButton, {}, rowCenter(list, row));
}
inline void doubleClickRow(CCJListCtrl& list, int row) {
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rowCenter(list, row));
}

inline std::vector<std::string> rows(const CCJListCtrl& list, int column = 0) {
  std::vector<std::string> texts;
  for (int r = 0; r < list.GetItemCount(); ++r) texts.push_back(list.GetItemText(r, column));
  return texts;
}
inline std::vector<std::string> aliases(const std::vector<CVornAddr*>& entries) {
  std::vector<std::string> texts;
  for (const CVornAddr* e : entries) texts.push_back(e->GetVornAddrAlias());
  return texts;
}
inline std::vector<std::string> aliases(const CVornAddrArray& entries) {
  std::vector<std::string> texts;
  for (const CVornAddr& e : entries) texts.push_back(e.GetVornAddrAlias());
  return texts;
}

// The items of the open pop-up menu, as "text" or "(text)" when greyed;
// then the item with `command` is clicked (0: the menu is closed).
inline std::vector<std::string> chooseFromMenu(int command) {
  std::vector<std::string> items;
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return items;
  QAction* chosen = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    items.push_back(a->isEnabled() ? a->text().toStdString() : "(" + a->text().toStdString() + ")");
    if (a->data().toInt() == command) chosen = a;
  }
  if (chosen) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
  if (menu->isVisible()) menu->close();  // nothing chosen, or a greyed item
  return items;
}

inline void setLocalMachineString(const char* key, const char* name, const std::string& value) {
  plat::registry::Key k;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, key, k), plat::registry::Result::Ok);
  ASSERT_EQ(k.setString(name, value), plat::registry::Result::Ok);
}
inline std::string localMachineString(const char* key, const char* name) {
  plat::registry::Key k;
  std::string v;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, key, k) != plat::registry::Result::Ok) return "-";
  return k.queryString(name, v) == plat::registry::Result::Ok ? v : "-";
}

// Book dialogs over a fresh suite root: a personal book named in the
// registry, message boxes answered OK unless a test scripts its own.
class DialogTest : public booktest::BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    testkit::qtApp();
    personal = path("Personal.tfb");
    setLocalMachineString(vornaddrbook::kBookKey, vornaddrbook::kPersonalFileValue, personal);
  }
  // The personal book, written out of order.
  void writePersonal(const CVornAddrArray& entries) {
    ASSERT_TRUE(CVornAddrBook::WriteAddrBookFile(personal.c_str(), entries) || entries.empty());
    boxes();
  }
  CVornAddrArray readPersonal() {
    CVornAddrArray out;
    EXPECT_TRUE(CVornAddrBook::ReadVornAddrBookFile(personal.c_str(), out));
    return out;
  }
  // A new script of one's own in place of the answers of the fixture.
  plat::ui::script::Script& ownScript() {
    script.reset();
    script = std::make_unique<plat::ui::script::Script>();
    return *script;
  }

  std::string personal;
};

}  // namespace dialogtest
