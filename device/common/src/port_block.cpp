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
  if (!ReadRegString(HKEY_LOCAL_MACHINE, subkeyPath, "Directory Path", directory, sizeof directory, ""))
    return false;
  plat::text::copyToBuffer(port.LogDirectory, sizeof port.LogDirectory, directory);
  ReadSettingString(HKEY_LOCAL_MACHINE, subkeyPath, "Port Name", port.PortName, sizeof port.PortName, "LPT1",
                    cfgPath);
  port.PortKind = PortKindOf(port.PortName);
  auto dword = [&](const char* name, uint32_t def) {
    uint32_t v = def;
    ReadSettingDword(HKEY_LOCAL_MACHINE, subkeyPath, name, &v, def, cfgPath);
    return v;
  };
  port.CommandTimer = dword("Command Timer", 5);
  port.ResponseTimer = dword("Response Timer", 2);
  port.ObjectTimeout = dword("Object Timeout", 120000);
  port.EnquiryPollingTimer = dword("Enquiry Polling Timer", 3000);
  port.LogDataSize = dword("Log Data Size", 256);
  port.LogFileSize = dword("Log File Size", 2097152);
  port.Timeouts.ReceiveTimer1 = dword("Receive Timer1", 20);
  port.Timeouts.ReceiveTimer2 = dword("Receive Timer2", 0);
  port.Timeouts.ReceiveTimer3 = dword("Receive Timer3", 3000);
  port.Timeouts.SendTimer1 = dword("Send Timer1", 0);
  port.Timeouts.SendTimer2 = dword("Send Timer2", 3000);
  port.EraseFileSetting = dword("Erase File", 1);
  port.BaudRate = dword("Baud Rate", 19200);
  port.RtsFlow = dword("Rts Flow", 0);
  port.ByteSize = static_cast<uint8_t>(dword("Byte Size", 8));
  port.Parity = static_cast<uint8_t>(dword("Parity", 0));
  port.StopBits = static_cast<uint8_t>(dword("Stop Bits", 2));
  port.FlowControl = dword("Flow Control", 0);
  port.DsrFlow = dword("Dsr Flow", 1);
  port.DtrControl = dword("Dtr Control", 1);
  port.DsrSensitivity = dword("Dsr Sensitivity", 1);
  port.InQueueSize = kSerialQueueSize;
  port.OutQueueSize = kSerialQueueSize;
  return true;
}

}  // namespace mfp
