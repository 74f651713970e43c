// A second process that hosts a plug-in bar: it loads the sending places
// from the registry, shows a bar in a window of its own and reports to the
// window named on its command line what reaches it.
#include <plat/message.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/window_handle.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "bar_support.h"
#include "plugin_bar_host.h"
#include "pluginbar/bar_exports.h"
#include <adjunct/pluginbar/bar_state.h>

NV_ENTRY uint32_t PluginWndCreate(uint32_t parent, const adjunct::pluginbar::BarRectArg* rect, uint32_t id,
                                  uint32_t base);
NV_ENTRY int32_t PluginWndDestroy();

namespace pb = adjunct::pluginbar;
namespace msg = plat::message;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const msg::HWND report = msg::HWND(std::strtoul(argv[1], nullptr, 10));
  QApplication app(argc, argv);
  int rc = 0;
  {
    plat::qt::MessagePump pump;
    pb::BarState& bar = adjtest::freshBarState();
    bar.table.count = pb::LoadPluginApplicationList(bar.place, pb::kPluginCapacity, bar.table);
    auto host = std::make_unique<QWidget>();
    host->resize(600, 100);
    msg::HWND hostWnd = 0;
    hostWnd = plat::ui::attachWindowHandle(host.get(), "Bar Host", [&](msg::HWND, uint32_t m, uint64_t, int64_t) {
      const pb::PluginTable& t = pb::barState().table;
      if (m == barhost::kBase + pb::kNotifyListChanged) {
        int32_t width = t.count ? t.apps[0].buttonRect.right - t.apps[0].buttonRect.left : 0;
        msg::postMessage(report, barhost::kListChanged, pb::visibleCount(t), width);
      } else if (m == barhost::kTakeGuard) {
        msg::postMessage(report, barhost::kGuard, pb::takeSetupGuard(pb::barState().place, hostWnd) ? 1 : 0, 0);
      } else if (m == barhost::kQuit) {
        QTimer::singleShot(0, &app, [&] { app.quit(); });
      }
      return int64_t(0);
    });
    pb::BarRectArg r{0, 0, 600, 80};
    uint32_t barWnd = PluginWndCreate(hostWnd, &r, 1, barhost::kBase);
    host->show();
    msg::postMessage(report, barhost::kReady, barWnd, 0);
    // A host left alone ends by itself.
    QTimer::singleShot(30000, &app, [&] { app.exit(5); });
    rc = barWnd ? app.exec() : 3;
    // The bar goes before its host and before the application.
    PluginWndDestroy();
    host.reset();
  }
  return rc;
}
