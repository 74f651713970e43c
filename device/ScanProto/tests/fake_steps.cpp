#include "fake_steps.h"

#include <mfp/command_block.h>
#include <plat/bytes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace scanproto::testing {

namespace {

FakeScan* g_fake = nullptr;

int fakeInit(uint32_t, mfp::ScanTable*) { return 0; }

int fakePageSetup(uint32_t, mfp::ScanTable* t, mfp::PageSetupInfo* page) {
  FakeScan& f = *g_fake;
  if (f.page >= static_cast<int>(f.pages.size())) return -2;
  const std::vector<uint8_t> params =
      f.useOverride ? f.setupOverride : devsim::pageSetupParameters(f.setup, f.pages[size_t(f.page)]);
  std::memset(t->lpPageSetup, 0, t->sys.port.Sbuffsize);
  const size_t n = std::min<size_t>(params.size(), t->sys.port.Sbuffsize - 12);
  plat::bytes::putLe16(t->lpPageSetup, mfp::PageSetupRequest);
  plat::bytes::putLe16(t->lpPageSetup + 6, static_cast<uint16_t>(n));
  std::memcpy(t->lpPageSetup + 8, params.data(), n);
  *page = mfp::PageSetupInfo{};
  page->Width = static_cast<uint32_t>(f.setup.width);
  page->Length = static_cast<uint32_t>(f.setup.height);
  page->Rotation = static_cast<uint32_t>(f.setup.rotation);
  t->ScanWidth = static_cast<uint16_t>(f.setup.width);
  return 0;
}

int fakeTransfer(uint32_t, mfp::ScanTable* t) {
  FakeScan& f = *g_fake;
  ++f.transfers;
  t->PageDataLength = 0;
  t->LinkFailure = mfp::kLinkCarried;
  if (f.failTransferAt != 0 && f.transfers == f.failTransferAt) {
    t->sys.port.ErrorCode = 0xFFFF;
    t->LinkFailure = f.transferLink;
    return -1;
  }
  if (f.page >= static_cast<int>(f.pages.size())) return -2;
  const std::vector<uint8_t>& data = f.pages[size_t(f.page)].data;
  if (f.endsAtTransfer != 0 && f.sent >= data.size() && f.transfers < f.endsAtTransfer) {
    const size_t n = std::min<size_t>(f.setup.chunks[0], t->sys.port.Sbuffsize - 13);
    std::memset(t->sys.port.lpsRecvBuf + 12, 0, n);
    t->isEndOfPage = 0;
    t->isLastPage = 0;
    t->PageDataLength = static_cast<uint32_t>(n);
    t->ScanSize = static_cast<int32_t>(n);
    return 1;
  }
  size_t n = f.setup.chunks[f.chunkIndex++ % f.setup.chunks.size()];
  if (f.sent == 0 && f.setup.coding == devsim::ScanCoding::JBIG) n = std::max<size_t>(n, 20);
  n = std::min<size_t>(n, t->sys.port.Sbuffsize - 13);
  n = std::min(n, data.size() - f.sent);
  uint8_t* out = t->sys.port.lpsRecvBuf + 12;
  std::memcpy(out, data.data() + f.sent, n);
  f.sent += n;
  t->isEndOfPage = f.sent >= data.size() && (f.endsAtTransfer == 0 || f.transfers >= f.endsAtTransfer);
  t->isLastPage = 0;
  if (t->isEndOfPage) {
    ++f.page;
    f.sent = 0;
    f.chunkIndex = 0;
    t->isLastPage = f.page >= static_cast<int>(f.pages.size());
  }
  t->PageDataLength = static_cast<uint32_t>(n);
  t->ScanSize = static_cast<int32_t>(n);
  return !t->isEndOfPage ? 1 : t->isLastPage ? 0 : 2;
}

int fakeJobStatus(uint32_t, mfp::ScanTable* t) {
  ++g_fake->jobStatusCalls;
  t->sys.port.ErrorCode = g_fake->jobError;
  t->LinkFailure = g_fake->jobLink;
  return 0;
}

int fakeErase(uint32_t, mfp::ScanTable*) {
  ++g_fake->eraseCalls;
  return 0;
}

}  // namespace

