// The fax tools' dialogs, with the texts of the configuration files the
// suite ships.
#include <herald/notice_box.h>
#include <testkit/program_folder.h>

#include "catalog.h"

namespace {

using suite::Listed;

std::string shipped(const char* file) { return testkit::buildProgramFolder() + "/" + file; }

const Listed kHeraldFax{"Herald/Fax received", [] {
  return std::make_unique<herald::NoticeBox>(herald::Start{herald::Mode::Receive}, shipped("PtlCtrl.cfg"));
}};
const Listed kHeraldScan{"Herald/Scans waiting", [] {
  return std::make_unique<herald::NoticeBox>(herald::Start{herald::Mode::Scan, 1}, shipped("PtlCtrl.cfg"));
}};

}  // namespace
