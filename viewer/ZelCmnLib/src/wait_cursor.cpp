/*
 * Holds a wait cursor override while the object lives, only where the application is a
 * QGuiApplication.
 */
#include "wait_cursor.h"

#include <plat/ui/cursors.h>

#include <QGuiApplication>

namespace zel {

WaitCursor::WaitCursor() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    override_ = std::make_unique<plat::ui::CursorOverride>(plat::ui::systemCursor(plat::ui::idc::Wait));
}

WaitCursor::~WaitCursor() = default;

}  // namespace zel
