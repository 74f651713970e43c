// The paper table, file printers, printer settings and paper lists.
#include <plat/registry.h>
#include <plat/spool_dc.h>

#include <algorithm>
#include <charconv>

#include "internal.h"

namespace plat::spool {
namespace {

using registry::Hive;
using registry::Key;
using registry::Result;

constexpr Paper kPaperTable[] = {
    {1, "Letter", 2159, 2794},       {2, "Letter Small", 2159, 2794}, {3, "Tabloid", 2794, 4318},
    {5, "Legal", 2159, 3556},        {6, "Statement", 1397, 2159},    {7, "Executive", 1842, 2667},
    {8, "A3", 2970, 4200},           {9, "A4", 2100, 2970},           {10, "A4 Small", 2100, 2970},
    {11, "A5", 1480, 2100},          {12, "B4 (JIS)", 2570, 3640},    {13, "B5 (JIS)", 1820, 2570},
    {14, "Folio", 2159, 3302},       {15, "Quarto", 2150, 2750},      {16, "10x14", 2540, 3556},
    {17, "11x17", 2794, 4318},       {18, "Note", 2159, 2794},        {19, "Envelope #9", 984, 2254},
    {20, "Envelope #10", 1048, 2413}, {27, "Envelope DL", 1100, 2200}, {28, "Envelope C5", 1620, 2290},
    {29, "Envelope C3", 3240, 4580}, {30, "Envelope C4", 2290, 3240}, {31, "Envelope C6", 1140, 1620},
    {34, "Envelope B5", 1760, 2500}, {43, "Japanese Postcard", 1000, 1480}, {70, "A6", 1050, 1480},
    {88, "B6 (JIS)", 1280, 1820},
};

// The papers of a CUPS printer.
constexpr uint16_t kQueuePapers[] = {kPaperA4, kPaperLetter, kPaperLegal, kPaperA3, kPaperA5, kPaperB5};

constexpr const char* kFilePrintersKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\File Printers";

std::string filePrinterKey(std::string_view name) { return std::string(kFilePrintersKey) + "\\" + detail::keyName(name); }

std::string paperListText(const std::vector<uint16_t>& ids) {
  std::string s;
  for (uint16_t id : ids) s += (s.empty() ? "" : ",") + std::to_string(id);
  return s;
}

std::vector<uint16_t> paperListOf(std::string_view text) {
  std::vector<uint16_t> ids;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string_view::npos) end = text.size();
    unsigned v = 0;
    auto piece = text.substr(at, end - at);
    auto r = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    if (r.ec == std::errc{} && paperById(uint16_t(v)) && v <= 0xFFFF) ids.push_back(uint16_t(v));
    at = end + 1;
  }
  return ids;
}

}  // namespace

std::span<const Paper> paperTable() { return kPaperTable; }

const Paper* paperById(uint16_t id) {
  for (const Paper& p : kPaperTable)
    if (p.id == id) return &p;
  return nullptr;
}

uint32_t addFilePrinter(const FilePrinter& printer) {
  if (printer.name.empty() || printer.output.empty()) return error::InvalidParameter;
  if (printer.name.find_first_of("\\,") != std::string::npos) return error::InvalidPrinterName;
  if (printer.xDpi == 0 || printer.yDpi == 0 || printer.xDpi > 2400 || printer.yDpi > 2400) {
    return error::InvalidParameter;
  }
  std::string queue;
  bool suite = false;
  if (detail::findPrinter(printer.name, queue, suite)) return error::PrinterAlreadyExists;
  std::vector<uint16_t> papers;
  for (uint16_t id : printer.papers)
    if (paperById(id)) papers.push_back(id);
  if (papers.empty()) return error::InvalidParameter;
  Key key;
  if (Key::create(Hive::LocalMachine, filePrinterKey(printer.name), key) != Result::Ok) return error::AccessDenied;
  key.setString("Name", printer.name);
  key.setString("Output", printer.output);
  key.setDword("X Resolution", printer.xDpi);
  key.setDword("Y Resolution", printer.yDpi);
  key.setDword("Raster Caps", printer.rasterCaps);
  key.setDword("Color", printer.colour ? 1 : 0);
  key.setString("Papers", paperListText(papers));
  key.setDword("Offset X", printer.offsetX);
  key.setDword("Offset Y", printer.offsetY);
  return error::Ok;
}

