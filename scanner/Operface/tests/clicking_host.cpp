// The scanner host with clicks on its panel, for the TWAIN source's tests:
// the host itself (with its arguments), whose opened panel is worked as a
// user would (PanelClicks, the list entries from $OPERFACE_CLICKS_TYPE and
// $OPERFACE_CLICKS_RESOLUTION); at the Scan click the chosen area and list
// entries go into $OPERFACE_CLICKS_RECORD as "left top right bottom type
// resolution".
#include <scanhost/host.h>
#include "panel_clicks.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int entry(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::atoi(v) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  operface::testing::PanelClicks clicks(entry("OPERFACE_CLICKS_TYPE"), entry("OPERFACE_CLICKS_RESOLUTION"));
  bool recorded = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    clicks.step();
    if (!clicks.done() || recorded) return;
    recorded = true;
    const scanner::E_ManInfo& m = clicks.chosen();
    if (const char* path = std::getenv("OPERFACE_CLICKS_RECORD")) {
      if (FILE* f = std::fopen(path, "w")) {
        std::fprintf(f, "%u %u %u %u %u %u\n", m.Area.Left, m.Area.Top, m.Area.Right, m.Area.Bottom,
                     unsigned(m.Head.ImageType), unsigned(m.Head.Resolution));
        std::fclose(f);
      }
    }
  });
  poll.start(20);
  return scanhost::RunScanHost(std::vector<std::string>(argv + 1, argv + argc), scanhost::HostRoutines());
}
