/*
 * Sounds Qt's beep and keeps an atomic count of the requests.
 */
#include <plat/ui/beep.h>

#include <QApplication>

#include <atomic>

namespace plat::ui {

namespace {
std::atomic<uint32_t> beepsSoFar{0};
}

void messageBeep() {
  // Counted even when no application object exists to sound it.
  ++beepsSoFar;
  if (QApplication::instance() != nullptr) QApplication::beep();
}

uint32_t beepCount() { return beepsSoFar.load(); }

}  // namespace plat::ui
