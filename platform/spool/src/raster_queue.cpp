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

std::string queuePpdFor(const DriverInfo& driver, std::string& temporary, std::string& driverPpd) {
  temporary.clear();
  driverPpd.clear();
  if (driver.dataFile.empty()) return {};
  const std::string filter = plat::path::join(plat::path::programFolder(), "NvRasterFilter");
  std::error_code ec;
  driverPpd = queueReadAll(driver.dataFile);
  if (!filterRenders(driver)) return driver.dataFile;
  if (driverPpd.empty() || driverPpd.find("*cupsFilter") != std::string::npos) return driver.dataFile;
  std::string ppd = rasterQueuePpdText(driverPpd);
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
