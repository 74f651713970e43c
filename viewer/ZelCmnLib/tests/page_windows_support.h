#pragma once
// What the page window tests share: the viewer's main window in this
// process (a widget whose handle answers the protocol's messages 12024 to
// 12030 from real documents and records the notifications it hears), the
// events pumped until a condition holds, and a choice from the open pop-up
// menu.
#include <plat/message.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/popup_menu.h>
#include <plat/ui/window_handle.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

#include "protocol/viewer_documents.h"
#include "protocol/viewer_protocol.h"

namespace zeltest {

class ViewerHost {
 public:
  ViewerHost() {
    widget.resize(900, 700);
    handle = plat::ui::attachWindowHandle(&widget, "ZelMainFrame",
                                          [this](plat::message::HWND, uint32_t m, uint64_t w, int64_t l) -> int64_t {
                                            if (m >= zel::protocol::kOpenImage && m <= zel::protocol::kGetImagePath) {
                                              messages.push_back(m);
                                              return documents.answer(m, w, l);
                                            }
                                            notes.emplace_back(m, l);
                                            return 0;
                                          });
    widget.show();
  }
  ~ViewerHost() { plat::ui::detachWindowHandle(&widget); }

  plat::qt::MessagePump pump;  // posted messages reach the windows in Qt's loop
  QWidget widget;
  plat::message::HWND handle = 0;
  zel::protocol::ViewerDocuments documents;
  std::vector<uint32_t> messages;
  std::vector<std::pair<uint32_t, int64_t>> notes;
};

inline bool pumpUntil(const std::function<bool()>& done) {
  return testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return done();
  });
}

// Chooses `command` from the pop-up menu that the next input opens, and
// keeps the states of its items.
struct PopupChoice {
  explicit PopupChoice(int command) {
    QTimer::singleShot(0, [this, command] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* a : menu->actions()) {
        items.push_back({plat::ui::commandOf(a), a->isEnabled(), a->isChecked()});
        if (plat::ui::commandOf(a) == command && a->isEnabled()) {
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
          return;
        }
      }
      menu->close();
    });
  }
  struct Item {
    int command;
    bool enabled, checked;
  };
  std::vector<Item> items;
};

}  // namespace zeltest
