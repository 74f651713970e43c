// The protocol system table: reading every device-stack setting into it,
// allocating and releasing its buffers.
#include <mfp/protocol_log.h>
#include <mfp/settings.h>
#include <mfp/system_table.h>

#include <plat/port.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/text.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace mfp {

namespace {

constexpr uint32_t kTableQueueSize = 2560;

void tableLog(const MfpSystemTable& table, const std::string& text) {
  WriteProtocolLog(&table.port, 0, text.c_str(), 0);
}

bool currentFolder(std::string& out) {
  std::vector<char> cwd(4096);
  if (::getcwd(cwd.data(), cwd.size()) == nullptr) return false;
  out = cwd.data();
  return true;
}

}  // namespace

uint8_t DriverModeOf(const char* value, uint8_t previous) {
  if (value == nullptr) return previous;
  const char* comma = std::strchr(value, ',');
  if (comma == nullptr) return previous;
  for (const char* c = comma + 1; *c != '\0'; ++c) {
    if (*c == ' ' || *c == '\t') continue;
    return (*c == 'D' || *c == 'd') ? 0 : 1;
  }
  return previous;
}

uint16_t MiscellaneousFlagsOf(const char* value) {
  uint16_t v = 0;
  for (int i = 0; value != nullptr && i < 4 && value[i] != '\0'; ++i) {
    const char c = value[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    v = static_cast<uint16_t>((v << 4) | digit);
  }
  return v;
}

std::string ChooseRedirectPort() {
  // Past COM9 the next number follows (COM10): the redirector opens its
  // port by the device name, which takes any number.
  unsigned highest = 0;
  for (const std::string& name : plat::port::comPortsInUse()) {
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0) continue;
    char* end = nullptr;
    const unsigned long n = std::strtoul(name.c_str() + 3, &end, 10);
    if (end == nullptr || *end != '\0' || n == 0 || n > 255) continue;
    if (n > highest) highest = static_cast<unsigned>(n);
  }
  return "COM" + std::to_string(highest + 1);
}

bool ReadMfpFolders(const char* mfpSubkey, char (&directory)[260], char (&inData)[260], char (&outData)[260],
                    char (&scannerData)[260]) {
  char text[260];
  struct Item {
    const char* name;
    char* field;
  } items[] = {{"Directory Path", directory},
               {"In Data Path", inData},
               {"Out Data Path", outData},
               {"Scanner Data Path", scannerData}};
  for (const Item& item : items) {
    text[0] = '\0';
    if (!ReadRegString(HKEY_LOCAL_MACHINE, mfpSubkey, item.name, text, sizeof text, "")) return false;
    // An empty folder stays empty (the current folder), never the root.
    std::string f = text;
    if (!f.empty() && f.back() != '/') f += '/';
    plat::text::copyToBuffer(item.field, 260, f);
  }
  return true;
}

