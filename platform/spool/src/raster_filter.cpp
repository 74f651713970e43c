// CUPS raster into a suite printer's graphics driver.
#include "cups_library.h"
#include <plat/bytes.h>
#include <plat/gfx/surface.h>
#include <plat/spool_raster.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bit_rows.h"
#include "driver_host.h"

namespace plat::spool {

namespace {

std::string rasterLower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The raster cannot be printed (ERROR_INVALID_DATA).
constexpr uint32_t kRasterInvalidData = 13;

// What the page gives the driver: grey (0 black) or blue-green-red.
enum class RasterKind { kGrey, kInkGrey, kInkBit, kRgb, kRefused };

RasterKind kindOf(const cups_page_header2_t& h) {
  if (h.cupsColorOrder != CUPS_ORDER_CHUNKED) return RasterKind::kRefused;
  switch (h.cupsColorSpace) {
    case CUPS_CSPACE_W:
    case CUPS_CSPACE_SW:
      return h.cupsBitsPerColor == 8 && h.cupsBitsPerPixel == 8 ? RasterKind::kGrey : RasterKind::kRefused;
    case CUPS_CSPACE_K:
      if (h.cupsBitsPerPixel == 1) return RasterKind::kInkBit;
      return h.cupsBitsPerColor == 8 && h.cupsBitsPerPixel == 8 ? RasterKind::kInkGrey : RasterKind::kRefused;
    case CUPS_CSPACE_RGB:
    case CUPS_CSPACE_SRGB:
      return h.cupsBitsPerColor == 8 && h.cupsBitsPerPixel == 24 ? RasterKind::kRgb : RasterKind::kRefused;
    default: return RasterKind::kRefused;
  }
}

}  // namespace

std::string devmodeOptionText(std::span<const uint8_t> devmode) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(devmode.size() * 2);
  for (uint8_t b : devmode) text += {kDigits[b >> 4], kDigits[b & 15]};
  return text;
}

std::vector<uint8_t> devmodeFromOptionText(std::string_view text) {
  auto digit = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : -1;
  };
  if (text.size() % 2) return {};
  std::vector<uint8_t> out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out.push_back(uint8_t(hi << 4 | lo));
  }
  return out;
}

CupsOptions parseCupsOptions(const std::string& text) {
  CupsOptions out;
  cups_option_t* opts = nullptr;
  const int n = cupsParseOptions(text.c_str(), 0, &opts);
  for (int i = 0; i < n; ++i) out.emplace_back(opts[i].name, opts[i].value ? opts[i].value : "");
  cupsFreeOptions(n, opts);
  return out;
}

