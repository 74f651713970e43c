// ScribeSelectSaveName: the save dialog of a scan.  It starts in the
// proposed file's folder with its name, offers the formats of the name
// record as filters, and leaves the chosen path, its format and a 1 in the
// open record.  Results: 0 chosen, 1 closed without a choice, -8 when the
// records are not usable or no dialog can be shown.
#include <scanner/image_file.h>

#include <plat/export.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/script.h>

#include <QApplication>

#include <cstring>
#include <string>
#include <vector>

namespace {

using scanner::kSaveFormats;
using scanner::kSaveFormatText;
using scanner::kScribeCancelled;
using scanner::kScribeFailed;
using scanner::ScribeSaveNameParam;
using scanner::ScribeScanOpenParam;

std::string field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The extensions of a filter such as "*.tif;*.tiff", without their dots.
std::vector<std::string> extensionsOf(const std::string& filter) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < filter.size()) {
    size_t end = filter.find_first_of("; ", at);
    if (end == std::string::npos) end = filter.size();
    const std::string pattern = filter.substr(at, end - at);
    if (pattern.starts_with("*.") && pattern.size() > 2 && pattern != "*.*") out.push_back(lower(pattern.substr(2)));
    at = end + 1;
  }
  return out;
}

std::string extensionOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return lower(path.substr(dot + 1));
}

}  // namespace

NV_ENTRY int32_t ScribeSelectSaveName(uint32_t, const ScribeSaveNameParam* names, ScribeScanOpenParam* open) {
  if (!names || !open || names->FormatCount == 0 || names->FormatCount > kSaveFormats) return kScribeFailed;
  if (!plat::ui::script::active() && !QApplication::instance()) return kScribeFailed;
  const size_t count = names->FormatCount;
  std::vector<std::vector<std::string>> extensions(count);
  plat::ui::FileDialog d;
  for (size_t k = 0; k < count; ++k) {
    const std::string filter = field(names->FormatFilter[k], kSaveFormatText);
    extensions[k] = extensionsOf(filter);
    d.filter += field(names->FormatName[k], kSaveFormatText) + " (" + filter + ")|" + filter + "|";
  }
  d.filter += "|";
  const std::string proposed = field(open->FileName, sizeof open->FileName);
  const size_t slash = proposed.find_last_of('/');
  d.folder = slash == std::string::npos ? field(names->Folder, sizeof names->Folder) : proposed.substr(0, slash);
  d.fileName = slash == std::string::npos ? proposed : proposed.substr(slash + 1);
  const auto formatOfExtension = [&](const std::string& ext) -> int {
    for (size_t k = 0; k < count; ++k)
      for (const std::string& e : extensions[k])
        if (e == ext) return int(k);
    return -1;
  };
  const int proposedFormat = formatOfExtension(extensionOf(proposed));
  d.filterIndex = proposedFormat < 0 ? 1 : proposedFormat + 1;
  const std::optional<plat::ui::FileChoice> choice = plat::ui::saveFileChoice(nullptr, d);
  if (!choice || choice->paths.empty() || choice->paths.front().empty()) return kScribeCancelled;
  std::string path = choice->paths.front();
  // The name's own extension picks the format; a name without one takes
  // the chosen filter's format and first extension.
  int format = formatOfExtension(extensionOf(path));
  if (format < 0) {
    format = std::clamp(choice->filterIndex, 1, int(count)) - 1;
    if (extensionOf(path).empty() && !extensions[size_t(format)].empty()) path += "." + extensions[size_t(format)][0];
  }
  if (path.size() >= sizeof open->FileName) return kScribeFailed;
  std::memset(open->FileName, 0, sizeof open->FileName);
  std::memcpy(open->FileName, path.data(), path.size());
  open->Format = names->FormatType[format];
  open->One = 1;
  return 0;
}
