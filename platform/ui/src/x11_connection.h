#pragma once
// The toolkit's own connection to the X server, for the few requests the
// toolkit does not make itself; null off X11 (offscreen, no application).
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace plat::ui {

inline xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace plat::ui