namespace {

bool rasterSameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view rasterTrim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "300dpi", "600x600dpi": dots per inch across and down; {0, 0} for anything else.
std::pair<int, int> rasterResolutionOf(std::string_view v) {
  if (v.size() < 4 || !rasterSameNoCase(v.substr(v.size() - 3), "dpi")) return {0, 0};
  v.remove_suffix(3);
  const std::string text(v);
  char* end = nullptr;
  const long x = std::strtol(text.c_str(), &end, 10);
  long y = x;
  if (end && *end == 'x') y = std::strtol(end + 1, &end, 10);
  if (!end || *end || x < 50 || x > 4800 || y < 50 || y > 4800) return {0, 0};
  return {int(x), int(y)};
}

// A PWG self-describing media name ("iso_a4_210x297mm", "na_letter_8.5x11in"):
// its size in points, or {0, 0}.
std::pair<double, double> rasterPwgSize(std::string_view v) {
  const auto under = v.rfind('_');
  if (under == std::string_view::npos) return {0, 0};
  std::string dims(v.substr(under + 1));
  double scale = 0;
  if (dims.size() > 2 && dims.compare(dims.size() - 2, 2, "mm") == 0) scale = 72.0 / 25.4;
  if (dims.size() > 2 && dims.compare(dims.size() - 2, 2, "in") == 0) scale = 72.0;
  if (scale == 0) return {0, 0};
  dims.resize(dims.size() - 2);
  char* end = nullptr;
  const double w = std::strtod(dims.c_str(), &end);
  if (!end || *end != 'x') return {0, 0};
  const double l = std::strtod(end + 1, &end);
  if (!end || *end || !(w > 0) || !(l > 0)) return {0, 0};
  return {w * scale, l * scale};
}

// The first n numbers of a PPD value, quoted or not ("612 792"): false when
// fewer than n are there.
bool ppdNumbers(std::string_view value, double* out, size_t n) {
  const std::string v(value.size() >= 2 && value.front() == '"' ? value.substr(1, value.size() - 2) : value);
  const char* from = v.c_str();
  for (size_t i = 0; i < n; ++i) {
    char* end = nullptr;
    out[i] = std::strtod(from, &end);
    if (end == from) return false;
    from = end;
  }
  return true;
}

// A device record as the driver's PPD gives it: a hex template beginning
// with the escape byte ("1B02006B04"), perhaps over several lines.
bool isDeviceRecord(std::string_view value) {
  size_t digits = 0;
  for (char c : value) {
    if (std::isxdigit(static_cast<unsigned char>(c))) ++digits;
    else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  const auto first = value.find_first_not_of(" \t\r\n");
  return digits >= 4 && rasterSameNoCase(value.substr(first, 2), "1B");
}

}  // namespace

PpdChoices readPpdChoices(std::string_view text) {
  PpdChoices out;
  std::vector<std::pair<std::string, std::array<double, 2>>> dimensions;
  std::vector<std::pair<std::string, std::array<double, 4>>> areas;
  // Keywords with a choice that is a device record, and the JCL options.
  std::vector<std::string_view> recorded, jcl;
  bool inQuote = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = text.substr(at, eol - at);
    at = eol + 1;
    // Inside a quoted value that runs over several lines.
    if (inQuote) {
      if (line.find('"') != std::string_view::npos) inQuote = false;
      continue;
    }
    if (line.size() < 2 || line[0] != '*' || line[1] == '%') continue;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view value = rasterTrim(line.substr(colon + 1));
    if (!value.empty() && value.front() == '"' && value.find('"', 1) == std::string_view::npos) inQuote = true;
    const std::string_view head = line.substr(1, colon - 1);
    const auto space = head.find_first_of(" \t");
    const std::string_view keyword = head.substr(0, space);
    if (keyword == "DefaultResolution") out.defaultResolution = rasterResolutionOf(value);
    if (keyword == "DefaultImageableArea") out.defaultImageableArea = std::string(value);
    if (space == std::string_view::npos) continue;
    std::string_view option = rasterTrim(head.substr(space + 1)), translation;
    if (const auto slash = option.find('/'); slash != std::string_view::npos) {
      translation = option.substr(slash + 1);
      option = option.substr(0, slash);
    }
    if (option.empty()) continue;
    if (!value.empty() && value.front() == '"') {
      const size_t open = static_cast<size_t>(value.data() - text.data());
      const size_t close = text.find('"', open + 1);
      if (close != std::string_view::npos && isDeviceRecord(text.substr(open + 1, close - open - 1)))
        recorded.push_back(keyword);
    }
    if (keyword == "OpenUI" || keyword == "JCLOpenUI") {
      if (option.size() > 1 && option.front() == '*') {
        out.options.emplace_back(option.substr(1));
        if (keyword == "JCLOpenUI") jcl.push_back(option.substr(1));
      }
    } else if (keyword == "PageSize") {
      out.pageSizes.push_back({std::string(option), std::string(translation), 0, 0});
    } else if (keyword == "PaperDimension") {
      std::array<double, 2> size{};
      if (ppdNumbers(value, size.data(), size.size()) && size[0] > 0 && size[1] > 0)
        dimensions.push_back({std::string(option), size});
    } else if (keyword == "ImageableArea") {
      std::array<double, 4> area{};
      if (ppdNumbers(value, area.data(), area.size())) areas.push_back({std::string(option), area});
    } else if (keyword == "InputSlot") {
      out.inputSlots.emplace_back(option);
    } else if (keyword == "Resolution") {
      const auto r = rasterResolutionOf(option);
      if (r.first) {
        out.resolutions.push_back(r);
        out.resolutionKeywords.emplace_back(option);
      }
    } else if (keyword == "ManualFeed") {
      out.manualFeed = true;
    }
  }
  for (auto& p : out.pageSizes) {
    for (const auto& [name, size] : dimensions)
      if (name == p.keyword) p.width = size[0], p.length = size[1];
    for (const auto& [name, a] : areas)
      if (name == p.keyword) p.imageLeft = a[0], p.imageBottom = a[1], p.imageRight = a[2], p.imageTop = a[3];
  }
  for (const std::string& o : out.options)
    if (std::find(recorded.begin(), recorded.end(), o) != recorded.end() ||
        std::find(jcl.begin(), jcl.end(), o) != jcl.end())
      out.deviceOptions.push_back(o);
  return out;
}

