// One input read as each reply of the device that the status monitor takes
// apart: the parsers must take any bytes and keep the status list in order.
#include <sentinel/printer_data.h>
#include <sentinel/trace.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool hooked = (sentinel::SetTraceHook([](const std::string&) {}), true);
  (void)hooked;
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  sentinel::CPrinterData printer;
  printer.ReadInfoID(reply);
  printer.ReadInfoStatus(reply);
  printer.ReadInfoConfig(reply);
  printer.ReadInfoPageCount(reply);
  bool found = false;
  sentinel::CPrinterData::ReadTextObjectList(reply, "Mfpsts.cfg", found);
  // The status list stays in ascending order of its numbers.
  const auto& list = printer.m_PrinterInfoData.Status.list;
  for (size_t i = 1; i < list.size(); ++i)
    if (list[i - 1].number >= list[i].number) std::abort();
  return 0;
}
