/*
 * Turns a monitor view into the text lines a simulated device answers with, and stores them in the
 * device's state. ShowMonitorView writes the whole view, while SetMonitorStatus replaces the
 * status lines alone and leaves identity, configuration and page count as they were. Both go
 * through MfpStatusLines, so a status looks the same whichever way it was set.
 */
#include <devsim/mfp_monitor.h>

namespace devsim {
namespace {

// Number 0 means no suffix: 0 gives CODE, 2 gives CODE2.
std::string Numbered(const char* key, uint32_t number) {
  return number == 0 ? std::string(key) : key + std::to_string(number);
}

}  // namespace

std::string MfpStatusLines(const std::vector<MfpStatusCode>& status, bool online) {
  std::string out;
  for (const MfpStatusCode& s : status) {
    if (!s.code.empty()) out += Numbered("CODE", s.number) + "=" + s.code + "\r\n";
    if (!s.display.empty()) out += Numbered("DISPLAY", s.number) + "=\"" + s.display + "\"\r\n";
  }
  return out + (online ? "ONLINE=TRUE\r\n" : "ONLINE=FALSE\r\n");
}

std::string MfpConfigLines(const std::vector<std::pair<std::string, std::string>>& config) {
  std::string out;
  for (const auto& [key, value] : config) out += key + "=" + value + "\r\n";
  return out;
}

void ShowMonitorView(MfpDevice& device, const MfpMonitorView& view) {
  device.with([&](MfpDeviceState& s) {
    s.idLines = "\"" + view.id + "\"\r\n";
    s.statusLines = MfpStatusLines(view.status, view.online);
    s.textObjects["CONFIG"] = MfpConfigLines(view.config);
    // Erased rather than left empty, so that a model file from an earlier view does not stay
    // behind.
    if (view.modelFile.empty())
      s.textObjects.erase(kMfpModelFileObject);
    else
      s.textObjects[kMfpModelFileObject] = view.modelFile;
    s.pageCountLines = "PAGECOUNT=" + std::to_string(view.pageCount) + "\r\n";
  });
}

void SetMonitorStatus(MfpDevice& device, const std::vector<MfpStatusCode>& status, bool online) {
  device.with([&](MfpDeviceState& s) { s.statusLines = MfpStatusLines(status, online); });
}

}  // namespace devsim