namespace {

// The PostScript CUPS's filters run in place of an option's device record:
// the raster's resolution and page size, nothing for any other option.
std::string postScriptFor(std::string_view keyword, std::string_view option, const PpdChoices& choices) {
  if (keyword == "Resolution") {
    const auto [x, y] = rasterResolutionOf(option);
    if (x) return "<</HWResolution[" + std::to_string(x) + " " + std::to_string(y) + "]>>setpagedevice";
  }
  if (keyword == "PageSize" || keyword == "PageRegion")
    for (const auto& size : choices.pageSizes)
      if (size.keyword == option && size.width > 0)
        return "<</PageSize[" + std::to_string(std::lround(size.width)) + " " +
               std::to_string(std::lround(size.length)) + "]>>setpagedevice";
  return {};
}

}  // namespace

std::string rasterQueuePpdText(std::string_view text) {
  const PpdChoices choices = readPpdChoices(text);
  // Only an option with device records has choices to empty (a JCL
  // option's are job-control lines, which CUPS sends only to a device).
  const std::vector<std::string>& options = choices.deviceOptions;
  std::string out;
  out.reserve(text.size() + 256);
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    size_t next = eol == std::string_view::npos ? text.size() : eol + 1;
    std::string_view entry = text.substr(at, next - at);
    const size_t colon = entry.find(':');
    const size_t quote = colon == std::string_view::npos ? std::string_view::npos : entry.find('"', colon);
    // A quoted value runs on to its closing quote, over lines if need be.
    if (entry.size() > 1 && entry[0] == '*' && entry[1] != '%' && quote != std::string_view::npos &&
        rasterTrim(entry.substr(colon + 1, quote - colon - 1)).empty()) {
      const size_t close = text.find('"', at + quote + 1);
      if (close == std::string_view::npos) {
        out.append(text.substr(at));
        break;
      }
      eol = text.find('\n', close);
      next = eol == std::string_view::npos ? text.size() : eol + 1;
      entry = text.substr(at, next - at);
      const std::string_view head = entry.substr(1, colon - 1);
      const auto space = head.find_first_of(" \t");
      const std::string_view keyword = head.substr(0, space);
      std::string_view option = space == std::string_view::npos ? std::string_view() : rasterTrim(head.substr(space + 1));
      option = option.substr(0, option.find('/'));
      const std::string_view value = text.substr(at + quote + 1, close - at - quote - 1);
      const bool isOption = !option.empty() && std::find(options.begin(), options.end(), keyword) != options.end();
      if (isDeviceRecord(value) && (isOption || keyword == "JobPatchFile")) {
        at = next;
        // A job patch is the device's alone: the queue's copy has none.
        if (keyword == "JobPatchFile") continue;
        out.append(entry.substr(0, colon + 1));
        out += " \"" + postScriptFor(keyword, option, choices) + "\"\n";
        continue;
      }
    }
    out.append(entry);
    at = next;
  }
  return out;
}

RasterSettings rasterSettingsFromOptions(const CupsOptions& options, const DevSettings& base) {
  return rasterSettingsFromOptions(options, base, RasterPrinter{});
}

