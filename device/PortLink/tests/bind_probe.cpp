// A process that binds PortLink's port drivers once, as a program does at
// PortLink's load: run in the program folder with the settings installed,
//   portlink_bind_probe open SUBKEY   loads PortLink and opens the port
//   portlink_bind_probe usb SUBKEY    the same after asking PtlUsb for devices
// (SUBKEY the settings' key that PtlCtrl.cfg names).
// Exit codes: 1 the load refused, 2 the open failed, 3 opened; 10 PtlUsb
// does not load, 11 a USB printer is attached, 12 PtlUsb opened one anyway.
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 90;
  if (std::strcmp(argv[1], "open") == 0) return loadAndOpen(argv[2]);
  if (std::strcmp(argv[1], "usb") == 0) return usbThenOpen(argv[2]);
  return 90;
}