uint32_t getFilePrinter(std::string_view name, FilePrinter& out) {
  Key key;
  if (name.empty() || Key::open(Hive::LocalMachine, filePrinterKey(name), key) != Result::Ok) {
    return error::InvalidPrinterName;
  }
  out = FilePrinter{};
  out.name = std::string(name);
  key.queryString("Output", out.output);
  key.queryDword("X Resolution", out.xDpi);
  key.queryDword("Y Resolution", out.yDpi);
  key.queryDword("Raster Caps", out.rasterCaps);
  uint32_t colour = 1;
  key.queryDword("Color", colour);
  out.colour = colour != 0;
  std::string papers;
  key.queryString("Papers", papers);
  out.papers = paperListOf(papers);
  if (out.papers.empty()) out.papers = {kPaperA4};
  key.queryDword("Offset X", out.offsetX);
  key.queryDword("Offset Y", out.offsetY);
  // A record edited by hand still gives a usable device.
  if (out.xDpi == 0 || out.xDpi > 2400) out.xDpi = 200;
  if (out.yDpi == 0 || out.yDpi > 2400) out.yDpi = 200;
  return out.output.empty() ? error::InvalidPrinterName : error::Ok;
}

uint32_t deleteFilePrinter(std::string_view name) {
  Key key;
  if (name.empty() || Key::open(Hive::LocalMachine, filePrinterKey(name), key) != Result::Ok) {
    return error::InvalidPrinterName;
  }
  return registry::deleteTree(Hive::LocalMachine, filePrinterKey(name)) == Result::Ok ? error::Ok
                                                                                      : error::AccessDenied;
}

std::vector<std::string> filePrinterNames() {
  std::vector<std::string> names;
  Key key;
  if (Key::open(Hive::LocalMachine, kFilePrintersKey, key) == Result::Ok) key.subKeys(names);
  for (auto& n : names) n = detail::nameOfKey(n);
  return names;
}

std::vector<std::string> printerNames() {
  std::vector<std::string> names;
  std::vector<PrinterInfo> printers;
  enumPrinters(kEnumLocal, 1, printers);
  for (const auto& p : printers) names.push_back(p.name);
  for (auto& n : filePrinterNames())
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
  return names;
}

uint32_t documentProperties(std::string_view printer, DevSettings& out) {
  out = DevSettings{};
  FilePrinter file;
  if (getFilePrinter(printer, file) == error::Ok) {
    out.deviceName = file.name;
    out.paperId = file.papers.front();
    out.color = file.colour ? kColour : kMonochrome;
  } else {
    std::string queue;
    bool suite = false;
    if (printer.empty() || !detail::findPrinter(printer, queue, suite)) return error::InvalidPrinterName;
    out.deviceName = std::string(printer);
  }
  const Paper* p = paperById(out.paperId);
  out.paperWidth = p->width;
  out.paperLength = p->length;
  return error::Ok;
}

uint32_t devicePapers(std::string_view printer, std::vector<uint16_t>& ids, std::vector<PaperSize>& sizes) {
  ids.clear();
  sizes.clear();
  FilePrinter file;
  if (getFilePrinter(printer, file) == error::Ok) {
    ids = file.papers;
  } else {
    std::string queue;
    bool suite = false;
    if (printer.empty() || !detail::findPrinter(printer, queue, suite)) return error::InvalidPrinterName;
    ids.assign(std::begin(kQueuePapers), std::end(kQueuePapers));
  }
  for (uint16_t id : ids) {
    const Paper* p = paperById(id);
    sizes.push_back({p->width, p->length});
  }
  return error::Ok;
}

namespace detail {
bool isFilePrinter(std::string_view name) {
  Key key;
  return !name.empty() && Key::open(Hive::LocalMachine, filePrinterKey(name), key) == Result::Ok;
}
}  // namespace detail

}  // namespace plat::spool