RasterSettings rasterSettingsFromOptions(const CupsOptions& options, const DevSettings& base,
                                         const RasterPrinter& printer) {
  RasterSettings r;
  r.settings = base;
  const PpdChoices& ppd = printer.ppd;
  // A paper asked for by its size in points alone.
  auto bySize = [&](const std::string& name, double width, double length) {
    r.formName.clear();
    r.formPosition = 0;
    r.paperWidth = int16_t(std::lround(std::clamp(width, 0.0, 2000.0) * 254 / 72));
    r.paperLength = int16_t(std::lround(std::clamp(length, 0.0, 2000.0) * 254 / 72));
    r.warnings.push_back("paper " + name + " is no form of this printer; it is asked for by its size");
  };
  // A PageSize option of the PPD as the form of the printer it names.
  auto takePageSize = [&](const PpdChoices::PageSize& size) {
    for (size_t i = 0; i < printer.forms.size(); ++i) {
      const std::string& form = printer.forms[i].name;
      if (rasterSameNoCase(form, size.keyword) || (!size.text.empty() && rasterSameNoCase(form, size.text))) {
        r.formName = form;
        r.formPosition = uint16_t(i + 1);
        r.paperWidth = r.paperLength = 0;
        return;
      }
    }
    bySize(size.keyword, size.width, size.length);
  };
  // One piece of a PageSize or media value; false when nothing of the PPD matched.
  auto takeMedia = [&](std::string_view v, bool slotsToo) {
    for (const auto& size : ppd.pageSizes)
      if (rasterSameNoCase(size.keyword, v)) return takePageSize(size), true;
    if (slotsToo)
      for (size_t i = 0; i < ppd.inputSlots.size(); ++i)
        if (rasterSameNoCase(ppd.inputSlots[i], v)) return r.defaultSource = int16_t(256 + i), true;
    const auto [w, l] = rasterPwgSize(v);
    if (w > 0)
      for (const auto& size : ppd.pageSizes)
        if (std::abs(size.width - w) <= 3 && std::abs(size.length - l) <= 3) return takePageSize(size), true;
    // A custom size: "Custom.WxH" in points, or with a unit (mm, cm, in).
    if (v.size() > 7 && rasterSameNoCase(v.substr(0, 7), "custom.")) {
      std::string dims(v.substr(7));
      double scale = 1;
      for (const auto& [unit, points] : {std::pair{"mm", 72 / 25.4}, {"cm", 72 / 2.54}, {"in", 72.0}, {"pt", 1.0}})
        if (dims.size() > 2 && rasterSameNoCase(std::string_view(dims).substr(dims.size() - 2), unit)) {
          scale = points;
          dims.resize(dims.size() - 2);
        }
      char* end = nullptr;
      const double cw = std::strtod(dims.c_str(), &end);
      const double cl = end && *end == 'x' ? std::strtod(end + 1, &end) : 0;
      if (end && !*end && cw > 0 && cl > 0) return bySize(std::string(v), cw * scale, cl * scale), true;
    }
    // A printer without a PPD knows the common papers by name.
    if (ppd.pageSizes.empty()) {
      static const std::pair<const char*, uint16_t> kPapers[] = {{"a4", kPaperA4},         {"a3", kPaperA3},
                                                                 {"a5", kPaperA5},         {"b5", kPaperB5},
                                                                 {"letter", kPaperLetter}, {"legal", kPaperLegal}};
      const std::string lower = rasterLower(std::string(v));
      for (const auto& [key, id] : kPapers)
        if (lower == key || lower.rfind(std::string("iso_") + key + "_", 0) == 0 ||
            lower.rfind(std::string("na_") + key + "_", 0) == 0)
          return r.settings.paperId = id, true;
    }
    return false;
  };
  // CUPS made the raster at the PPD's default resolution unless the job
  // names another: the device must print at it whatever its own default.
  if (printer.imposed && ppd.defaultResolution.first) {
    r.printQuality = int16_t(ppd.defaultResolution.first);
    r.yResolution = int16_t(ppd.defaultResolution.second);
  }
  for (const auto& [name, raw] : options) {
    const std::string n = rasterLower(name), v = rasterLower(raw);
    if (n == "pagesize" || n == "pageregion") {
      if (!takeMedia(raw, false))
        r.warnings.push_back("paper " + raw + " is unknown to this printer; its default paper is used");
    } else if (n == "media") {
      // "A4", "iso_a4_210x297mm" or a list of a paper and a tray ("A4,Tray1").
      size_t at = 0;
      while (at <= raw.size()) {
        size_t comma = raw.find(',', at);
        if (comma == std::string::npos) comma = raw.size();
        const std::string piece(rasterTrim(std::string_view(raw).substr(at, comma - at)));
        if (!piece.empty() && !takeMedia(piece, true))
          r.warnings.push_back("media " + piece + " is unknown to this printer; its default is used");
        at = comma + 1;
      }
    } else if (n == "inputslot") {
      bool found = false;
      for (size_t i = 0; i < ppd.inputSlots.size() && !found; ++i)
        if (rasterSameNoCase(ppd.inputSlots[i], raw)) r.defaultSource = int16_t(256 + i), found = true;
      if (!found) r.warnings.push_back("paper source " + raw + " is unknown to this printer; its default is used");
    } else if (n == "manualfeed") {
      if (v == "true" || v == "on" || v == "yes" || v.empty()) r.defaultSource = 4;
    } else if (n == "resolution") {
      const auto res = rasterResolutionOf(raw);
      const bool offered = ppd.resolutions.empty() ||
                           std::find(ppd.resolutions.begin(), ppd.resolutions.end(), res) != ppd.resolutions.end();
      if (res.first && offered) {
        r.printQuality = int16_t(res.first);
        r.yResolution = int16_t(res.second);
      } else {
        r.warnings.push_back("resolution " + raw + " is not one of this printer's; its default is used");
      }
    } else if (n == "number-up") {
      const int up = std::atoi(v.c_str());
      // The pages already arrive imposed when an earlier filter did it.
      if (printer.imposed) continue;
      if (up == 1 || up == 2 || up == 4) r.nup = int16_t(up);
      else r.warnings.push_back("number-up " + raw + " is not offered by this printer; one page per sheet");
    } else if (n == "orientation-requested" || n == "landscape") {
      if (printer.imposed) continue;
      if (n == "landscape") r.settings.orientation = kLandscape;
      else r.settings.orientation = (v == "4" || v == "5") ? kLandscape : kPortrait;
    } else if (n == "copies") {
      const int c = std::atoi(v.c_str());
      r.copiesAsked = c >= 1 && c <= 9999;
      if (c >= 1 && c <= 99) {
        r.settings.copies = int16_t(c);
      } else if (c > 99 && c <= 9999) {
        r.settings.copies = 99;
        r.warnings.push_back(raw + " copies asked; the printer makes at most 99");
      }
    } else if (n == "collate") {
      r.settings.collate = v == "true" || v == "on" || v == "yes" || v.empty();
    } else if (n == "multiple-document-handling") {
      r.settings.collate = v == "separate-documents-collated-copies";
    } else if (n == "duplex") {
      r.duplex = v == "duplexnotumble" ? 2 : v == "duplextumble" ? 3 : 1;
    } else if (n == "sides") {
      r.duplex = v == "two-sided-long-edge" ? 2 : v == "two-sided-short-edge" ? 3 : 1;
    } else if (std::any_of(ppd.deviceOptions.begin(), ppd.deviceOptions.end(),
                           [&](const std::string& o) { return rasterSameNoCase(o, name); })) {
      // An option the device takes as its own record or as a job-control
      // line (toner save, stapling) has nothing here to carry it to the
      // driver; one whose choices are PostScript reaches it in the raster.
      r.warnings.push_back("the option " + name + "=" + raw +
                           " is not passed on to the device; the job prints with the printer's own setting of it");
    }
  }
  return r;
}

