// The raster filter's options mapping over any PPD text and any options:
// the choices read, the queue's PPD rewritten and the DEVMODE built, each
// within its bounds.
#include <plat/spool_raster.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace spool = plat::spool;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view ppd = input.substr(0, split);
  const std::string options(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
  spool::RasterPrinter printer;
  printer.ppd = spool::readPpdChoices(ppd);
  for (const char* name : {"Letter", "A4", "Executive"}) {
    spool::FormInfo f;
    f.name = name;
    printer.forms.push_back(f);
  }
  printer.imposed = size % 2 == 0;
  const std::string queue = spool::rasterQueuePpdText(ppd);
  if (queue.size() > ppd.size() + 64 * (ppd.size() / 12 + 1)) std::abort();
  spool::DevSettings base;
  const spool::RasterSettings s = spool::rasterSettingsFromOptions(spool::parseCupsOptions(options), base, printer);
  if (s.nup != 1 && s.nup != 2 && s.nup != 4) std::abort();
  if (s.formPosition > printer.forms.size() || (s.formPosition == 0) != s.formName.empty()) std::abort();
  if (spool::rasterDevmode(s).size() != 220) std::abort();
  return 0;
}
