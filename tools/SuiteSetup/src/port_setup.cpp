// The port registry setup: its definition file Pset.cfg in the program
// folder, which lists the ports and serial line settings the device stack
// takes, under the device stack's own key and value names.
#include "steps.h"

#include <plat/file.h>
#include <plat/path.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace suitesetup {

namespace {

struct Entry {
  const char* number;
  const char* text;
};

void list(std::ostream& out, const char* section, const char* countKey, const char* numberKey, const char* label,
          const char* valueName, std::initializer_list<Entry> entries) {
  out << "[" << section << "]\r\nSetup=1\r\n" << countKey << "=" << entries.size() << "\r\n";
  int i = 0;
  for (const Entry& e : entries) {
    out << numberKey << i << "=" << e.number << "\r\nText" << i << "=" << e.text << "\r\n";
    ++i;
  }
  out << "String=" << label << "\r\nRegistryKey=" << valueName << "\r\n";
}

std::string definition(const std::string& subkey, const std::string& installedPort) {
  // The device stack's key, SOFTWARE\<maker>\<family>\<product>.
  std::string parts[4];
  std::stringstream path(subkey);
  for (std::string& part : parts) std::getline(path, part, '\\');
  std::ostringstream out;
  out << "[Port Setup]\r\nCaption=Device Port\r\n"
      << "Information=The port and line settings of the device connection.\r\n"
      << "OKButton=OK\r\nCancelButton=Cancel\r\n"
      << "[Registry Class]\r\nRoot=HKEY_LOCAL_MACHINE\r\nSubRoot=" << parts[0] << "\r\nManufacturer=" << parts[1]
      << "\r\nProductFamily=" << parts[2] << "\r\nProductName=" << parts[3] << "\r\n";
  // The installed port is among the entries, so that the port setup shows
  // it and its OK keeps it.
  std::vector<std::string> ports = {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "USB1"};
  if (!installedPort.empty() && std::find(ports.begin(), ports.end(), installedPort) == ports.end())
    ports.push_back(installedPort);
  out << "[Port]\r\nSetup=1\r\nNumOfPort=" << ports.size() << "\r\n";
  int i = 0;
  for (const std::string& port : ports) out << "Port" << i++ << "=" << port << "\r\n";
  out << "String=Port\r\nRegistryKey=Port Name\r\n";
  list(out, "Baud Rate", "NumOfRate", "Rate", "Baud rate", "Baud Rate",
       {{"9600", "9600"}, {"19200", "19200"}, {"38400", "38400"}, {"57600", "57600"}, {"115200", "115200"}});
  list(out, "Data Bit", "NumOfDataBit", "Bit", "Data bits", "Byte Size", {{"7", "7"}, {"8", "8"}});
  list(out, "Parity", "NumOfParity", "Parity", "Parity", "Parity", {{"0", "None"}, {"1", "Odd"}, {"2", "Even"}});
  list(out, "Stop Bits", "NumOfStopBit", "StopBit", "Stop bits", "Stop Bits", {{"0", "1"}, {"1", "1.5"}, {"2", "2"}});
  list(out, "Flow Control", "NumOfControl", "Control", "Flow control", "Flow Control",
       {{"0", "None"}, {"1", "Hardware (RTS/CTS)"}});
  return out.str();
}

}  // namespace

bool installPortSetup(const Options&, Installation& out) {
  const std::string file = plat::path::join(out.programFolder, "Pset.cfg");
  // Replaced whole: a run the disk stops keeps the file an earlier run wrote.
  const std::string text = definition(out.subkey, out.portName);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  if (plat::file::replaceContent(file, std::span(bytes, text.size())) != plat::file::Status::Ok) {
    return failOnFileSystem(out, "cannot write " + file);
  }
  out.report.push_back("Port setup: " + file);
  return true;
}

}  // namespace suitesetup