std::vector<uint8_t> rasterDevmode(const RasterSettings& s) {
  std::vector<uint8_t> dm = DriverHost::devmodeFor(s.settings);
  dm.resize(220, 0);
  uint32_t fields = bytes::le32(&dm[72]);
  // Without DM_COPIES the driver makes the copies the printer keeps as its default.
  if (!s.copiesAsked) fields &= ~uint32_t(0x100);
  if (s.duplex != 1) {
    fields |= 0x1000;
    bytes::putLe16(&dm[94], uint16_t(s.duplex));
  }
  if (!s.formName.empty()) {
    // The form by its position and its name; no size of its own.
    fields = (fields | 0x2 | 0x10000) & ~uint32_t(0x4 | 0x8);
    bytes::putLe16(&dm[78], s.formPosition);
    bytes::putLe16(&dm[80], 0);
    bytes::putLe16(&dm[82], 0);
    for (size_t i = 0; i < 31 && i < s.formName.size(); ++i) bytes::putLe16(&dm[102 + 2 * i], uint8_t(s.formName[i]));
  }
  if (s.formName.empty() && s.paperWidth > 0 && s.paperLength > 0) {
    // A size alone: neither the printer's paper number nor a form name.
    fields = (fields | 0x4 | 0x8) & ~uint32_t(0x2 | 0x10000);
    bytes::putLe16(&dm[78], 0);
    bytes::putLe16(&dm[80], uint16_t(s.paperLength));
    bytes::putLe16(&dm[82], uint16_t(s.paperWidth));
  }
  if (s.defaultSource) {
    fields |= 0x200;
    bytes::putLe16(&dm[88], uint16_t(s.defaultSource));
  }
  if (s.printQuality) {
    fields |= 0x400 | 0x2000;
    bytes::putLe16(&dm[90], uint16_t(s.printQuality));
    bytes::putLe16(&dm[96], uint16_t(s.yResolution ? s.yResolution : s.printQuality));
  }
  if (s.nup != 1) {
    fields |= 0x40;
    bytes::putLe16(&dm[180], uint16_t(s.nup));
  }
  bytes::putLe32(&dm[72], fields);
  return dm;
}

