// PtlUsb: the USB driver plug-in over libusb-1.0.  The device is the first
// one with a printer interface (or the one that the port name "USB001" is
// registered to as "vvvv:pppp"); commands go over its bulk endpoints, the
// interrupt-in endpoint carries the device's events (ENQ ENQ ENQ for the
// scan button), and hot-plug tells when the cable is removed.
#include <portlink/port_drivers.h>

#include <plat/export.h>
#include <plat/last_error.h>
#include <plat/port.h>

#include <libusb-1.0/libusb.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int kPtlUsbHandle = 1;
constexpr uint8_t kPrinterClass = 7;

struct Endpoints {
  int interface = -1;
  uint8_t bulkIn = 0, bulkOut = 0, interruptIn = 0;
};

struct PtlUsb {
  libusb_context* context = nullptr;
  libusb_device_handle* handle = nullptr;
  Endpoints ep;
  libusb_hotplug_callback_handle hotplug = 0;
  bool hotplugRegistered = false;
  std::thread events;
  std::atomic<bool> stop{false};
  std::atomic<UsbCableRemovedCallback> removed{nullptr};
  std::atomic<UsbEventCallback> event{nullptr};
  unsigned readTimeoutMs = 3000, writeTimeoutMs = 3000;
  // Unloading the driver closes the port and ends libusb's context, whose
  // own threads would otherwise run on in code that is no longer mapped.
  ~PtlUsb();
};

PtlUsb& ptlUsb() {
  static PtlUsb u;
  return u;
}

bool ptlUsbContext() {
  PtlUsb& u = ptlUsb();
  return u.context != nullptr || libusb_init(&u.context) == 0;
}

// The vendor and product that a port name is registered to, if any.
bool registeredIds(const char* name, uint16_t& vendor, uint16_t& product) {
  const std::string v = plat::port::nativeDevice(name ? name : "");
  unsigned a = 0, b = 0;
  if (v.empty() || std::sscanf(v.c_str(), "%4x:%4x", &a, &b) != 2) return false;
  vendor = static_cast<uint16_t>(a);
  product = static_cast<uint16_t>(b);
  return true;
}

// The endpoints of the first printer interface (or, for a registered
// device, of the first interface with bulk endpoints both ways).
bool findEndpoints(libusb_device* dev, bool anyClass, Endpoints& out) {
  libusb_config_descriptor* config = nullptr;
  if (libusb_get_active_config_descriptor(dev, &config) != 0 || !config) return false;
  bool found = false;
  for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
    const libusb_interface& itf = config->interface[i];
    for (int a = 0; a < itf.num_altsetting && !found; ++a) {
      const libusb_interface_descriptor& d = itf.altsetting[a];
      if (!anyClass && d.bInterfaceClass != kPrinterClass) continue;
      Endpoints e;
      e.interface = d.bInterfaceNumber;
      for (int k = 0; k < d.bNumEndpoints; ++k) {
        const libusb_endpoint_descriptor& ed = d.endpoint[k];
        const int type = ed.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
        const bool in = (ed.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0;
        if (type == LIBUSB_TRANSFER_TYPE_BULK && in && !e.bulkIn) e.bulkIn = ed.bEndpointAddress;
        if (type == LIBUSB_TRANSFER_TYPE_BULK && !in && !e.bulkOut) e.bulkOut = ed.bEndpointAddress;
        if (type == LIBUSB_TRANSFER_TYPE_INTERRUPT && in && !e.interruptIn) e.interruptIn = ed.bEndpointAddress;
      }
      if (e.bulkIn && e.bulkOut) {
        out = e;
        found = true;
      }
    }
  }
  libusb_free_config_descriptor(config);
  return found;
}

// The devices that serve as ports, in bus order.
int listPorts(libusb_device** list, ssize_t n, libusb_device** first, Endpoints* firstEp) {
  uint16_t vendor = 0, product = 0;
  const bool registered = registeredIds("USB001", vendor, product);
  int count = 0;
  for (ssize_t i = 0; i < n; ++i) {
    libusb_device_descriptor dd{};
    if (libusb_get_device_descriptor(list[i], &dd) != 0) continue;
    if (registered && (dd.idVendor != vendor || dd.idProduct != product)) continue;
    Endpoints e;
    if (!findEndpoints(list[i], registered, e)) continue;
    if (count == 0) {
      if (first) *first = list[i];
      if (firstEp) *firstEp = e;
    }
    ++count;
  }
  return count;
}

// A failed open leaves why as the thread's last error, in the codes of the
// serial port: no device (unplugged, or gone while it was opened), a device
// node the user may not open, an interface another program has claimed.
int refuseOpen(int libusbError) {
  int error = EIO;
  switch (libusbError) {
    case LIBUSB_ERROR_ACCESS: error = EACCES; break;
    case LIBUSB_ERROR_BUSY: error = EBUSY; break;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND: error = ENODEV; break;
    case LIBUSB_ERROR_INVALID_PARAM: error = EINVAL; break;
    default: break;
  }
  plat::SetLastError(plat::port::errorFromErrno(error));
  return -1;
}

int LIBUSB_CALL onPtlUsbLeft(libusb_context*, libusb_device* dev, libusb_hotplug_event, void*) {
  PtlUsb& u = ptlUsb();
  if (u.handle && libusb_get_device(u.handle) == dev)
    if (auto cb = u.removed.load()) cb(0);
  return 0;
}

