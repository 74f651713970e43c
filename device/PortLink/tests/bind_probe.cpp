// A process that binds PortLink's port drivers once, as a program does at
// PortLink's load: run in the program folder with the settings installed,
//   portlink_bind_probe open SUBKEY   loads PortLink and opens the port
//   portlink_bind_probe usb SUBKEY    the same after asking PtlUsb for devices
//   portlink_bind_probe reload SUBKEY PtlUsb loaded, asked and unloaded again and again
// (SUBKEY the settings' key that PtlCtrl.cfg names).
// Exit codes: 1 the load refused, 2 the open failed, 3 opened; 10 PtlUsb
// does not load, 11 a USB printer is attached, 12 PtlUsb opened one anyway,
// 13 every reload asked for devices.
#include <mfp/settings.h>
#include <portlink/port_drivers.h>

#include <plat/library.h>
#include <plat/path.h>

#include <unistd.h>

#include <cstring>

namespace {

using OpenFn = int (*)(void*, mfp::MfpPortBlock*);

int loadAndOpen(const char* subkey) {
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return 1;
  plat::Library lib = plat::Library::load(plat::path::join(cwd, "PortLink.so"));
  if (!lib) return 1;
  mfp::MfpPortBlock block;
  mfp::InitPortBlockDefaults(block);
  mfp::ReadPortSettings(block, subkey, "PtlCtrl.cfg");
  return lib.function<OpenFn>("MfpPortOpen")(nullptr, &block) == 0 ? 3 : 2;
}

int usbThenOpen(const char* subkey) {
  plat::Library usb = plat::Library::load("PtlUsb.so");
  if (!usb) return 10;
  UsbDeviceList list;
  if (usb.function<UsbCountDeviceFn>("UsbCountDevice")(&list) > 0) return 11;
  if (usb.function<UsbOpenDriverFn>("UsbOpenDriver")("USB001", nullptr) >= 0) return 12;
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
  if (std::strcmp(argv[1], "usb") == 0) return usbThenOpen(argv[2]);
  if (std::strcmp(argv[1], "reload") == 0) return reloadUsb();
  return 90;
}