std::string defaultResolutionOption(const std::string& printer, std::string_view queuePpd, const CupsOptions& options) {
  // A DEVMODE that names no field: the device settles at the printer's
  // stored default.  A suite job's own DEVMODE, attached whole, settles it
  // as the driver will print the job.
  std::vector<uint8_t> dm = DriverHost::devmodeFor(DevSettings{.deviceName = printer});
  bytes::putLe32(&dm[72], 0);
  for (const auto& [name, value] : options) {
    if (rasterSameNoCase(name, "resolution")) return {};
    if (name == kDevmodeOption) dm = devmodeFromOptionText(value);
  }
  const std::unique_ptr<DriverHost> host = DriverHost::open(printer, dm);
  if (!host) return {};
  const std::pair<int, int> device{host->deviceCaps(caps::LogPixelsX), host->deviceCaps(caps::LogPixelsY)};
  const PpdChoices ppd = readPpdChoices(queuePpd);
  if (device == ppd.defaultResolution) return {};
  for (size_t i = 0; i < ppd.resolutions.size(); ++i)
    if (ppd.resolutions[i] == device) return "Resolution=" + ppd.resolutionKeywords[i];
  return {};
}

RasterPages::RasterPages(ssize_t (*read)(void* ctx, unsigned char* buf, size_t n), void* ctx)
    : raster_(cupsRasterOpenIO(read, ctx, CUPS_RASTER_READ)) {}

RasterPages::~RasterPages() {
  if (raster_) cupsRasterClose(static_cast<cups_raster_t*>(raster_));
}

