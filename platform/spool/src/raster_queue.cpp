// The PPD of a suite queue: its driver's PPD with comment lines naming the
// defaults it was made with; for a graphics driver also a filter line that
// sends other programs' jobs, once CUPS has made raster of them, through
// the suite's raster filter, a pre-filter line for the PDF CUPS makes
// raster of, and a filter line that takes that PDF to the suite's PDF
// filter.
#include <plat/file.h>
#include <plat/path.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <plat/spool_raster.h>

#include "internal.h"

namespace plat::spool::detail {

namespace {

std::string queueReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

bool borderlessPaper(std::string_view ppdText) {
  const PpdChoices choices = readPpdChoices(ppdText);
  const auto same = [](double a, double b) { return a > b - 0.5 && a < b + 0.5; };
  for (const PpdChoices::PageSize& p : choices.pageSizes)
    if (p.keyword == choices.defaultImageableArea)
      return p.width > 0 && p.length > 0 && same(p.imageLeft, 0) && same(p.imageBottom, 0) &&
             same(p.imageRight, p.width) && same(p.imageTop, p.length);
  return false;
}

bool filterRenders(const DriverInfo& driver) {
  std::error_code ec;
  if (!std::filesystem::exists(plat::path::join(plat::path::programFolder(), "NvRasterFilter"), ec)) return false;
  // Only a graphics driver (one that exports DrvEnableDriver) renders raster.
  const std::string image = queueReadAll(driver.driverPath);
  return image.find(std::string("DrvEnableDriver\0", 16)) != std::string::npos;
}

namespace {

// The lines of a PPD text, each without its line end.
std::vector<std::string_view> ppdLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// "KEY" and "VALUE" of a line "<prefix>KEY: VALUE", by default "*DefaultKEY: VALUE".
bool defaultLine(std::string_view line, std::string_view& key, std::string_view& value,
                 std::string_view prefix = "*Default") {
  if (!line.starts_with(prefix)) return false;
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  key = line.substr(prefix.size(), colon - prefix.size());
  value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return !key.empty();
}

}  // namespace

std::string ppdWithoutDefaults(std::string_view text) {
  std::string out;
  std::string_view key, value;
  for (const std::string_view line : ppdLines(text))
    if (!defaultLine(line, key, value)) out.append(line).push_back('\n');
  return out;
}

namespace {

// A queue PPD keeps, as comments, the *Default choices of the PPD it was
// made from ("*%NvMadeDefault KEY: VALUE"): a choice of the queue that is
// still the one it was made with is no choice of its administrator's, and
// gives way to a later driver's new default.  A choice kept through a
// refresh that equals the new driver's default is marked
// ("*%NvChosenDefault KEY") and stays a choice whatever value it has: the
// made line, always the new driver's, no longer tells it from one made.
constexpr std::string_view kMadeDefault = "*%NvMadeDefault ";
constexpr std::string_view kChosenDefault = "*%NvChosenDefault ";

using Defaults = std::vector<std::pair<std::string_view, std::string_view>>;

// The value `defaults` names for `key`, or nothing.
const std::string_view* valueOf(const Defaults& defaults, std::string_view key) {
  const auto at = std::find_if(defaults.begin(), defaults.end(), [&](const auto& d) { return d.first == key; });
  return at == defaults.end() ? nullptr : &at->second;
}

// "KEY" of a line "*%NvChosenDefault KEY".
bool chosenLine(std::string_view line, std::string_view& key) {
  if (!line.starts_with(kChosenDefault)) return false;
  key = line.substr(kChosenDefault.size());
  while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
  return !key.empty();
}

// The *Default choices made on a queue: those marked as chosen, and those
// other than the ones it was made with (all of them where it names none it
// was made with: a queue of an earlier build, or one given its driver's own
// PPD, whose choices are known only where they differ from a driver's).
struct QueueChoices {
  Defaults chosen;
  bool known = false;
};
QueueChoices queueChoicesOf(std::string_view from) {
  Defaults all, made;
  std::vector<std::string_view> marked;
  std::string_view key, value;
  for (const std::string_view line : ppdLines(from)) {
    if (defaultLine(line, key, value)) all.emplace_back(key, value);
    if (defaultLine(line, key, value, kMadeDefault)) made.emplace_back(key, value);
    if (chosenLine(line, key)) marked.push_back(key);
  }
  if (!made.empty())
    std::erase_if(all, [&](const auto& d) {
      return std::find(marked.begin(), marked.end(), d.first) == marked.end() &&
             std::find(made.begin(), made.end(), d) != made.end();
    });
  return {std::move(all), !made.empty()};
}

}  // namespace

std::string madeDefaultsRecord(std::string_view ppd) {
  std::string out;
  std::string_view key, value;
  for (const std::string_view line : ppdLines(ppd))
    if (defaultLine(line, key, value)) out.append(kMadeDefault).append(key).append(": ").append(value).push_back('\n');
  return out;
}

std::string ppdWithDefaultsOf(std::string_view ppd, std::string_view from) {
  const QueueChoices was = queueChoicesOf(from);
  std::string_view key, value;
  const std::vector<std::string_view> lines = ppdLines(ppd);
  // A choice is carried over only where this PPD offers it: "*KEY VALUE/..."
  // or "*KEY VALUE: ...".
  const auto offers = [&](std::string_view k, std::string_view v) {
    const std::string start = "*" + std::string(k) + " " + std::string(v);
    return std::any_of(lines.begin(), lines.end(), [&](std::string_view l) {
      return l.starts_with(start) && l.size() > start.size() && (l[start.size()] == '/' || l[start.size()] == ':');
    });
  };
  // Each choice that stays takes the place of this PPD's default; one known
  // to be chosen that equals it is marked under it.  The made lines are
  // this PPD's own.
  std::string out;
  for (const std::string_view line : lines) {
    if (chosenLine(line, key)) continue;
    const std::string_view* choice = nullptr;
    if (defaultLine(line, key, value) && (choice = valueOf(was.chosen, key)) &&
        (*choice == value || offers(key, *choice))) {
      out.append("*Default").append(key).append(": ").append(*choice);
      if (was.known && *choice == value) out.append("\n").append(kChosenDefault).append(key);
    } else out.append(line);
    out.push_back('\n');
  }
  return out;
}

std::string pdfPrefilterLine() {
  std::error_code ec;
  const std::string prefilter = plat::path::join(plat::path::programFolder(), "NvPdfPrefilter");
  return std::filesystem::exists(prefilter, ec) ? "*cupsPreFilter: \"application/vnd.cups-pdf 0 " + prefilter + "\"\n"
                                                : std::string();
}

QueuePpd queuePpdOf(const DriverInfo& driver) {
  QueuePpd out;
  if (driver.dataFile.empty()) return out;
  const std::string filter = plat::path::join(plat::path::programFolder(), "NvRasterFilter");
  std::error_code ec;
  const std::string& driverPpd = out.driverPpd = queueReadAll(driver.dataFile);
  if (driverPpd.empty()) {
    out.unusable = true;
    return out;
  }
  // Every queue PPD names the defaults it was made with, whatever filters
  // its driver's jobs take.
  std::string ppd = driverPpd, line;
  if (filterRenders(driver) && driverPpd.find("*cupsFilter") == std::string::npos) {
    ppd = rasterQueuePpdText(driverPpd);
    line = "*cupsFilter2: \"application/vnd.cups-raster " + std::string(kRasterJobMime) + " 0 " + filter + "\"\n";
    // PDF pages lose their empty transparency groups before Ghostscript sees them.
    line += pdfPrefilterLine();
    // PDF goes to the filter that rasterises its pages in parallel and hands
    // the raster to NvRasterFilter: the cheaper road than gstoraster's.
    const std::string pdfFilter = plat::path::join(plat::path::programFolder(), "NvPdfRaster");
    if (std::filesystem::exists(pdfFilter, ec))
      line += "*cupsFilter2: \"application/vnd.cups-pdf " + std::string(kRasterJobMime) + " 0 " + pdfFilter + "\"\n";
  }
  line += madeDefaultsRecord(ppd);
  // After the first line (the PPD's *PPD-Adobe header).
  const auto eol = ppd.find('\n');
  ppd.insert(eol == std::string::npos ? ppd.size() : eol + 1, line);
  out.text = std::move(ppd);
  return out;
}

std::string temporaryPpdOf(std::string_view text) {
  std::error_code ec;
  std::string path;
  plat::file::File out;
  if (plat::file::createTemp(std::filesystem::temp_directory_path(ec).string(), "queue-ppd", path, out) !=
      plat::file::Status::Ok)
    return {};
  const bool ok = out.write(text.data(), text.size()) == plat::file::Status::Ok;
  out.close();
  if (!ok) {
    std::filesystem::remove(path, ec);
    return {};
  }
  return path;
}

}  // namespace plat::spool::detail
