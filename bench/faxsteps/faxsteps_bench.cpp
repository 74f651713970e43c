// The fax sequences' cost: the three-page sample fax and a ten-page MMR
// document uploaded by seqSendProc and received by seqRecvProc (with the
// length pass) through Switchboard to the simulated device; and the length
// pass's decoding of the same pages beside libtiff's decoder.
//
// The device answers each command at once (no ACK and BEL), so that the
// figures are the chain's work and not the link protocol's fixed waits; the
// protocol log is off.
#include <benchmark/benchmark.h>

#include <devsim/chain.h>
#include <faxsteps/faxsteps.h>
#include <faxsteps/job_rows.h>
#include <length_pass.h>
#include <upload.h>
#include <libtiff_fax.h>
#include <libtiff_files.h>
#include <mfp/settings.h>
#include <mfp/system_table.h>

#include <plat/library.h>
#include <plat/path.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

testkit::TempRoot benchRoot;

// One page of a document: its strip as stored and least significant bit
// first as the device sends it.
struct Page {
  int width = 0, height = 0;
  uint16_t compression = 0;
  uint32_t options = 0;
  Bytes strip;
  Bytes lsbFirst;
};
struct Document {
  std::string file;
  std::vector<Page> pages;
};

uint8_t reversed(uint8_t b) {
  b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

struct Chain {
  devsim::DeviceChain devices;
  mfp::MfpSystemTable table{};
  plat::Library lib;
  plat::Library codec;
  faxsteps::SeqTableFn send = nullptr, recv = nullptr;
  faxsteps::DecompressFn decompress = nullptr;
  Document sample, mmr;
  bool ok = false;

  Chain() {
    devsim::ChainOptions o;
    o.portName = "COM9";
    o.faults = "any direct\n";
    o.numbers = {{"Log Data Size", 0}, {"Receive Timer1", 1}, {"Receive Timer3", 30}};
    if (!devices.start(benchRoot.path(), o)) return;
    const std::string& folder = devices.installed.folder;
    const std::string& outFolder = devices.outFolder;
    if (mfp::GetSystemValue(table, 0) != 0 || mfp::GetSystemValue(table, 1) != 0) return;
    lib = plat::Library::load(plat::path::join(folder, "FaxSteps.dll"));
    codec = plat::Library::load(plat::path::join(folder, "Pack32C.dll"));
    auto init = lib.function<faxsteps::SeqTableFn>("seqInit");
    send = lib.function<faxsteps::SeqTableFn>("seqSendProc");
    recv = lib.function<faxsteps::SeqTableFn>("seqRecvProc");
    decompress = codec.function<faxsteps::DecompressFn>("DECOMPRESS");
    if (!init || !send || !recv || !decompress || init(nullptr, &table) != 0) return;
    sample.file = plat::path::join(outFolder, "sample.tif");
    if (!testkit::runTool({plat::path::join(folder, "SampleFax"), sample.file}).ok()) return;
    mmr.file = plat::path::join(outFolder, "mmr10.tif");
    std::vector<testkit::Page> pages;
    for (uint32_t i = 0; i < 10; ++i) pages.push_back(testkit::textPage(testkit::kA4Fine, 100 + i));
    reference::LibtiffSpec spec;
    spec.compression = 4;
    if (!reference::writeWithLibtiff(mmr.file, pages, spec)) return;
    ok = load(sample) && load(mmr);
  }

  static bool load(Document& doc) {
    std::vector<reference::LibtiffPage> read;
    if (!reference::readPagesWithLibtiff(doc.file, read)) return false;
    const auto strips = reference::stripsByLibtiff(doc.file);
    if (strips.size() != read.size()) return false;
    for (size_t i = 0; i < read.size(); ++i) {
      Page p;
      p.width = int(read[i].width);
      p.height = int(read[i].length);
      p.compression = read[i].compression;
      for (const std::string& s : strips[i]) p.strip.insert(p.strip.end(), s.begin(), s.end());
      p.lsbFirst = p.strip;
      if (read[i].fillOrder != 2)
        for (uint8_t& b : p.lsbFirst) b = reversed(b);
      doc.pages.push_back(std::move(p));
    }
    // The T.4 options of each page, from the file itself.
    const std::string bytes = testkit::readFile(doc.file);
    const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (size_t i = 0; i < doc.pages.size(); ++i) {
      faxsteps::TiffPage tp;
      if (faxsteps::FindTiffPage(file, uint32_t(i + 1), tp) != faxsteps::PageFind::Found) return false;
      doc.pages[i].options = tp.t4Options;
    }
    return true;
  }

  void setText(uint8_t* row, faxsteps::RowField f, const std::string& t) {
    std::memset(row + f.offset, 0, f.width);
    std::memcpy(row + f.offset, t.data(), std::min(t.size(), f.width));
  }
};

Chain& chain() {
  static Chain c;
  return c;
}

const Document& document(int which) { return which == 0 ? chain().sample : chain().mmr; }

void BM_Upload(benchmark::State& state) {
  Chain& c = chain();
  if (!c.ok) return state.SkipWithError("the chain did not start");
  const Document& doc = document(int(state.range(0)));
  mfp::MfpJobBlock& jb = *c.table.lpJobBlock;
  for (auto _ : state) {
    state.PauseTiming();
    c.devices.fax->with([](devsim::FaxState& s) {
      s.files.clear();
      s.sends.clear();
      s.sentFrn.clear();
    });
    std::memset(jb.OutRow, 0, sizeof jb.OutRow);
    jb.OutJobNumber = 0x31;
    c.setText(jb.OutRow, faxsteps::out_row::JobFile, plat::path::fileNameOf(doc.file));
    c.setText(jb.OutRow, faxsteps::out_row::Pages, std::to_string(doc.pages.size()));
    c.setText(jb.OutRow, faxsteps::out_row::CSPages, "  0");
    c.setText(jb.OutRow, faxsteps::out_row::CSNumber, "0123456");
    state.ResumeTiming();
    if (c.send(nullptr, &c.table) != 0) return state.SkipWithError("seqSendProc failed");
  }
  // Checked once: the device holds every page as the file has it.
  const bool same = c.devices.fax->with([&](devsim::FaxState& s) {
    const auto& pages = s.files[jb.Frn].pages;
    if (pages.size() != doc.pages.size()) return false;
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i].data != doc.pages[i].strip) return false;
    return true;
  });
  if (!same) return state.SkipWithError("the device's pages differ from the file");
  state.counters["pages"] =
      benchmark::Counter(double(state.iterations() * doc.pages.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Upload)->Arg(0)->Arg(1)->ArgName("doc")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Receive(benchmark::State& state) {
  Chain& c = chain();
  if (!c.ok) return state.SkipWithError("the chain did not start");
  const Document& doc = document(int(state.range(0)));
  devsim::WaitingDocument waiting;
  waiting.blockBytes = 32 * 1024;
  for (const Page& p : doc.pages) {
    devsim::WaitingPage w;
    w.coding = p.compression == 4 ? 4 : (p.options & 1) ? 2 : 1;
    w.data = p.lsbFirst;
    waiting.pages.push_back(std::move(w));
  }
  mfp::MfpJobBlock& jb = *c.table.lpJobBlock;
  const std::string path = plat::path::join(c.devices.inFolder, "R0001.tif");
  for (auto _ : state) {
    state.PauseTiming();
    c.devices.fax->with([&](devsim::FaxState& s) {
      s.waiting[21] = waiting;
      s.receiveJob = 0x44;
    });
    jb.InJobNumber = 0x44;
    jb.InFrn = 21;
    std::memset(jb.InRow, ' ', sizeof jb.InRow);
    c.setText(jb.InRow, faxsteps::in_row::JobId, "1");
    c.setText(jb.InRow, faxsteps::in_row::JobFile, "R0001.tif");
    state.ResumeTiming();
    if (c.recv(nullptr, &c.table) != 0) return state.SkipWithError("seqRecvProc failed");
  }
  std::vector<reference::LibtiffPage> read;
  if (!reference::readPagesWithLibtiff(path, read) || read.size() != doc.pages.size())
    return state.SkipWithError("the received file does not read back");
  for (size_t i = 0; i < read.size(); ++i)
    if (int(read[i].length) != doc.pages[i].height) return state.SkipWithError("a length is wrong");
  state.counters["pages"] =
      benchmark::Counter(double(state.iterations() * doc.pages.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Receive)->Arg(0)->Arg(1)->ArgName("doc")->Unit(benchmark::kMillisecond)->UseRealTime();

// The length pass's decoding: every page's LSB-first data to its end.
void BM_LengthPassDecode(benchmark::State& state) {
  Chain& c = chain();
  if (!c.ok) return state.SkipWithError("the chain did not start");
  const Document& doc = document(int(state.range(0)));
  uint32_t lines = 0;
  for (auto _ : state) {
    for (const Page& p : doc.pages) {
      const uint8_t mode = faxsteps::PageCodecMode(p.compression, 2, p.options);
      if (faxsteps::CountPageLines(p.lsbFirst, uint32_t(p.width), mode, c.decompress, lines) != CODEC_DONE)
        return state.SkipWithError("a page did not decode");
      benchmark::DoNotOptimize(lines);
    }
  }
  for (const Page& p : doc.pages) {
    faxsteps::CountPageLines(p.lsbFirst, uint32_t(p.width), faxsteps::PageCodecMode(p.compression, 2, p.options),
                             c.decompress, lines);
    if (int(lines) != p.height) return state.SkipWithError("a page's line count is wrong");
  }
  state.counters["pages"] =
      benchmark::Counter(double(state.iterations() * doc.pages.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LengthPassDecode)->Arg(0)->Arg(1)->ArgName("doc")->Unit(benchmark::kMillisecond);

// libtiff decoding the same streams (as the one strip of a TIFF held open).
void BM_LibtiffDecode(benchmark::State& state) {
  Chain& c = chain();
  if (!c.ok) return state.SkipWithError("the chain did not start");
  const Document& doc = document(int(state.range(0)));
  std::vector<std::unique_ptr<reference::LibtiffFaxDecoder>> decoders;
  std::vector<testkit::Page> outs;
  for (const Page& p : doc.pages) {
    reference::FaxStream stream;
    stream.coding = p.compression == 4 ? reference::FaxCoding::kMMR
                    : (p.options & 1)  ? reference::FaxCoding::kMR
                                       : reference::FaxCoding::kMH;
    stream.lsbFirst = true;
    stream.alignedEols = (p.options & 4) != 0;
    decoders.push_back(std::make_unique<reference::LibtiffFaxDecoder>(std::vector<reference::Strip>{p.lsbFirst},
                                                                      p.width, p.height, stream, p.height));
    outs.push_back(testkit::blankPage(p.width, p.height));
  }
  for (auto _ : state)
    for (size_t i = 0; i < decoders.size(); ++i)
      if (!decoders[i]->decode(outs[i])) return state.SkipWithError("libtiff did not decode a page");
  state.counters["pages"] =
      benchmark::Counter(double(state.iterations() * doc.pages.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibtiffDecode)->Arg(0)->Arg(1)->ArgName("doc")->Unit(benchmark::kMillisecond);

}  // namespace