RasterPages::Next RasterPages::next(const RasterDevice& dev, gfx::Surface& page, std::string& message,
                                    bool& truncated) {
  truncated = false;
  auto* raster = static_cast<cups_raster_t*>(raster_);
  cups_page_header2_t h;
  if (!raster || !cupsRasterReadHeader2(raster, &h)) return Next::kEnd;
  const std::string which = "page " + std::to_string(pages_ + 1) + ": ";
  const RasterKind kind = kindOf(h);
  if (kind == RasterKind::kRefused) {
    message = which + "raster of " + std::to_string(h.cupsBitsPerPixel) + " bits per pixel in colour space " +
              std::to_string(h.cupsColorSpace) + " cannot be printed on this device";
    return Next::kRefused;
  }
  if (!dev.scaled && (int(h.HWResolution[0]) != dev.dpiX || int(h.HWResolution[1]) != dev.dpiY)) {
    message = which + "raster at " + std::to_string(h.HWResolution[0]) + "x" + std::to_string(h.HWResolution[1]) +
              " dpi, the device prints at " + std::to_string(dev.dpiX) + "x" + std::to_string(dev.dpiY) + " dpi";
    return Next::kRefused;
  }
  if (h.HWResolution[0] < 1 || h.HWResolution[1] < 1 || h.HWResolution[0] > 9600 || h.HWResolution[1] > 9600) {
    message = which + "raster without a usable resolution cannot be printed";
    return Next::kRefused;
  }
  if (h.cupsWidth == 0 || h.cupsHeight == 0 || h.cupsWidth > 0xFFFF || h.cupsHeight > 0xFFFF ||
      h.cupsBytesPerLine < (uint64_t(h.cupsWidth) * h.cupsBitsPerPixel + 7) / 8 || h.cupsBytesPerLine > (1u << 20)) {
    message = which + "raster page size " + std::to_string(h.cupsWidth) + "x" + std::to_string(h.cupsHeight) +
              " cannot be printed";
    return Next::kRefused;
  }
  const int W = dev.width, H = dev.height;
  if (dev.dpiX <= 0 || dev.dpiY <= 0) {
    message = "the device reports no resolution";
    return Next::kRefused;
  }
  const bool rgb = kind == RasterKind::kRgb;
  line_.resize(h.cupsBytesPerLine);
  // The raster covers the whole sheet or only its imaging box; the device
  // page starts at the printable area's offset on the sheet.  Positions on
  // the sheet are raster pixels; a device pixel (at the device's own
  // resolution when the raster is scaled) maps to the raster pixel under it.
  const int64_t rx = h.HWResolution[0], ry = h.HWResolution[1];
  int64_t boxLeft = 0, boxTop = 0;
  const unsigned* box = h.ImagingBoundingBox;
  if (box[2] > box[0] && box[3] > box[1] && box[3] <= h.PageSize[1] &&
      std::abs(int64_t(h.cupsWidth) - int64_t(box[2] - box[0]) * rx / 72) <= 2) {
    boxLeft = int64_t(box[0]) * rx / 72;
    boxTop = int64_t(h.PageSize[1] - box[3]) * ry / 72;
  }
  std::vector<int> column(size_t(W), -1);
  int first = W, last = -1;  // the device columns the raster covers
  for (int dx = 0; dx < W; ++dx) {
    const int64_t sx = (int64_t(dx) + dev.offX) * rx / dev.dpiX - boxLeft;
    if (sx >= 0 && sx < int64_t(h.cupsWidth)) {
      column[size_t(dx)] = int(sx);
      first = std::min(first, dx), last = dx;
    }
  }
  // One-bit raster at the device's resolution stays one bit (ink is black)
  // and moves eight pixels a step; anything else is widened to grey or colour.
  const bool bits = kind == RasterKind::kInkBit && last >= first &&
                    column[size_t(last)] - column[size_t(first)] == last - first;
  const gfx::PixelFormat format = bits ? gfx::PixelFormat::Mono1 : rgb ? gfx::PixelFormat::Bgr24 : gfx::PixelFormat::Grey8;
  // The page of the last call serves again when it has this size.
  if (page.width() != W || page.height() != H || page.format() != format) page = gfx::Surface::create(W, H, format);
  if (page.width() != W || W <= 0 || H <= 0) {
    message = "no memory for a page";
    return Next::kNoMemory;
  }
  const size_t pageRowBytes = gfx::rowBytes(W, format);
  for (int y = 0; y < H; ++y) std::memset(page.row(y), bits ? 0x00 : 0xFF, pageRowBytes);
  // The device bytes that hold raster columns; raster bit = device bit +
  // shift.  The bytes between `runFrom` and `runTo` lie wholly inside the
  // raster and take eight bits a step.
  const int firstByte = bits ? first >> 3 : 0, lastByte = bits ? last >> 3 : -1;
  const int64_t shift = bits ? int64_t(column[size_t(first)]) - first : 0;
  const int64_t rasterBits = int64_t(h.cupsWidth);
  int runFrom = firstByte + 1, runTo = lastByte;  // the edge bytes keep their own masks
  while (runFrom < runTo && int64_t(runFrom) * 8 + shift < 0) ++runFrom;
  while (runTo > runFrom && int64_t(runTo) * 8 + shift > rasterBits) --runTo;
  // Eight raster bits from bit `at`, those outside the raster white.
  auto eightAt = [&](const uint8_t* line, int64_t at) {
    unsigned eight = 0;
    for (int k = 0; k < 8; ++k)
      if (at + k >= 0 && at + k < rasterBits && ((line[(at + k) >> 3] >> (7 - ((at + k) & 7))) & 1))
        eight |= 0x80u >> k;
    return eight;
  };
  // An edge byte keeps only the device columns the raster covers.
  auto edgeByte = [&](const uint8_t* line, int j) {
    const int lo = std::max(first - j * 8, 0), hi = std::min(last - j * 8, 7);
    return uint8_t(eightAt(line, int64_t(j) * 8 + shift) & (0xFFu >> lo) & (0xFF00u >> (hi + 1)));
  };
  for (unsigned y = 0; y < h.cupsHeight; ++y) {
    if (cupsRasterReadPixels(raster, line_.data(), h.cupsBytesPerLine) != h.cupsBytesPerLine) {
      truncated = true;
      break;
    }
    // The device lines whose raster line this is.
    const int64_t sheetY = int64_t(y) + boxTop;
    for (int64_t d = (sheetY * dev.dpiY + ry - 1) / ry; d * ry / dev.dpiY == sheetY; ++d) {
      const int64_t dy = d - dev.offY;
      if (dy < 0) continue;
      if (dy >= H) break;
      uint8_t* dst = page.row(int(dy));
      const uint8_t* line = line_.data();
      if (bits) {
        if (lastByte >= firstByte) dst[firstByte] = edgeByte(line, firstByte);
        for (int j = firstByte + 1; j < runFrom; ++j) dst[j] = edgeByte(line, j);
        if (runTo > runFrom)
          copyShiftedBits(dst + runFrom, line + ((int64_t(runFrom) * 8 + shift) >> 3), unsigned(shift & 7),
                          size_t(runTo - runFrom));
        for (int j = std::max(runTo, firstByte + 1); j <= lastByte; ++j) dst[j] = edgeByte(line, j);
        continue;
      }
      for (int dx = 0; dx < W; ++dx) {
        const int sxi = column[size_t(dx)];
        if (sxi < 0) continue;
        const size_t sx = size_t(sxi);
        switch (kind) {
          case RasterKind::kGrey: dst[dx] = line[sx]; break;
          case RasterKind::kInkGrey: dst[dx] = uint8_t(255 - line[sx]); break;
          case RasterKind::kInkBit: dst[dx] = (line[sx >> 3] >> (7 - (sx & 7))) & 1 ? 0 : 255; break;
          case RasterKind::kRgb:
            dst[3 * dx] = line[3 * sx + 2], dst[3 * dx + 1] = line[3 * sx + 1];
            dst[3 * dx + 2] = line[3 * sx];
            break;
          case RasterKind::kRefused: break;
        }
      }
    }
  }
  ++pages_;
  return Next::kPage;
}

