// The device's capabilities as a PtlDevCap, the scan job block of the
// caller's parameters, the page description and the status codes.
#include "state.h"

#include <mfp/capability_items.h>
#include <mfp/command_block.h>
#include <plat/bytes.h>
#include <plat/text.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace scanproto {

namespace {

// Translates between the device's numbered capability items and 16-bit words on one side and the
// packed records of the scanner interface on the other. BuildDevCap and BuildScanJobBlock each
// parse the capability frame anew through readItems and map bits through the constant tables
// below, so a job is worded in the terms the capabilities were reported in.
// CompletePageDescription fills gaps in a page answer inside the caller's buffer and returns the
// values with a pointer into it. DevStatusOfTable looks at the link failure first and falls back
// to DevStatusOf for the device's error code. Nothing is kept between calls.
struct PaperSize {
  uint16_t width, length, code;
};
// Device sizes 1 to 32: millimetres and the caller's code.
constexpr PaperSize kDevicePapers[32] = {
    {0, 0, 0},      {105, 148, 6},  {128, 182, 11}, {127, 203, 26}, {148, 210, 4},  {140, 216, 24}, {0, 0, 0},
    {210, 148, 5},  {182, 257, 9},  {203, 254, 27}, {184, 267, 25}, {215, 275, 18}, {216, 279, 13}, {210, 297, 2},
    {216, 330, 28}, {216, 356, 15}, {216, 140, 17}, {254, 356, 19}, {257, 364, 8},  {297, 420, 1},  {279, 432, 29},
    {203, 330, 32}, {257, 182, 10}, {297, 210, 3},  {0, 0, 0},      {279, 216, 14}, {0, 0, 0},      {432, 279, 30},
    {432, 330, 31}, {0, 0, 0},      {0, 0, 0},      {0, 0, 0}};
// Special sizes 33 to 47.
constexpr uint16_t kSpecialCodes[15] = {21, 23, 33, 22, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 0};

// Halftone bits in the order of the capability list, with their codes.
constexpr uint16_t kHalftoneBitOrder[7] = {0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
// Must stay the inverse of kHalftoneBitOfCode: bit 0x20 is reported to the caller as code 1, and
// code 1 goes back into the job as 0x20.
constexpr uint16_t kHalftoneCodeOfBit[7] = {7, 4, 5, 6, 1, 2, 3};
// Halftone code 1..7 to its bit.
constexpr uint16_t kHalftoneBitOfCode[8] = {0, 0x20, 0x40, 0x80, 0x04, 0x08, 0x10, 0x02};

// The position is the bit number in word 18 of item 61, so the order is fixed: bit 7 means 200 by
// 400.
constexpr PtlDpiRes kStandardPairs[14] = {{50, 50},   {60, 60},   {75, 75},   {100, 100}, {120, 120},
                                          {150, 150}, {180, 180}, {200, 400}, {240, 240}, {250, 250},
                                          {300, 100}, {300, 200}, {360, 360}, {480, 480}};
// By bit of word 24 of item 61.
constexpr PtlDpiRes kHighPairs[3] = {{500, 500}, {600, 600}, {720, 720}};
// Bits 0 to 3 of word 2 of item 61; kFaxMmPairs takes bits 4 to 7 of the same word.
constexpr PtlDpiRes kFaxPairs[4] = {{200, 100}, {200, 200}, {300, 300}, {400, 400}};
// BuildScanJobBlock compares the caller's floats with these for equality, so a caller has to hand
// back the values it got from the capability list.
constexpr PtlMmRes kFaxMmPairs[4] = {{8.0f, 3.85f}, {8.0f, 7.7f}, {8.0f, 15.4f}, {16.0f, 15.4f}};

// Colour types of item 70 by bit (0 none).
constexpr uint16_t kColourTypeOfBit[16] = {8, 10, 14, 15, 16, 20, 21, 22, 0, 0, 11, 12, 13, 17, 18, 19};

// One item as found: its bytes from the length byte on, as far as the
// parameters reach.
struct Item {
  // Points into the caller's frame and is not a copy; an item is valid only as long as that frame.
  const uint8_t* start = nullptr;
  // The value of the length byte, which does not count itself: a word at offset n needs L of at
  // least n + 1.
  size_t L = 0;
  size_t avail = 0;  // bytes from `start` inside the parameters
  // The word `n` bytes after the length byte; 0 where the item has none.
  uint16_t word(size_t n) const { return plat::bytes::le16Within({start, std::min(avail, L + 1)}, n); }
  bool present() const { return start != nullptr; }
};

struct Items {
  std::map<uint8_t, Item> first;
  std::vector<Item> specials;  // every item 68
};

// On success `params` points into the frame; on failure both outputs keep what they held.
bool paramsOf(const uint8_t* frame, size_t size, const uint8_t*& params, size_t& length) {
  mfp::CommandView v;
  if (frame == nullptr || !mfp::ReadCommandBlock(frame, size, v)) return false;
  params = v.params;
  length = v.paramLength;
  return true;
}

// A missing or unreadable frame gives an empty set. Lookups then find absent items whose words
// read 0, so callers need no error path of their own.
Items readItems(const uint8_t* ext, size_t extSize) {
  Items out;
  const uint8_t* params = nullptr;
  size_t length = 0;
  if (!paramsOf(ext, extSize, params, length)) return out;
  mfp::ForEachCapabilityItem(params, length,
                             [&](uint8_t number, const uint8_t*, size_t dataLength, const uint8_t* start, size_t L) {
                               Item it{start, L, dataLength + 2};
                               if (number == 68) out.specials.push_back(it);
                               // emplace does not replace, so of several items with one number the
                               // first counts; item 68 is the exception and is collected in full
                               // above.
                               out.first.emplace(number, it);
                             });
  return out;
}

Item itemOf(const Items& items, uint8_t number) {
  auto i = items.first.find(number);
  return i == items.first.end() ? Item{} : i->second;
}

// A device text into a 32-byte field that keeps a terminator.
void copyText(char (&field)[32], const uint8_t* text, size_t length) {
  plat::text::putTerminated(field, std::string_view(reinterpret_cast<const char*>(text), length));
}

// Gives 0 for a size outside 1 to 47 or one without a code. Size 14 is entry 13, code 2; size 34
// is special entry 1, code 23.
uint16_t paperCodeOfDeviceSize(uint32_t size) {
  if (size >= 1 && size <= 32) return kDevicePapers[size - 1].code;
  if (size >= 33 && size <= 47) return kSpecialCodes[size - 33];
  return 0;
}

// Code 0 marks a size without a caller's code and is left out; a full list drops further codes
// silently. Duplicates are not looked for.
void appendPaper(PtlDevCap& cap, uint32_t code) {
  if (code == 0 || cap.PaperCnt >= 64) return;
  cap.PaperList[cap.PaperCnt++] = code;
}

}  // namespace

// The order of the tests decides when several bits are set: C = 0x0005 is MH, although the MMR bit
// is set too. With 0x0800 set and 0x8000 clear, G names the coding instead: C = 0x0800 with G =
// 0x0100 is MMR.
Coding CodingOf(uint16_t C, uint16_t G) {
  const bool family = (C & 0x8800) == 0x0800;
  if ((C & 0x8000) && (C & 3)) return Coding::JBIG;
  if ((family && (G & 0x40)) || (C & 0x8001) == 0x0001) return Coding::MH;
  if ((family && (G & 0x80)) || (C & 0x8002) == 0x0002) return Coding::MR;
  if ((family && (G & 0x100)) || (C & 0x8004) == 0x0004) return Coding::MMR;
  if ((C & 0xA000) == 0x2000) return Coding::JPEG;
  if ((family && (G & 0x20)) || (C == 0 && (G & 0x20))) return Coding::Raw;
  return Coding::None;
}

// Returns 0, or -1 when the device offers more than 15 image types. The paper and command counts
// and the maxima grow from what `cap` already holds, so it must come in zeroed. After -1 the first
// 15 types are there without resolutions and ranges, and texts, papers and commands are not
// filled.
int BuildDevCap(const uint8_t* ext, size_t extSize, const uint8_t* loc, size_t locSize, PtlDevCap& cap,
                uint16_t item81[2]) {
  const Items items = readItems(ext, extSize);
  const Item i61 = itemOf(items, 61), i63 = itemOf(items, 63), i66 = itemOf(items, 66), i67 = itemOf(items, 67),
             i69 = itemOf(items, 69), i70 = itemOf(items, 70), i71 = itemOf(items, 71), i72 = itemOf(items, 72),
             i73 = itemOf(items, 73), i74 = itemOf(items, 74), i75 = itemOf(items, 75), i81 = itemOf(items, 81);

  // ---- step one: the image-type entries
  struct Entry {
    uint32_t type, halftone;
    bool colour;
  };
  std::vector<Entry> entries;
  const uint16_t bw = i73.word(2);
  // Type 0 is listed once without halftone and once more for each halftone bit of item 63: a word
  // of 0x24 there gives the halftones 0, 4 and 1, in that order.
  if (bw & 0x0001) {
    entries.push_back({0, 0, false});
    for (int k = 0; k < 7; ++k)
      if (i63.word(2) & kHalftoneBitOrder[k]) entries.push_back({0, kHalftoneCodeOfBit[k], false});
  }
  for (int b = 1; b <= 7; ++b)
    if (bw & (1u << b)) entries.push_back({static_cast<uint32_t>(b), 0, false});
  const uint16_t colours = i70.word(2);
  if (colours & 0x0001) {
    entries.push_back({8, 0, true});
    for (int k = 0; k < 7; ++k)
      if (i75.word(2) & kHalftoneBitOrder[k]) entries.push_back({8, kHalftoneCodeOfBit[k], true});
  }
  // Bit 0 was handled above with its halftones; bits 8 and 9 have no type and are passed over.
  for (int b = 1; b < 16; ++b)
    if ((colours & (1u << b)) && kColourTypeOfBit[b] != 0) entries.push_back({kColourTypeOfBit[b], 0, true});

  int result = 0;
  // With all bits set there would be 36 entries, while TypeCap has room for 15; the cut must come
  // before the loop that fills it.
  if (entries.size() > 15) {
    entries.resize(15);
    result = -1;
  }
  const uint32_t toneBw = i74.word(2) & 1;
  const uint16_t g71 = i71.word(2);
  const uint32_t toneColour = (g71 & 3) == 3 ? 3 : (g71 & 1) ? 1 : (g71 & 2) ? 2 : 0;

  // Resolutions, the same for every entry.
  std::vector<PtlDpiRes> dpi;
  if (i61.present()) {
    // Word 18 covers the bytes 18 and 19, hence a length of at least 19; in the same way word 24
    // needs 25.
    if (i61.L >= 19)
      for (int b = 0; b < 14; ++b)
        if (i61.word(18) & (1u << b)) dpi.push_back(kStandardPairs[b]);
    if (i61.L >= 25)
      for (int b = 0; b < 3; ++b)
        if (i61.word(24) & (1u << b)) dpi.push_back(kHighPairs[b]);
    for (int b = 0; b < 4; ++b)
      if (i61.word(2) & (1u << b)) dpi.push_back(kFaxPairs[b]);
  }
  // The three tables were appended one after the other; sorting puts them in one rising order, by
  // X and then Y: 200 by 100, 200 by 200, 200 by 400.
  std::stable_sort(dpi.begin(), dpi.end(), [](const PtlDpiRes& a, const PtlDpiRes& b) {
    return a.XRes != b.XRes ? a.XRes < b.XRes : a.YRes < b.YRes;
  });
  // Up to 21 pairs can be gathered. Cutting after the sort loses the highest resolutions, not
  // whichever table came last.
  if (dpi.size() > 15) dpi.resize(15);
  std::vector<PtlMmRes> dpm;
  for (int b = 0; b < 4; ++b)
    if (i61.word(2) & (1u << (4 + b))) dpm.push_back(kFaxMmPairs[b]);

  const uint32_t rangeB[3] = {i66.word(2), i66.word(4), i66.word(6)};
  for (size_t k = 0; k < entries.size(); ++k) {
    PtlTypeCap& t = cap.TypeCap[k];
    t.ImageType = entries[k].type;
    t.Halftone = entries[k].halftone;
    t.ToneCntl = entries[k].colour ? toneColour : toneBw;
    t.ColorCntl = entries[k].colour ? (g71 >> 2) & 1 : 0;
    // When types were cut, an entry keeps only its type, halftone, tone and colour fields.
    if (result != 0) continue;
    t.InchResList.Cnt = static_cast<uint32_t>(dpi.size());
    std::copy(dpi.begin(), dpi.end(), t.InchResList.DpiRes);
    t.InchResRange = {};
    t.MmResList.Cnt = static_cast<uint32_t>(dpm.size());
    std::copy(dpm.begin(), dpm.end(), t.MmResList.MmRes);
    if (i72.present()) t.ThresholdRange = {1, i72.word(2), i72.word(4), i72.word(6), 1};
    // Item 66 has no test for presence here: three zero words count as no range, which also covers
    // a missing item.
    if (rangeB[0] || rangeB[1] || rangeB[2]) {
      t.EdgeCntl = 1;
      t.EdgeDefault = rangeB[0];
      t.EdgeMin = rangeB[1];
      t.EdgeMax = rangeB[2];
    }
    t.EdgeCoefCntl = 0;
  }
  cap.TypeCnt = static_cast<uint32_t>(entries.size());
  // Set before the early return, so the caller has both words even when the result is -1.
  item81[0] = i81.word(2);
  item81[1] = i81.word(4);
  if (result != 0) return result;

  // ---- step two: the device's texts, papers and scan commands
  for (uint8_t number : {uint8_t(2), uint8_t(3)}) {
    const Item it = itemOf(items, number);
    // The text starts two bytes after the length byte. `avail` was set to the data length plus 2,
    // so the subtraction cannot wrap.
    if (it.present()) copyText(number == 2 ? cap.DeviceText1 : cap.DeviceText2, it.start + 2, it.avail - 2);
  }
  const uint8_t* lp = nullptr;
  size_t ll = 0;
  std::vector<uint16_t> commands;
  if (paramsOf(loc, locSize, lp, ll)) {
    // The block holds a count at 40, that many command words from 42, then a length byte and a
    // text. With a count of 2 the commands lie at 42 and 44, the length byte at 46 and the text
    // from 47.
    size_t count = ll >= 42 ? plat::bytes::le16(lp + 40) : 0;
    size_t at = 42;
    for (size_t k = 0; k < count && at + 1 < ll; ++k, at += 2) commands.push_back(plat::bytes::le16(lp + at));
    // Only after a completely read command list does `at` stand on the length byte; a list cut
    // short leaves the text out.
    if (count <= commands.size() && at < ll) {
      const size_t n = std::min<size_t>(lp[at], ll - at - 1);
      copyText(cap.DeviceText3, lp + at + 1, n);
    }
  }
  // Comes after the block above on purpose of order: item 7, when present, replaces the text found
  // there.
  const Item i7 = itemOf(items, 7);
  if (i7.present()) copyText(cap.DeviceText3, i7.start + 2, i7.avail - 2);

  if (i67.present()) {
    // Bit k stands for device size k + 1. Bit 13 adds paper code 2 and raises the maxima to at
    // least 210 by 297.
    const uint32_t bitmap = uint32_t{i67.word(2)} | (uint32_t{i67.word(4)} << 16);
    for (int k = 0; k < 32; ++k)
      if (bitmap & (1u << k)) {
        const PaperSize& p = kDevicePapers[k];
        cap.MaxXScan = std::max<uint32_t>(cap.MaxXScan, p.width);
        cap.MaxYScan = std::max<uint32_t>(cap.MaxYScan, p.length);
        appendPaper(cap, p.code);
      }
    if (i67.L >= 11) cap.DefaultPaper = paperCodeOfDeviceSize(i67.word(10));
  }
  for (const Item& it : items.specials) {
    // Records of 20 bytes, of which the first three words are used: size, width and length. The
    // dimensions are divided by ten to give millimetres, so 2970 becomes 297.
    const size_t records = it.L / 20;
    for (size_t r = 0; r < records; ++r) {
      const size_t at = 2 + 20 * r;
      if (at + 6 > it.avail) break;
      const uint16_t size = plat::bytes::le16(it.start + at);
      cap.MaxXScan = std::max<uint32_t>(cap.MaxXScan, plat::bytes::le16(it.start + at + 2) / 10u);
      cap.MaxYScan = std::max<uint32_t>(cap.MaxYScan, plat::bytes::le16(it.start + at + 4) / 10u);
      if (size >= 33 && size <= 47) appendPaper(cap, kSpecialCodes[size - 33]);
    }
  }
  if (i69.present()) {
    cap.MaxXScan = std::max<uint32_t>(cap.MaxXScan, i69.word(2) / 10u);
    cap.MaxYScan = std::max<uint32_t>(cap.MaxYScan, i69.word(4) / 10u);
  }
  // Keeps the device's order; codes other than the two scan commands take no place in the list.
  for (uint16_t code : commands) {
    if (cap.ScanCmdCnt >= 5) break;
    if (code == mfp::MemoryScan) cap.ScanCmdList[cap.ScanCmdCnt++] = 1;
    else if (code == mfp::DirectScan) cap.ScanCmdList[cap.ScanCmdCnt++] = 0;
  }
  return 0;
}

void BuildScanJobBlock(const PtlScanPara& para, const uint8_t* ext, size_t extSize, mfp::ScanJobBlock& job) {
  // Words 4, 5, 6, 8 and 10 are not set below and go out as zero, as does the table when no gamma
  // is given.
  std::memset(&job, 0, sizeof job);
  uint16_t* w = job.Words;
  if (para.ResUnit == 0) {
    w[0] = mfp::CfpResolutionCode(static_cast<int>(para.XDpi), static_cast<int>(para.YDpi), mfp::ResolutionSide::Scan);
  } else {
    // The position gives the bit that the capability word used: 8 by 7.7 is entry 1, so 0x20. A
    // pair not in the table leaves the word 0.
    for (int i = 0; i < 4; ++i)
      if (para.XDpm == kFaxMmPairs[i].XRes && para.YDpm == kFaxMmPairs[i].YRes) {
        w[0] = static_cast<uint16_t>(0x10 << i);
        break;
      }
  }
  // Length comes before width here, both with bit 15 set: 3508 (0x0DB4) becomes 0x8DB4. Words 18
  // and 19 carry the same numbers plain and in the other order.
  w[1] = static_cast<uint16_t>(para.Area.Length | 0x8000);
  w[2] = static_cast<uint16_t>(para.Area.Width | 0x8000);

  const Items items = readItems(ext, extSize);
  const Item i61 = itemOf(items, 61);
  // Used when the device sent no item 61.
  uint16_t coding = 0x1000;
  if (i61.present()) {
    const uint16_t C = i61.word(8), G = i61.word(12);
    coding = 0;
    if (i61.L > 28) {
      const uint16_t further = i61.word(28);
      if (further & 1) coding = 0x8001;
      else if (further & 2) coding = 0x8002;
    }
    // A coding taken from word 28 has bit 15 set and stands. Otherwise the first match wins, JPEG
    // before MMR before MR: C = 0x0806 with G = 0x0080 gives 0x0004.
    if (!(coding & 0x8000)) {
      if (C & 0x2000) coding = 0x2000;
      else if ((C & 0x0800) && (G & 0x0100)) coding = 0x0800;
      else if (C & 0x0004) coding = 0x0004;
      else if ((C & 0x0800) && (G & 0x0080)) coding = 0x0800;
      else if (C & 0x0002) coding = 0x0002;
      else if ((C & 0x0800) && (G & 0x0040)) coding = 0x0800;
      else if (C & 0x0001) coding = 0x0800;
      else if (C & 0x1000) coding = 0x1000;
      else coding = C;
    }
  }
  w[3] = coding;
  w[7] = para.HalftoneCode <= 7 ? kHalftoneBitOfCode[para.HalftoneCode] : 0;
  w[9] = para.ImgType < 8 ? 96 : 80;
  w[11] = para.EdgeMode ? static_cast<uint16_t>(para.EdgeLevel) : 0;
  w[13] = static_cast<uint16_t>(para.FinalPass);
  w[15] = para.ThresholdOn ? static_cast<uint16_t>(para.ThresholdValue) : 0;

  uint16_t paper = 0;
  // Unused sizes carry code 0 in the table, so a search for 0 would stop at size 1. Code 2 is
  // found at entry 13 and gives size 14.
  if (para.PaperCode != 0)
    for (int k = 0; k < 32 && paper == 0; ++k)
      if (kDevicePapers[k].code == para.PaperCode) paper = static_cast<uint16_t>(k + 1);
  if (paper == 0)
    for (int k = 0; k < 15 && paper == 0; ++k)
      if (kSpecialCodes[k] == para.PaperCode) paper = static_cast<uint16_t>(33 + k);
  w[12] = paper;

  if (coding == 0x2000) {
    w[14] = 75;
  } else {
    const uint32_t t = para.ImgType;
    uint16_t bits = 0;
    // Types 0 to 7 are their own bit number, so type 3 gives 8. The colour types below agree with
    // kColourTypeOfBit up to bit 7; beyond it 11 to 13 share bit 10 and 17 to 19 share bit 11.
    if (t <= 7) bits = static_cast<uint16_t>(1u << t);
    else switch (t) {
        case 8: bits = 1; break;
        case 10: bits = 2; break;
        case 14: bits = 4; break;
        case 15: bits = 8; break;
        case 16: bits = 16; break;
        case 20: bits = 32; break;
        case 21: bits = 64; break;
        case 22: bits = 128; break;
        case 11:
        case 12:
        case 13: bits = 1024; break;
        case 17:
        case 18:
        case 19: bits = 2048; break;
        default: bits = 0; break;
      }
    w[14] = bits;
  }
  w[16] = static_cast<uint16_t>(para.Area.X);
  w[17] = static_cast<uint16_t>(para.Area.Y);
  w[18] = static_cast<uint16_t>(para.Area.Width);
  w[19] = static_cast<uint16_t>(para.Area.Length);
  for (int k = 0; k < 9; ++k) {
    // Fixed point with 256 as one. Without a matrix the entries 0, 4 and 8, the diagonal, are 256:
    // the identity.
    int32_t v = (k % 4 == 0) ? 256 : 0;
    if (para.MatrixOn) {
      // A factor of 0.3 gives 77.3 and is sent as 77. The clamp has to come before the cast,
      // because converting a double outside the integer's range is undefined; a factor that is not
      // finite becomes 0.
      const double scaled = para.ColorMatrix[k] * 256.0 + 0.5;
      // Truncated toward zero; values beyond a word are held at its ends.
      v = std::isfinite(scaled) ? static_cast<int32_t>(std::clamp(scaled, -32768.0, 32767.0)) : 0;
    }
    w[20 + k] = static_cast<uint16_t>(static_cast<int16_t>(v));
  }
  if (para.GammaKind == 1) {
    w[29] = 1;
    std::memcpy(job.Table, para.GammaTable, 256);
  } else if (para.GammaKind == 2) {
    w[29] = 2;
    std::memcpy(job.Table, para.GammaTable, 768);
  }
  job.MemoryScan = para.MemoryScan ? 1 : 0;
}

// Codes in none of the groups end as -7: 18 is -5, but 21 is -7.
int DevStatusOf(uint16_t e) {
  if (e == 0) return 0;
  if (e == 71 || e == 1032) return -1;
  if (e == 1033) return -2;
  if (e == 1040) return -3;
  if (e == 73 || e == 1050) return -4;
  if (e == 10 || (e >= 16 && e <= 20) || (e >= 128 && e <= 999) || e == 1038) return -5;
  if (e == 1022) return -6;
  return -7;
}

// A recorded link failure outranks the error code, which is read only when no known failure is
// set.
int DevStatusOfTable(const mfp::ScanTable& t) {
  switch (t.LinkFailure) {
    case mfp::kLinkStackDown: return kPtlStatusStackDown;
    case mfp::kLinkNoDevice: return kPtlStatusNoDevice;
    case mfp::kLinkPortInUse: return kPtlStatusPortInUse;
    case mfp::kLinkPortDenied: return kPtlStatusPortDenied;
    case mfp::kLinkSilent: return -6;
    case mfp::kLinkBrokenOff: return kPtlStatusDeviceError;
    default: break;
  }
  const uint16_t e = t.sys.port.ErrorCode;
  const int status = DevStatusOf(e);
  // -7 is passed on only for the code 0xFFFF; another code without a group, such as 21, is
  // reported as a device error.
  return status == -7 && e != 0xFFFF ? kPtlStatusDeviceError : status;
}

// Changes `setup` in place so that type, format and table length are present at their offsets
// afterwards. The returned table points into that buffer. A buffer without room for 22 parameter
// bytes is left alone and gives the default description.
PageDescription CompletePageDescription(uint8_t* setup, size_t size, mfp::ScanTable*) {
  PageDescription d;
  if (setup == nullptr || size < mfp::kCommandBlockHeader + 22) return d;
  const size_t room = size - mfp::kCommandBlockHeader;
  // The length the answer claims, held to what the buffer can contain.
  size_t plen = std::min<size_t>(plat::bytes::le16(setup + 6), room);
  uint8_t* p = setup + mfp::kCommandBlockHeader;
  auto word = [&](size_t at) -> uint16_t { return at + 1 < plen ? plat::bytes::le16(p + at) : 0; };
  d.coding = word(6);
  d.graphics = word(10);
  uint16_t type = plen >= 18 ? word(16) : 1;
  uint16_t format;
  if (plen >= 20) {
    format = word(18);
  } else {
    // Without a format word one is derived from the type as received: coding 0x2000 with type
    // 0x8000 gives 0x5B02, and with no type word 0x4001.
    format = type == 1 ? 0x4000 : 0x5B00;
    if (d.coding & 0x2000) format = static_cast<uint16_t>(format | ((type & 0x8000) ? 0x0002 : 0x0001));
  }
  uint32_t tableLength = plen >= 22 ? word(20) : 0;
  // Must follow the derivation above, which still looks at the received type. A type of 0 with
  // format 0x0001 leaves as type 1 with 0x4001.
  if (type == 0) {
    type = 1;
    format = static_cast<uint16_t>(format + 0x4000);
  }
  // The table only as far as the answer holds it.
  tableLength = static_cast<uint32_t>(std::min<size_t>(tableLength, plen >= 22 ? plen - 22 : 0));
  const size_t oldLength = plen;
  // Zeroes only the missing bytes; the size check at the top guarantees that 22 fit.
  if (plen < 22) {
    std::memset(p + plen, 0, 22 - plen);
    plen = 22;
  }
  plat::bytes::putLe16(p + 16, type);
  plat::bytes::putLe16(p + 18, format);
  plat::bytes::putLe16(p + 20, static_cast<uint16_t>(tableLength));
  // An extended answer must also claim its new length, or a later reader would not see the added
  // words.
  if (oldLength < 22) plat::bytes::putLe16(setup + 6, static_cast<uint16_t>(plen));
  d.imageType = type;
  d.format = format;
  d.tableLength = tableLength;
  d.table = tableLength ? p + 22 : nullptr;
  return d;
}

}  // namespace scanproto
