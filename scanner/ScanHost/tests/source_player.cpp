/*
 * Plays the asking side of a file-mapping transfer from within the test process. The constructor
 * creates the reply byte and the request block under their shared names; makeStrip writes the
 * strip file and remembers its size. band fills the request, posts it to the host's window and
 * pumps messages until it is handled and then done. makeStrip has to come before band, which
 * copies the remembered size into the request.
 */
#include "source_player.h"

#include <unistd.h>

#include <cstring>
#include <fstream>

namespace scanhost::testing {

using scanner::DevIfFileMapScn;
using scanner::DIF_FILEMAPSCN;
using scanner::kDevIfFileMapScn;
using scanner::kDevIfMsgProcRtnCd;
using scanner::ScanParaBlock;

SourcePlayer::SourcePlayer(LocalHost& local, const std::string& strip) : local_(local), strip_(strip) {
  if (plat::ipc::FileMapping::create(kDevIfMsgProcRtnCd, 1, reply_) == plat::ipc::Result::Ok) reply_.map(replyView_);
  if (plat::ipc::FileMapping::create(kDevIfFileMapScn, sizeof(DevIfFileMapScn), request_) == plat::ipc::Result::Ok)
    request_.map(requestView_);
}

void SourcePlayer::makeStrip(uint32_t bytesPerLine, uint32_t lines) {
  ::unlink(strip_.c_str());
  std::ofstream(strip_, std::ios::binary) << std::string(size_t(bytesPerLine) * lines, '\x5A');
  bpl_ = bytesPerLine;
  lines_ = lines;
}

uint8_t SourcePlayer::band(const ScanParaBlock& para, uint32_t asked, uint32_t before, std::vector<uint8_t>* lines) {
  if (!replyView_ || !requestView_) return 0;
  DevIfFileMapScn& r = request();
  r.Para = para;
  r.LinesWanted = asked;
  r.LinesDelivered = before;
  r.BytesPerLine = bpl_;
  r.BandLines = lines_;
  std::memset(r.ImagePath, 0, sizeof r.ImagePath);
  std::strncpy(r.ImagePath, strip_.c_str(), sizeof r.ImagePath - 1);
  r.Done = 0;
  r.Result = 0;
  replyView_.data()[0] = 0;
  // Counted before the post, so the wait ends on this request and not on an earlier one.
  const int handled = local_.handled(DIF_FILEMAPSCN);
  plat::message::postMessage(local_.host.hDlg, DIF_FILEMAPSCN, 0, 0);
  if (!local_.pumpUntil([&] { return local_.handled(DIF_FILEMAPSCN) > handled; })) return 0;
  const uint8_t reply = replyView_.data()[0];
  if (reply != 1) return reply;
  // A reply of 1 only says that the band was accepted; its lines are complete once Done is set. A
  // wait that runs out returns 0, like a missing mapping.
  if (!local_.pumpUntil([&] { return request().Done == 1; }, 60000)) return 0;
  if (lines) {
    std::ifstream in(strip_, std::ios::binary);
    lines->resize(size_t(asked) * bpl_);
    in.read(reinterpret_cast<char*>(lines->data()), std::streamsize(lines->size()));
  }
  return reply;
}

}  // namespace scanhost::testing