RasterOutcome printRaster(const RasterJob& job, ssize_t (*read)(void* ctx, unsigned char* buf, size_t n), void* ctx) {
  RasterOutcome out;
  RasterPages pages(read, ctx);
  if (!pages.opened()) {
    out.error = kRasterInvalidData;
    out.message = "the job holds no CUPS raster";
    out.noRaster = true;
    return out;
  }
  std::vector<uint8_t> dm = job.devmode;
  // Reduced pages (N-up, asked publicly or in the suite driver's private
  // part, "PRIV" then its flags) take the raster scaled to the device.
  bool scaled = job.settings.nup > 1;
  if (dm.empty()) {
    dm = rasterDevmode(job.settings);
  } else if (dm.size() >= 220 + 8) {
    const uint16_t pub = bytes::le16(&dm[68]);
    if (pub == 220 && std::memcmp(&dm[220], "PRIV", 4) == 0) scaled = (dm[220 + 5] & 0x80) != 0;
  }
  std::unique_ptr<DriverHost> host = DriverHost::open(job.printer, dm);
  if (!host) {
    out.error = error::UnknownPrinterDriver;
    out.message = "the printer's graphics driver could not be loaded for \"" + job.printer + "\"";
    return out;
  }
  RasterDevice dev;
  dev.dpiX = host->deviceCaps(caps::LogPixelsX), dev.dpiY = host->deviceCaps(caps::LogPixelsY);
  dev.offX = host->deviceCaps(caps::PhysicalOffsetX), dev.offY = host->deviceCaps(caps::PhysicalOffsetY);
  dev.width = host->pageWidth(), dev.height = host->pageHeight();
  dev.scaled = scaled;
  if ((out.error = host->startDoc(job.title.empty() ? "raster job" : job.title, job.sink)) != 0) {
    out.message = "the driver refused the document";
    return out;
  }
  gfx::Surface page;
  for (;;) {
    const RasterPages::Next next = pages.next(dev, page, out.message, out.truncated);
    if (next == RasterPages::Next::kEnd) break;
    if (next != RasterPages::Next::kPage) {
      out.error = next == RasterPages::Next::kNoMemory ? error::NotEnoughMemory : kRasterInvalidData;
      break;
    }
    if ((out.error = host->sendPage(page)) != 0) {
      out.message = "the driver could not send page " + std::to_string(out.pages + 1);
      break;
    }
    ++out.pages;
    if (out.truncated) {
      out.message = "the raster ended inside page " + std::to_string(out.pages) + "; the job ends there";
      break;
    }
  }
  out.notes = host->jobNotes();
  if (out.error) {
    host->abortDoc();
    return out;
  }
  if (out.pages == 0 && out.message.empty()) out.message = "the job holds no pages";
  out.error = host->endDoc();
  return out;
}

}  // namespace plat::spool