void InstallFake(FakeScan& fake, uint32_t bufferKilobytes) {
  g_fake = &fake;
  fake.pages.clear();
  for (int p = 0; p < fake.setup.pages; ++p) fake.pages.push_back(devsim::encodePage(fake.setup, p));
  State& s = state();
  SeqApi& api = s.api;
  api = SeqApi{};
  api.Init = fakeInit;
  api.PageSetupRequest = fakePageSetup;
  api.PageTransferRequest = fakeTransfer;
  api.JobStatus = fakeJobStatus;
  api.EraseFile = fakeErase;
  api.RecvProc = fakeInit;
  api.Decompress = DECOMPRESS;
  api.JpegOpen = JpegDecodeOpen;
  api.JpegLines = JpegDecodeLines;
  api.JpegClose = JpegDecodeClose;
  auto* t = static_cast<mfp::ScanTable*>(std::calloc(1, sizeof(mfp::ScanTable)));
  const uint32_t size = bufferKilobytes * 1024 + 13;
  t->sys.port.Sbuffsize = size;
  t->sys.port.lpsSendBuf = static_cast<uint8_t*>(std::calloc(size, 1));
  t->sys.port.lpsRecvBuf = static_cast<uint8_t*>(std::calloc(size, 1));
  t->sys.port.lpsExtBuf = static_cast<uint8_t*>(std::calloc(std::max<uint32_t>(size, 2061), 1));
  t->sys.port.lpsLocBuf = static_cast<uint8_t*>(std::calloc(2061, 1));
  t->lpPageSetup = static_cast<uint8_t*>(std::calloc(size, 1));
  t->ScanType = 1;
  t->sys.port.EraseFileSetting = 1;
  s.table = t;
}

void RemoveFake() {
  State& s = state();
  if (s.table != nullptr) {
    ReleaseWorkAreas(s);
    mfp::MfpPortBlock& p = s.table->sys.port;
    for (uint8_t* b : {p.lpsSendBuf, p.lpsRecvBuf, p.lpsExtBuf, p.lpsLocBuf, s.table->lpPageSetup}) std::free(b);
    std::free(s.table);
    s.table = nullptr;
  }
  s.api = SeqApi{};
  g_fake = nullptr;
}

PtlScanPara ParaFor(const devsim::ScanSetup& setup) {
  PtlScanPara p{};
  p.ImgType = static_cast<uint32_t>(setup.imageType);
  p.XDpi = p.YDpi = 300;
  p.Area = {0, 0, static_cast<uint32_t>(setup.width), static_cast<uint32_t>(setup.height)};
  return p;
}

PageRead ReadPage(const PtlScanPara& para, uint32_t reqLines, uint32_t byteOfLine, uint32_t lines, int maxCalls) {
  PageRead out;
  PtlPageInfo info{};
  out.pageResult = PtlCtlReqPgScan(&info);
  if (out.pageResult != 1) {
    out.result = -1;
    return out;
  }
  std::vector<uint8_t> buffer(size_t(byteOfLine) * lines);
  PtlScanPara p = para;
  for (int i = 0; i < maxCalls; ++i) {
    std::fill(buffer.begin(), buffer.end(), 0);
    PtlScanData d{};
    d.ReqLines = reqLines;
    d.StrMemInfo = {buffer.data(), byteOfLine, lines};
    out.result = PtlCtlGetScanData(&p, &d);
    ++out.calls;
    out.lineCount += d.StrLines;
    out.lines.insert(out.lines.end(), buffer.begin(), buffer.begin() + long(size_t(d.StrLines) * byteOfLine));
    if (out.result != 0) {
      out.nextPage = d.NextPage;
      break;
    }
  }
  return out;
}

}  // namespace scanproto::testing
