// DevSimUsb: a USB driver plug-in that reaches the simulated device through
// the pseudo-terminal registered under "USBnnn" for bulk data and the one
// under "USBnnn EVENTS" for the interrupt channel.  A watcher thread hands
// event bytes to the event callback and reports a hang-up of either side as
// a removed cable.  A test may hold its close or make it fail
// (DEVSIM_USB_CLOSE, below).
#include "sim_timeouts.h"

#include <portlink/port_drivers.h>

#include <plat/export.h>
#include <plat/port.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kSimUsbHandle = 1;

struct SimUsb {
  plat::port::SerialPort data;
  int eventFd = -1;
  std::thread watcher;
  std::atomic<bool> stop{false};
  std::atomic<UsbCableRemovedCallback> removed{nullptr};
  std::atomic<UsbEventCallback> event{nullptr};
};

SimUsb& simUsb() {
  static SimUsb s;
  return s;
}

void watchSimUsb() {
  SimUsb& s = simUsb();
  uint8_t bytes[64];
  while (!s.stop) {
    pollfd p[2] = {{s.eventFd, POLLIN, 0}, {s.data.fd(), 0, 0}};
    if (::poll(p, 2, 50) <= 0) continue;
    if ((p[0].revents | p[1].revents) & (POLLHUP | POLLERR)) {
      if (auto cb = s.removed.load()) cb(0);
      return;
    }
    if (p[0].revents & POLLIN) {
      const ssize_t n = ::read(s.eventFd, bytes, sizeof bytes);
      if (n > 0)
        if (auto cb = s.event.load()) cb(1, static_cast<uint32_t>(n), bytes);
    }
  }
}

void stopSimUsbWatcher() {
  SimUsb& s = simUsb();
  s.stop = true;
  if (s.watcher.joinable()) {
    if (s.watcher.get_id() == std::this_thread::get_id()) s.watcher.detach();
    else s.watcher.join();
  }
  if (s.eventFd >= 0) ::close(s.eventFd);
  s.eventFd = -1;
}

// What a test asks of the close, by DEVSIM_USB_CLOSE in the environment of
// the process that loaded the plug-in: "hold:READY:GO" writes the file READY
// and waits (up to 20 s) for the file GO before it closes; "fail" closes and
// reports a failure.  Anything else, or nothing, closes as usual.
struct CloseTrial {
  std::string ready, go;
  bool fail = false;
};
CloseTrial closeTrial() {
  CloseTrial t;
  const char* asked = std::getenv("DEVSIM_USB_CLOSE");
  const std::string text = asked != nullptr ? asked : "";
  if (text == "fail") {
    t.fail = true;
  } else if (text.rfind("hold:", 0) == 0) {
    const size_t colon = text.find(':', 5);
    if (colon != std::string::npos) {
      t.ready = text.substr(5, colon - 5);
      t.go = text.substr(colon + 1);
    }
  }
  return t;
}

}  // namespace

NV_ENTRY int UsbCountDevice(UsbDeviceList* list) {
  if (list == nullptr) return -1;
  std::memset(list, 0, sizeof *list);
  for (int n = 1; n <= 9; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "USB%03d", n);
    const std::string device = plat::port::nativeDevice(name);
    if (device.empty() || ::access(device.c_str(), F_OK) != 0) continue;
    if (list->count == 0) std::snprintf(list->firstName, sizeof list->firstName, "%s", name);
    ++list->count;
  }
  return list->count;
}

NV_ENTRY int UsbOpenDriver(const char* deviceName, UsbCableRemovedCallback removed) {
  SimUsb& s = simUsb();
  if (deviceName == nullptr || s.data.isOpen()) return -1;
  const std::string events = plat::port::nativeDevice(std::string(deviceName) + " EVENTS");
  if (!openSimPort(s.data, deviceName)) return -1;
  s.eventFd = events.empty() ? -1 : ::open(events.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s.eventFd < 0) {
    s.data.close();
    return -1;
  }
  s.removed = removed;
  s.stop = false;
  s.watcher = std::thread(watchSimUsb);
  return kSimUsbHandle;
}

NV_ENTRY int UsbCallBackInfo(int handle, int kind, UsbEventCallback event, int) {
  if (handle != kSimUsbHandle || kind != 1) return -1;
  simUsb().event = event;
  return 0;
}

NV_ENTRY int UsbSetTimeOut(int handle, mfp::MfpTimeoutRecord timeouts) {
  if (handle != kSimUsbHandle) return -1;
  return applySimTimeouts(simUsb().data, timeouts) ? 0 : -1;
}

NV_ENTRY int UsbWriteData(int handle, const void* buffer, uint32_t length, uint32_t* written, int) {
  if (handle != kSimUsbHandle) return -1;
  uint32_t n = 0;
  const bool ok = simUsb().data.write(buffer, length, n);
  if (written) *written = n;
  return ok ? 0 : -1;
}

NV_ENTRY int UsbReadData(int handle, void* buffer, uint32_t length, uint32_t* got, int) {
  if (handle != kSimUsbHandle) return -1;
  uint32_t n = 0;
  const bool ok = simUsb().data.read(buffer, length, n);
  if (got) *got = n;
  return ok ? 0 : -1;
}

NV_ENTRY int UsbCloseDriver(int handle) {
  if (handle != kSimUsbHandle) return -1;
  const CloseTrial trial = closeTrial();
  if (!trial.ready.empty()) {
    std::ofstream(trial.ready) << "1\n";
    for (int i = 0; i < 2000 && ::access(trial.go.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  stopSimUsbWatcher();
  const bool closed = simUsb().data.close();
  return closed && !trial.fail ? 0 : -1;
}
