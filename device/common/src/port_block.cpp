// Defaults and settings of the port block.
#include <mfp/port_block.h>
#include <mfp/settings.h>

#include <plat/text.h>

#include <cstring>

namespace mfp {

namespace {
constexpr uint32_t kSerialQueueSize = 2560;
}

int32_t PortKindOf(const char* portName) {
  if (portName == nullptr) return kPortUnknown;
  if (std::strncmp(portName, "LPT", 3) == 0) return kPortParallel;
  if (std::strncmp(portName, "COM", 3) == 0) return kPortSerial;
  if (std::strncmp(portName, "USB", 3) == 0) return kPortUsb;
  return kPortUnknown;
}

void InitPortBlockDefaults(MfpPortBlock& port) {
  std::memset(&port, 0, sizeof port);
  port.CommandTimer = 5;
  port.ResponseTimer = 2;
  port.Sbuffsize = kInitialSbuffsize;
  plat::text::copyToBuffer(port.PortName, sizeof port.PortName, "LPT1");
  port.Timeouts = {20, 0, 3000, 0, 3000};
  port.LogFileSize = 2097152;
  port.LogDataSize = 256;
  port.ObjectTimeout = 120000;
  port.EnquiryPollingTimer = 3000;
  port.EraseFileSetting = 1;
  port.BaudRate = 19200;
  port.RtsFlow = 0;
  port.ByteSize = 8;
  port.Parity = 0;
  port.StopBits = 2;
  port.DsrFlow = 1;
  port.DtrControl = 1;
  port.DsrSensitivity = 1;
  port.InQueueSize = kSerialQueueSize;
  port.OutQueueSize = kSerialQueueSize;
  port.PortKind = kPortParallel;
  port.FlowControl = 0;
}

bool ReadPortSettings(MfpPortBlock& port, const char* subkeyPath, const char* cfgPath) {
  char directory[260] = {};
  if (!ReadRegString(HKEY_LOCAL_MACHINE, subkeyPath, "Directory Path", directory, sizeof directory, "")) return false;
  plat::text::copyToBuffer(port.LogDirectory, sizeof port.LogDirectory, directory);
  ReadSettingString(HKEY_LOCAL_MACHINE, subkeyPath, "Port Name", port.PortName, sizeof port.PortName, "LPT1", cfgPath);
  port.PortKind = PortKindOf(port.PortName);
  // The built-in defaults are those of a fresh block.
  MfpPortBlock defaults;
  InitPortBlockDefaults(defaults);
  auto dword = [&](const char* name, uint32_t def) {
    uint32_t v = def;
    ReadSettingDword(HKEY_LOCAL_MACHINE, subkeyPath, name, &v, def, cfgPath);
    return v;
  };
  auto byte = [&](const char* name, uint8_t def) { return static_cast<uint8_t>(dword(name, def)); };
  port.CommandTimer = dword("Command Timer", defaults.CommandTimer);
  port.ResponseTimer = dword("Response Timer", defaults.ResponseTimer);
  port.ObjectTimeout = dword("Object Timeout", defaults.ObjectTimeout);
  port.EnquiryPollingTimer = dword("Enquiry Polling Timer", defaults.EnquiryPollingTimer);
  port.LogDataSize = dword("Log Data Size", defaults.LogDataSize);
  port.LogFileSize = dword("Log File Size", defaults.LogFileSize);
  port.Timeouts.ReceiveTimer1 = dword("Receive Timer1", defaults.Timeouts.ReceiveTimer1);
  port.Timeouts.ReceiveTimer2 = dword("Receive Timer2", defaults.Timeouts.ReceiveTimer2);
  port.Timeouts.ReceiveTimer3 = dword("Receive Timer3", defaults.Timeouts.ReceiveTimer3);
  port.Timeouts.SendTimer1 = dword("Send Timer1", defaults.Timeouts.SendTimer1);
  port.Timeouts.SendTimer2 = dword("Send Timer2", defaults.Timeouts.SendTimer2);
  port.EraseFileSetting = dword("Erase File", defaults.EraseFileSetting);
  port.BaudRate = dword("Baud Rate", defaults.BaudRate);
  port.RtsFlow = dword("Rts Flow", defaults.RtsFlow);
  port.ByteSize = byte("Byte Size", defaults.ByteSize);
  port.Parity = byte("Parity", defaults.Parity);
  port.StopBits = byte("Stop Bits", defaults.StopBits);
  port.FlowControl = dword("Flow Control", defaults.FlowControl);
  port.DsrFlow = dword("Dsr Flow", defaults.DsrFlow);
  port.DtrControl = dword("Dtr Control", defaults.DtrControl);
  port.DsrSensitivity = dword("Dsr Sensitivity", defaults.DsrSensitivity);
  port.InQueueSize = kSerialQueueSize;
  port.OutQueueSize = kSerialQueueSize;
  return true;
}

}  // namespace mfp
