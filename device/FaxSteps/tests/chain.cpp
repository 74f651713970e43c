/*
 * Drives the library's sequences end to end against a simulated device and makes the pages and
 * files that tests compare results with. start() comes before any use of the table, the bound
 * entries or the device, and TearDown() takes the same pieces apart. Between them a test fills the
 * out row through sendJob and setText and reads rows back with text. The coding and TIFF helpers
 * at the end use no fixture state.
 */
#include "chain.h"

#include <libtiff_files.h>
#include <pack32c/pack32c.h>

#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <cstring>
#include <fstream>

namespace faxsteps::testing {

// Reads profile, faults and numbers here, so a test sets them first. A failed ASSERT leaves only
// start(), not the calling test.
void ChainTest::start() {
  devsim::ChainOptions o;
  o.profile = profile;
  o.faults = faults;
  o.numbers = numbers;
  ASSERT_TRUE(chain_.start(root(), o)) << chain_.error();
  ASSERT_EQ(mfp::GetSystemValue(table, 0), 0);
  ASSERT_EQ(mfp::GetSystemValue(table, 1), 0);
  // Set only when both calls succeeded, so TearDown does not release a half-made table.
  tableMade_ = true;

  lib_ = plat::Library::load(folder("FaxSteps.dll"));
  ASSERT_TRUE(lib_) << lib_.error();
  // The ASSERT inside leaves only the lambda, so the later names are still bound and several
  // missing ones show in one run.
  auto bind = [&](auto& fn, const char* name) {
    fn = lib_.function<std::remove_reference_t<decltype(fn)>>(name);
    ASSERT_NE(fn, nullptr) << name;
  };
  bind(seq.init, "seqInit");
  bind(seq.enq, "seqEnq");
  bind(seq.cancel, "seqCancel");
  bind(seq.exit, "seqExit");
  bind(seq.send, "seqSendProc");
  bind(seq.recv, "seqRecvProc");
  bind(seq.eraseReceived, "seqEraseReceived");
  bind(seq.listsJob, "seqListsJob");
  bind(seq.dropJob, "seqDropJob");
  bind(seq.mprint, "seqMprntProc");
  bind(seq.dprint, "seqDprntProc");
  bind(seq.dcOpen, "seqDCOpen");
  bind(seq.dcTransfer, "seqDCTransfer");
  bind(seq.dcClose, "seqDCClose");
  bind(seq.portRead, "seqPortRead");
  bind(seq.portWrite, "seqPortWrite");
}

void ChainTest::TearDown() {
  if ((HasFailure() || std::getenv("FAXSTEPS_SHOW_LOG_ALWAYS")) && std::getenv("FAXSTEPS_SHOW_LOG") != nullptr) std::fprintf(stderr, "%s\n", log().c_str());
  // The server ends with the last close, or is ended here; the table is
  // released before the program folder is left.
  devsim::EndPortServer();
  // Null when start() failed before the device was made.
  if (device) device->stop();
  if (tableMade_) mfp::ReleaseSystem(table);
  // Let go before the chain whose folder it was loaded from; the pointers in seq must not be
  // called after this.
  lib_ = plat::Library();
  chain_.stop();
  if (!chain_.error().empty()) ADD_FAILURE() << chain_.error();
  SuiteRootTest::TearDown();
}

std::string ChainTest::sampleFax(const std::string& path) {
  const testkit::ToolRun run = testkit::runTool({folder("SampleFax"), path});
  EXPECT_TRUE(run.ok()) << run.err;
  return path;
}


// A text as long as the field leaves no terminating zero, which is why text() bounds its scan by
// the width.
void ChainTest::setText(uint8_t* row, RowField f, const std::string& t) {
  std::memset(row + f.offset, 0, f.width);
  std::memcpy(row + f.offset, t.data(), std::min(t.size(), f.width));
}

std::string ChainTest::text(const uint8_t* row, RowField f) {
  const char* p = reinterpret_cast<const char*>(row + f.offset);
  return std::string(p, strnlen(p, f.width));
}

// The job number stands in both the port and the job block. Counts are right-aligned in three
// characters, so 2 becomes "  2".
void ChainTest::sendJob(const std::string& jobFile, int pages, int sent, const std::string& number) {
  table.port.OutputJobActive = 1;
  table.lpJobBlock->OutJobNumber = 0x31;
  table.port.JobNumber = 0x31;
  table.lpJobBlock->OutJobKind = 3;
  setRowInt(out(), out_row::RecId, 17);
  setText(out(), out_row::JobFile, jobFile);
  char t[8];
  std::snprintf(t, sizeof t, "%3d", pages);
  setText(out(), out_row::Pages, t);
  std::snprintf(t, sizeof t, "%3d", sent);
  setText(out(), out_row::CSPages, t);
  setText(out(), out_row::CSNumber, number);
  setText(out(), out_row::CSBps, "     14400");
}

// Returns an empty result when the codec cannot be bound or does not finish.
Bytes codePage(const testkit::Page& page, Coding coding) {
  static plat::Library codec = plat::Library::load("Pack32C.dll");
  auto compress = codec.function<uint32_t (*)(PACK32CSTR*)>("COMPRESS");
  Bytes out;
  if (compress == nullptr) return out;
  // Twice the raw size plus a margin: 216 bytes by 100 rows gives 47296.
  Bytes room(size_t(page.stride) * size_t(page.height) * 2 + 4096);
  std::vector<uint16_t> w1(size_t(page.width) + 5), w2(size_t(page.width) + 5);
  Bytes lines = page.bits;
  PACK32CSTR rec{};
  rec.CodingMethod = coding == Coding::Mh ? CODEC_MH_LSB : coding == Coding::Mr ? CODEC_MR_LSB : CODEC_MMR_LSB;
  rec.EolCount = 5;
  rec.KFactor = 2;
  rec.lpCBuff = room.data();
  rec.szCBuff = uint32_t(room.size());
  rec.lpIBuff = lines.data();
  // The pitch is in bits: a stride of 216 bytes gives 1728.
  rec.PitchIBuff = uint16_t(page.stride * 8);
  rec.HeightIBuff = uint16_t(page.height);
  rec.ImageWidth = uint16_t(page.width);
  rec.ImageHeight = uint32_t(page.height);
  rec.lpWork1 = reinterpret_cast<uint8_t*>(w1.data());
  rec.lpWork2 = reinterpret_cast<uint8_t*>(w2.data());
  rec.Command = CODEC_START;
  uint32_t status = compress(&rec);
  Bytes blank(page.stride, 0);
  // Feeds single blank rows while the codec wants more input, at most four so that it cannot loop
  // for ever.
  for (int extra = 0; status == CODEC_MORE_INPUT && extra < 4; ++extra) {
    rec.lpIBuff = blank.data();
    rec.HeightIBuff = 1;
    status = compress(&rec);
  }
  if (status == CODEC_DONE) out.assign(room.begin(), room.begin() + rec.lenCBuff);
  return out;
}

bool writeFaxTiff(const std::string& path, const std::vector<testkit::Page>& pages, uint16_t compression,
                  uint32_t options) {
  reference::LibtiffSpec spec;
  spec.compression = compression;
  spec.options = options;
  return reference::writeWithLibtiff(path, pages, spec);
}

// Joins the strips of a page, so the result has one element per page.
std::vector<Bytes> stripsOf(const std::string& path) {
  std::vector<Bytes> out;
  for (const auto& page : reference::stripsByLibtiff(path)) {
    Bytes all;
    for (const std::string& s : page) all.insert(all.end(), s.begin(), s.end());
    out.push_back(all);
  }
  return out;
}

}  // namespace faxsteps::testing
