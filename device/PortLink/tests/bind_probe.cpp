// A process that binds PortLink's port drivers once, as a program does at
// PortLink's load: run in the program folder with the settings installed,
//   portlink_bind_probe open SUBKEY   loads PortLink and opens the port
//   portlink_bind_probe why SUBKEY    the same; a failed open tells why
//   portlink_bind_probe usb SUBKEY    the same after asking PtlUsb for devices
//   portlink_bind_probe reload SUBKEY PtlUsb loaded, asked and unloaded again and again
// (SUBKEY the settings' key that PtlCtrl.cfg names).
// Exit codes: 1 the load refused, 2 the open failed, 3 opened; 10 PtlUsb
// does not load, 11 a USB printer is attached, 12 PtlUsb opened one anyway,
// 13 every reload asked for devices, 14 PtlUsb found no device and its
// failed open did not tell so; 40 + MfpPortOpenError() for an open that "why"
// saw fail.
#include <mfp/settings.h>
#include <portlink/port_drivers.h>

#include <plat/last_error.h>
#include <plat/library.h>
#include <plat/path.h>

#include <unistd.h>

#include <cstring>

namespace {

using OpenFn = int (*)(void*, mfp::MfpPortBlock*);
using OpenErrorFn = uint32_t (*)();

int loadAndOpen(const char* subkey, bool why = false) {
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return 1;
  plat::Library lib = plat::Library::load(plat::path::join(cwd, "PortLink.so"));
  if (!lib) return 1;
  mfp::MfpPortBlock block;
  mfp::InitPortBlockDefaults(block);
  mfp::ReadPortSettings(block, subkey, "PtlCtrl.cfg");
  if (lib.function<OpenFn>("MfpPortOpen")(nullptr, &block) == 0) return 3;
  return why ? 40 + static_cast<int>(lib.function<OpenErrorFn>("MfpPortOpenError")()) : 2;
}

int usbThenOpen(const char* subkey) {
  plat::Library usb = plat::Library::load("PtlUsb.so");
  if (!usb) return 10;
  UsbDeviceList list;
  const int devices = usb.function<UsbCountDeviceFn>("UsbCountDevice")(&list);
  if (devices > 0) return 11;
  if (usb.function<UsbOpenDriverFn>("UsbOpenDriver")("USB001", nullptr) >= 0) return 12;
  // Where libusb runs, no device found is told as a missing one.
  if (devices == 0 && plat::GetLastError() != plat::winerr::ERROR_FILE_NOT_FOUND) return 14;
  return loadAndOpen(subkey);
}

// libusb runs threads of its own: unloading the driver must end them first.
int reloadUsb() {
  for (int i = 0; i < 100; ++i) {
    plat::Library usb = plat::Library::load("PtlUsb.so");
    if (!usb) return 10;
    UsbDeviceList list;
    if (usb.function<UsbCountDeviceFn>("UsbCountDevice")(&list) < 0) return 2;
  }
  return 13;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 90;
  if (std::strcmp(argv[1], "open") == 0) return loadAndOpen(argv[2]);
  if (std::strcmp(argv[1], "why") == 0) return loadAndOpen(argv[2], true);
  if (std::strcmp(argv[1], "usb") == 0) return usbThenOpen(argv[2]);
  if (std::strcmp(argv[1], "reload") == 0) return reloadUsb();
  return 90;
}