// Runs libusb's events and reads the interrupt endpoint.
void runPtlUsbEvents() {
  PtlUsb& u = ptlUsb();
  uint8_t bytes[64];
  while (!u.stop) {
    timeval tv{0, 50000};
    libusb_handle_events_timeout_completed(u.context, &tv, nullptr);
    if (!u.ep.interruptIn || !u.handle) continue;
    int got = 0;
    const int r = libusb_interrupt_transfer(u.handle, u.ep.interruptIn, bytes, sizeof bytes, &got, 50);
    if ((r == 0 || r == LIBUSB_ERROR_TIMEOUT) && got > 0) {
      if (auto cb = u.event.load()) cb(1, static_cast<uint32_t>(got), bytes);
    } else if (r == LIBUSB_ERROR_NO_DEVICE) {
      if (auto cb = u.removed.load()) cb(0);
      return;
    }
  }
}

}  // namespace

NV_ENTRY int UsbCountDevice(UsbDeviceList* list) {
  if (list == nullptr) return -1;
  std::memset(list, 0, sizeof *list);
  if (!ptlUsbContext()) return -1;
  libusb_device** devices = nullptr;
  const ssize_t n = libusb_get_device_list(ptlUsb().context, &devices);
  if (n < 0) return -1;
  list->count = listPorts(devices, n, nullptr, nullptr);
  if (list->count > 0) std::snprintf(list->firstName, sizeof list->firstName, "USB001");
  libusb_free_device_list(devices, 1);
  return list->count;
}

NV_ENTRY int UsbOpenDriver(const char* deviceName, UsbCableRemovedCallback removed) {
  PtlUsb& u = ptlUsb();
  if (deviceName == nullptr) return refuseOpen(LIBUSB_ERROR_INVALID_PARAM);
  if (u.handle) return refuseOpen(LIBUSB_ERROR_BUSY);
  if (!ptlUsbContext()) return refuseOpen(LIBUSB_ERROR_OTHER);
  libusb_device** devices = nullptr;
  const ssize_t n = libusb_get_device_list(u.context, &devices);
  if (n < 0) return refuseOpen(static_cast<int>(n));
  libusb_device* dev = nullptr;
  Endpoints ep;
  int result = -1;
  int opened = LIBUSB_ERROR_NO_DEVICE, claimed = LIBUSB_ERROR_OTHER;
  if (listPorts(devices, n, &dev, &ep) > 0 && (opened = libusb_open(dev, &u.handle)) == 0) {
    libusb_set_auto_detach_kernel_driver(u.handle, 1);
    if ((claimed = libusb_claim_interface(u.handle, ep.interface)) == 0) {
      u.ep = ep;
      u.removed = removed;
      if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) &&
          libusb_hotplug_register_callback(u.context, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, LIBUSB_HOTPLUG_NO_FLAGS,
                                           LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                           onPtlUsbLeft, nullptr, &u.hotplug) == 0)
        u.hotplugRegistered = true;
      u.stop = false;
      u.events = std::thread(runPtlUsbEvents);
      result = kPtlUsbHandle;
    } else {
      libusb_close(u.handle);
      u.handle = nullptr;
    }
  }
  libusb_free_device_list(devices, 1);
  if (result < 0) return refuseOpen(opened != 0 ? opened : claimed);
  return result;
}

NV_ENTRY int UsbCallBackInfo(int handle, int kind, UsbEventCallback event, int) {
  if (handle != kPtlUsbHandle || kind != 1 || !ptlUsb().handle) return -1;
  ptlUsb().event = event;
  return 0;
}

NV_ENTRY int UsbSetTimeOut(int handle, mfp::MfpTimeoutRecord timeouts) {
  if (handle != kPtlUsbHandle || !ptlUsb().handle) return -1;
  ptlUsb().readTimeoutMs = timeouts.ReceiveTimer3;
  ptlUsb().writeTimeoutMs = timeouts.SendTimer2;
  return 0;
}

NV_ENTRY int UsbWriteData(int handle, const void* buffer, uint32_t length, uint32_t* written, int) {
  PtlUsb& u = ptlUsb();
  if (written) *written = 0;
  if (handle != kPtlUsbHandle || !u.handle || buffer == nullptr) return -1;
  int done = 0;
  const int r = libusb_bulk_transfer(u.handle, u.ep.bulkOut, static_cast<unsigned char*>(const_cast<void*>(buffer)),
                                     static_cast<int>(length), &done, u.writeTimeoutMs);
  if (written) *written = static_cast<uint32_t>(done);
  return r == 0 || r == LIBUSB_ERROR_TIMEOUT ? 0 : -1;
}

NV_ENTRY int UsbReadData(int handle, void* buffer, uint32_t length, uint32_t* got, int) {
  PtlUsb& u = ptlUsb();
  if (got) *got = 0;
  if (handle != kPtlUsbHandle || !u.handle || buffer == nullptr) return -1;
  int done = 0;
  const int r = libusb_bulk_transfer(u.handle, u.ep.bulkIn, static_cast<unsigned char*>(buffer),
                                     static_cast<int>(length), &done, u.readTimeoutMs);
  if (got) *got = static_cast<uint32_t>(done);
  // A time-out brings what came, as a serial read would.
  return r == 0 || r == LIBUSB_ERROR_TIMEOUT ? 0 : -1;
}

NV_ENTRY int UsbCloseDriver(int handle) {
  PtlUsb& u = ptlUsb();
  if (handle != kPtlUsbHandle || !u.handle) return -1;
  u.stop = true;
  if (u.events.joinable()) {
    if (u.events.get_id() == std::this_thread::get_id()) u.events.detach();
    else u.events.join();
  }
  if (u.hotplugRegistered) libusb_hotplug_deregister_callback(u.context, u.hotplug);
  u.hotplugRegistered = false;
  libusb_release_interface(u.handle, u.ep.interface);
  libusb_close(u.handle);
  u.handle = nullptr;
  return 0;
}

namespace {

PtlUsb::~PtlUsb() {
  if (handle) UsbCloseDriver(kPtlUsbHandle);
  if (context) libusb_exit(context);
}

}  // namespace
