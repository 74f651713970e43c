#pragma once
// A file printer of the test's suite root: 100 dpi, grey, A4.
#include <plat/spool_dc.h>

#include <string>

namespace gatedesktest {

inline bool addTestPrinter(const std::string& name, const std::string& output) {
  plat::spool::FilePrinter fp;
  fp.name = name;
  fp.output = output;
  fp.xDpi = fp.yDpi = 100;
  fp.colour = false;
  fp.papers = {plat::spool::kPaperA4};
  return plat::spool::addFilePrinter(fp) == 0u;
}

}  // namespace gatedesktest
