// The PPD of a suite queue whose printer has a graphics driver: the
// driver's PPD with a filter line that sends other programs' jobs, once
// CUPS has made raster of them, through the suite's raster filter, a
// pre-filter line for the PDF CUPS makes raster of, and a filter line that
// takes that PDF to the suite's PDF filter.
#include <plat/file.h>
#include <plat/path.h>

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

// The quoted value of the PPD line "*<keyword> <option>..." ("" when none).
std::string ppdValue(const std::string& ppd, const std::string& keyword, const std::string& option) {
  const std::string head = "\n*" + keyword + " " + option;
  for (size_t at = ppd.find(head); at != std::string::npos; at = ppd.find(head, at + 1)) {
    const size_t next = at + head.size();
    if (next >= ppd.size() || (ppd[next] != '/' && ppd[next] != ':')) continue;
    const size_t open = ppd.find('"', next), eol = ppd.find('\n', next);
    if (open == std::string::npos || open > eol) return {};
    const size_t close = ppd.find('"', open + 1);
    return close == std::string::npos ? std::string() : ppd.substr(open + 1, close - open - 1);
  }
  return {};
}

}  // namespace

bool borderlessPaper(const std::string& ppdPath) {
  const std::string ppd = "\n" + queueReadAll(ppdPath);
  const std::string mark = "\n*DefaultImageableArea:";
  const size_t at = ppd.find(mark);
  if (at == std::string::npos) return false;
  std::istringstream nameIn(ppd.substr(at + mark.size(), ppd.find('\n', at + 1) - at - mark.size()));
  std::string name;
  nameIn >> name;
  double left = -1, bottom = -1, right = -1, top = -1, width = 0, height = 0;
  std::istringstream(ppdValue(ppd, "ImageableArea", name)) >> left >> bottom >> right >> top;
  std::istringstream(ppdValue(ppd, "PaperDimension", name)) >> width >> height;
  const auto same = [](double a, double b) { return a > b - 0.5 && a < b + 0.5; };
  return width > 0 && height > 0 && same(left, 0) && same(bottom, 0) && same(right, width) && same(top, height);
}

bool filterRenders(const DriverInfo& driver) {
  std::error_code ec;
  if (!std::filesystem::exists(plat::path::join(plat::path::programFolder(), "NvRasterFilter"), ec)) return false;
  // Only a graphics driver (one that exports DrvEnableDriver) renders raster.
  const std::string image = queueReadAll(driver.driverPath);
  return image.find(std::string("DrvEnableDriver\0", 16)) != std::string::npos;
}

std::string queuePpdFor(const DriverInfo& driver, std::string& temporary) {
  temporary.clear();
  if (driver.dataFile.empty()) return {};
  const std::string filter = plat::path::join(plat::path::programFolder(), "NvRasterFilter");
  std::error_code ec;
  if (!filterRenders(driver)) return driver.dataFile;
  std::string ppd = queueReadAll(driver.dataFile);
  if (ppd.empty() || ppd.find("*cupsFilter") != std::string::npos) return driver.dataFile;
  ppd = rasterQueuePpdText(ppd);
  // After the first line (the PPD's *PPD-Adobe header).
  const auto eol = ppd.find('\n');
  std::string line = "*cupsFilter2: \"application/vnd.cups-raster " + std::string(kRasterJobMime) + " 0 " + filter +
                     "\"\n";
  // PDF pages lose their empty transparency groups before Ghostscript sees them.
  const std::string prefilter = plat::path::join(plat::path::programFolder(), "NvPdfPrefilter");
  if (std::filesystem::exists(prefilter, ec)) line += "*cupsPreFilter: \"application/vnd.cups-pdf 0 " + prefilter + "\"\n";
  // PDF goes to the filter that rasterises its pages in parallel and hands
  // the raster to NvRasterFilter: the cheaper road than gstoraster's.
  const std::string pdfFilter = plat::path::join(plat::path::programFolder(), "NvPdfRaster");
  if (std::filesystem::exists(pdfFilter, ec))
    line += "*cupsFilter2: \"application/vnd.cups-pdf " + std::string(kRasterJobMime) + " 0 " + pdfFilter + "\"\n";
  ppd.insert(eol == std::string::npos ? ppd.size() : eol + 1, line);
  std::string path;
  plat::file::File out;
  if (plat::file::createTemp(std::filesystem::temp_directory_path(ec).string(), "queue-ppd", path, out) != plat::file::Status::Ok)
    return driver.dataFile;
  const bool ok = out.write(ppd.data(), ppd.size()) == plat::file::Status::Ok;
  out.close();
  if (!ok) {
    std::filesystem::remove(path, ec);
    return driver.dataFile;
  }
  temporary = path;
  return path;
}

}  // namespace plat::spool::detail