int GetSystemValue(MfpSystemTable& table, int mode) {
  mode &= 0xFFFF;
  if (mode == 1) {
    if (table.lpJobBlock != nullptr) return kTableFailed;
    table.lpJobBlock = new (std::nothrow) MfpJobBlock{};
    if (table.lpJobBlock == nullptr) return kTableNoMemory;
    table.port.Sbuffsize = kInitialSbuffsize;
    // The table is packed: its pointer members are assigned directly, never
    // through pointers to them, which would be misaligned.
    const auto buffer = [] { return new (std::nothrow) uint8_t[kInitialSbuffsize](); };
    if ((table.port.lpsSendBuf = buffer()) == nullptr) return kTableNoMemory;
    if ((table.port.lpsRecvBuf = buffer()) == nullptr) return kTableNoMemory;
    if ((table.port.lpsExtBuf = buffer()) == nullptr) return kTableNoMemory;
    if ((table.port.lpsLocBuf = buffer()) == nullptr) return kTableNoMemory;
    return kTableOk;
  }
  if (mode != 0) return kTableOk;

  // 1. The current folder, its PtlCtrl.cfg and the scheduler caption.
  std::string cwd;
  if (!currentFolder(cwd)) return errno != 0 ? errno : kTableFailed;
  const std::string cfg = PtlCtrlPath();
  plat::profile::getString("DisplayItem", "SchedulerCaption", "", table.SchedulerCaption, sizeof table.SchedulerCaption,
                           cfg);
  // 2. The program folder, kept as the log folder.
  const InitializationKeys keys = ReadInitializationKeys(cfg);
  char directory[260] = {};
  if (!ReadRegString(HKEY_LOCAL_MACHINE, keys.subkey, "Directory Path", directory, sizeof directory, ""))
    return kTableSettingMissing;
  plat::text::copyToBuffer(table.port.LogDirectory, sizeof table.port.LogDirectory, directory);
  // 3. The program folder joins the search path.
  const char* oldPath = std::getenv("PATH");
  std::string path = oldPath ? oldPath : "";
  path += ':';
  path += directory;
  path += '/';
  if (::setenv("PATH", path.c_str(), 1) != 0) return errno;
  // 4. The port.
  ReadSettingString(HKEY_LOCAL_MACHINE, keys.subkey, "Port Name", table.port.PortName, sizeof table.port.PortName,
                    "LPT1", cfg);
  const int32_t kind = PortKindOf(table.port.PortName);
  if (kind == kPortUnknown) return kTableSettingMissing;
  table.port.PortKind = kind;
  plat::text::copyToBuffer(table.ProgramDirectory, sizeof table.ProgramDirectory, cwd);
  // 5. Link, log and serial settings of the subkey, in their order.
  auto dword = [&](const std::string& key, const char* name, uint32_t def) {
    uint32_t v = def;
    ReadSettingDword(HKEY_LOCAL_MACHINE, key, name, &v, def, cfg);
    return v;
  };
  const std::string& sub = keys.subkey;
  MfpPortBlock& p = table.port;
  p.CommandTimer = dword(sub, "Command Timer", 5);
  p.ResponseTimer = dword(sub, "Response Timer", 2);
  p.ObjectTimeout = dword(sub, "Object Timeout", 120000);
  p.EnquiryPollingTimer = dword(sub, "Enquiry Polling Timer", 3000);
  p.LogDataSize = dword(sub, "Log Data Size", 256);
  p.LogFileSize = dword(sub, "Log File Size", 2097152);
  p.Timeouts.ReceiveTimer1 = dword(sub, "Receive Timer1", 20);
  p.Timeouts.ReceiveTimer2 = dword(sub, "Receive Timer2", 0);
  p.Timeouts.ReceiveTimer3 = dword(sub, "Receive Timer3", 3000);
  p.Timeouts.SendTimer1 = dword(sub, "Send Timer1", 0);
  p.Timeouts.SendTimer2 = dword(sub, "Send Timer2", 3000);
  p.EraseFileSetting = dword(sub, "Erase File", 1);
  p.BaudRate = dword(sub, "Baud Rate", 19200);
  p.RtsFlow = dword(sub, "Rts Flow", 0);
  p.ByteSize = static_cast<uint8_t>(dword(sub, "Byte Size", 8));
  p.Parity = static_cast<uint8_t>(dword(sub, "Parity", 0));
  p.StopBits = static_cast<uint8_t>(dword(sub, "Stop Bits", 2));
  p.InQueueSize = kTableQueueSize;
  p.OutQueueSize = kTableQueueSize;
  p.FlowControl = dword(sub, "Flow Control", 0);
  p.DsrFlow = dword(sub, "Dsr Flow", 1);
  p.DtrControl = dword(sub, "Dtr Control", 1);
  p.DsrSensitivity = dword(sub, "Dsr Sensitivity", 1);
  table.EnableWriteFileError = dword(sub, "EnableWriteFileError", 0);
  char scratch[260];
  ReadSettingString(HKEY_LOCAL_MACHINE, sub, "Lpt DLL Name", scratch, sizeof scratch, "", cfg);
  ReadSettingString(HKEY_LOCAL_MACHINE, sub, "USB DLL Name", scratch, sizeof scratch, "", cfg);
  // 6. The platform: the NT line of Win32, always.
  table.Platform = kPlatformNt;
  // 7. The folders of mfp_subkey; a missing key fails every start.
  plat::text::copyToBuffer(table.MfpSubkey, sizeof table.MfpSubkey, keys.mfpSubkey);
  if (!ReadMfpFolders(keys.mfpSubkey.c_str(), table.port.MfpDirectory, table.InDataPath, table.OutDataPath,
                      table.ScannerDataPath))
    return kTableSettingMissing;
  // 8. Scheduler and job settings.
  const std::string& mfpKey = keys.mfpSubkey;
  table.port.ReceiveTimer = static_cast<uint16_t>(dword(mfpKey, "Receive Timer", 0));
  table.port.OutputTimer = static_cast<uint16_t>(dword(mfpKey, "Output Timer", 0));
  table.port.EndTimer = static_cast<uint16_t>(dword(mfpKey, "End Timer", 15));
  table.EventTimer = static_cast<uint16_t>(dword(mfpKey, "Event Timer", 1));
  char text[260];
  ReadSettingString(HKEY_LOCAL_MACHINE, mfpKey, "Fax Driver", text, sizeof text, ",M", cfg);
  tableLog(table, std::string("Fax Driver:") + text);
  table.port.FaxDriverMode = DriverModeOf(text, table.port.FaxDriverMode);
  ReadSettingString(HKEY_LOCAL_MACHINE, mfpKey, "Printer Driver", text, sizeof text, ",D", cfg);
  tableLog(table, std::string("Printer Driver:") + text);
  table.port.PrinterDriverMode = DriverModeOf(text, table.port.PrinterDriverMode);
  ReadSettingString(HKEY_LOCAL_MACHINE, mfpKey, "Miscellaneous Flags", text, sizeof text, "0013", cfg);
  tableLog(table, std::string("Miscellaneous Flags:") + text);
  table.port.MachineSetUpFlags = MiscellaneousFlagsOf(text);
  ReadSettingString(HKEY_LOCAL_MACHINE, mfpKey, "Ring3 DLL Name", table.Ring3DllName, sizeof table.Ring3DllName, "",
                    cfg);
  table.DCCloseWaitTimer = static_cast<uint16_t>(dword(mfpKey, "DCClose Wait Timer", 5));
  table.DisplayIcon = static_cast<int16_t>(dword(mfpKey, "Display Icon", 1));
  table.CfpStartFlag = static_cast<int16_t>(dword(mfpKey, "CFP Start Flag", 0));
  table.AtReadCount = static_cast<int16_t>(dword(mfpKey, "AT Read Count", 150));
  table.ReceiveNotice = static_cast<int16_t>(dword(mfpKey, "Receive Notice", 0));
  table.DataBaseReg = static_cast<int16_t>(dword(mfpKey, "DataBase Reg", 0));
  table.ScannerAppMode = static_cast<int16_t>(dword(mfpKey, "Scanner Application Mode", 0));
  table.ScannerFileFormat = static_cast<int16_t>(dword(mfpKey, "Scanner File Format", 0));
  table.ReceiveDataNotice = static_cast<int16_t>(dword(mfpKey, "Receive Data Notice", 0));
  ReadSettingString(HKEY_LOCAL_MACHINE, mfpKey, "Start Scanner Application", scratch, sizeof scratch, "", cfg);
  // 9. The redirector's COM port, chosen once when empty.
  text[0] = '\0';
  if (!ReadRegString(HKEY_LOCAL_MACHINE, mfpKey, "Redirect Port", text, sizeof text, "")) return kTableSettingMissing;
  if (text[0] == '\0') {
    const std::string chosen = ChooseRedirectPort();
    WriteRegString(HKEY_LOCAL_MACHINE, mfpKey, "Redirect Port", chosen.c_str(), static_cast<uint32_t>(chosen.size()));
    plat::text::copyToBuffer(text, sizeof text, chosen);
  }
  tableLog(table, std::string("Redirect Port:") + text);
  // 10. The network-scanner key, made when missing, and its seeds.
  plat::registry::Key ns;
  if (keys.nsSubkey.empty() ||
      plat::registry::Key::create(plat::registry::Hive::LocalMachine, keys.nsSubkey, ns) != plat::registry::Result::Ok)
    return kTableOk;
  ns = plat::registry::Key();
  dword(keys.nsSubkey, "Group ID Used", 0);
  dword(keys.nsSubkey, "Group ID", 0);
  dword(keys.nsSubkey, "Auto Update", 0);
  dword(keys.nsSubkey, "Lease Second", 240);
  return kTableOk;
}

int ReleaseSystem(MfpSystemTable& table) {
  // Frees one buffer and logs it; the packed members are read and assigned
  // directly.
  const auto release = [&table](uint8_t* buffer, const char* line) -> uint8_t* {
    if (buffer == nullptr) return nullptr;
    delete[] buffer;
    tableLog(table, line);
    return nullptr;
  };
  table.port.lpsLocBuf = release(table.port.lpsLocBuf, "Local Capabilities Buffer Free OK");
  table.port.lpsExtBuf = release(table.port.lpsExtBuf, "Extended Capabilities Buffer Free OK");
  table.port.lpsSendBuf = release(table.port.lpsSendBuf, "Send Buffer Free OK");
  table.port.lpsRecvBuf = release(table.port.lpsRecvBuf, "Receive Buffer Free OK");
  if (table.lpJobBlock != nullptr) {
    delete table.lpJobBlock;
    table.lpJobBlock = nullptr;
    tableLog(table, "Job Block Free OK");
  }
  return kTableOk;
}

}  // namespace mfp
