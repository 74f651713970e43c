// Page data and page set-up answers from outside through the scan data
// decoders.  Input: image type, coding, width (2 bytes), height, piece size,
// lines per call, mode; then with mode bit 0 the page data themselves, else
// pairs of (offset, 2 bytes; value) that damage the simulated scanner's own
// coding of a page; mode bit 1 cuts the set-up answer to 10 + the next byte
// parameter bytes.  Lines go into caller buffers of exact size, each an
// allocation of its own.
#include "fake_steps.h"

#include <vector>

namespace {

constexpr int kFuzzTypes[4] = {0, 7, 8, 22};
constexpr devsim::ScanCoding kFuzzCodings[6] = {devsim::ScanCoding::Raw, devsim::ScanCoding::MH,
                                                devsim::ScanCoding::MR,  devsim::ScanCoding::MMR,
                                                devsim::ScanCoding::JBIG, devsim::ScanCoding::JPEG};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  devsim::ScanSetup setup;
  setup.imageType = kFuzzTypes[data[0] % 4];
  setup.coding = kFuzzCodings[data[1] % 6];
  setup.width = 1 + (data[2] | (data[3] << 8)) % 700;
  setup.height = 1 + data[4] % 40;
  setup.chunks = {1u + data[5] * 7u};
  const uint32_t per = 1 + data[6] % 9;
  const uint8_t mode = data[7];
  scanproto::testing::FakeScan fake;
  fake.setup = setup;
  scanproto::testing::InstallFake(fake, 4);
  devsim::PageData& page = fake.pages[0];
  size_t at = 8;
  if (mode & 2) {
    fake.useOverride = true;
    fake.setupOverride = devsim::pageSetupParameters(setup, page);
    const size_t keep = 10 + (at < size ? data[at++] : 0);
    if (keep < fake.setupOverride.size()) fake.setupOverride.resize(keep);
  }
  if (mode & 1) {
    page.data.assign(data + at, data + size);
  } else {
    for (; at + 3 <= size; at += 3) {
      if (page.data.empty()) break;
      page.data[(data[at] | (data[at + 1] << 8)) % page.data.size()] = data[at + 2];
    }
  }
  const PtlScanPara para = scanproto::testing::ParaFor(setup);
  size_t lineBytes = size_t(setup.width) * 3;
  scanproto::testing::ReadPage(para, per, static_cast<uint32_t>(lineBytes), per, 2000);
  scanproto::testing::RemoveFake();
  return 0;
}
