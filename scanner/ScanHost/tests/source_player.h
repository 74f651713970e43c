#pragma once
// The TWAIN source's side of a file-mapping transfer, for the tests and
// the benchmark: the reply byte, DevIfFileMapScn and the strip file it
// creates, and one band asked with DIF_FILEMAPSCN and waited for by its
// done flag while the host's window is pumped.
#include "local_host.h"

#include <plat/ipc.h>

#include <cstdint>
#include <string>
#include <vector>

namespace scanhost::testing {

class SourcePlayer {
 public:
  SourcePlayer(LocalHost& local, const std::string& strip);
  // The strip file anew: `lines` lines of `bytesPerLine`.
  void makeStrip(uint32_t bytesPerLine, uint32_t lines);
  scanner::DevIfFileMapScn& request() { return *reinterpret_cast<scanner::DevIfFileMapScn*>(requestView_.data()); }
  // One band: the reply byte of DIF_FILEMAPSCN; on 1 the band's lines are
  // read from the strip file after the done flag.
  uint8_t band(const scanner::ScanParaBlock& para, uint32_t asked, uint32_t before,
               std::vector<uint8_t>* lines = nullptr);

 private:
  LocalHost& local_;
  std::string strip_;
  uint32_t bpl_ = 0, lines_ = 0;
  plat::ipc::FileMapping reply_, request_;
  plat::ipc::MappedView replyView_, requestView_;
};

}  // namespace scanhost::testing
