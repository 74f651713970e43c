#include "base/wait_cursor.h"

#include <plat/ui/cursors.h>

#include <QGuiApplication>
#include <QThread>

namespace zel {

WaitCursor::WaitCursor() {
  // The cursor is the user-interface thread's: a call made on a worker
  // thread leaves it alone.
  const QCoreApplication* app = QCoreApplication::instance();
  if (qobject_cast<const QGuiApplication*>(app) && QThread::currentThread() == app->thread())
    override_ = std::make_unique<plat::ui::CursorOverride>(plat::ui::systemCursor(plat::ui::idc::Wait));
}

WaitCursor::~WaitCursor() = default;

}  // namespace zel
