// Annotation records from outside: a tree of areas, items and parts built
// from the input, each part's bytes taken as they come (sizes, counts and
// headers included), drawn into a small page image of the type the input
// picks and onto a drawing context.
#include <adjunct/adjunct.h>
#include <plat/gfx.h>
#include <plat/path.h>
#include <retouch/ic_functions.h>
#include <scribe/memblk.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <testkit/adjunct_builders.h>
#include <testkit/adjunct_start.h>

namespace {

// Hands out the fuzz input piece by piece. Past the end each byte reads as 0, so building a tree
// can go on with any length of input, and the same input gives the same tree.
class Input {
 public:
  Input(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  uint8_t byte() { return at_ < n_ ? d_[at_++] : 0; }
  // The lowest byte comes first: 01 02 00 00 gives 513.
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(byte()) << (8 * i);
    return v;
  }
  // Mostly small values, now and then anything at all.
  int32_t coord() {
    // A pick below 240 gives -8 to 47, around and inside the 48-pixel page: 200 % 56 is 32, which
    // gives 24. The other 16 picks take a full 32-bit value.
    uint8_t pick = byte();
    if (pick >= 0xF0) return int32_t(u32());
    return int32_t(pick % 56) - 8;
  }
  // A size: from `least` up, now and then anything at all.
  int32_t extent(int32_t least) {
    // Small picks give least to least + 47, so a negative least also yields negative sizes: with
    // -4, a pick of 50 gives 2 - 4 = -2.
    uint8_t pick = byte();
    if (pick >= 0xF4) return int32_t(u32());
    return int32_t(pick % 48) + least;
  }
  std::vector<uint8_t> bytes(size_t most) {
    size_t hi = byte(), lo = byte();
    // Taking at most half of what is left keeps input for the parts that follow. With hi 2 and lo
    // 7 the wish is 8 + 3 = 11 bytes; if 10 are left, 5 are taken.
    size_t n = std::min<size_t>(hi * 4 + lo % 4, std::min(most, (n_ - at_) / 2));
    std::vector<uint8_t> out(d_ + at_, d_ + at_ + n);
    at_ += n;
    return out;
  }
  bool done() const { return at_ >= n_; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t at_ = 0;
};

// A part: a record of the kind the input picks, filled from the input.
II_MEMBLK part(Input& in) {
  uint8_t kind = in.byte() % 4;
  // The fixed head depends on the kind; the fourth kind has just the 24 bytes of common fields
  // written below.
  size_t head = kind == 0 ? II_ANNOTEXT_SIZE(0) : kind == 1 ? II_ANNOFIG_SIZE : kind == 2 ? II_ANNOSTAMP_SIZE(0) : 24;
  std::vector<uint8_t> tail = in.bytes(4096);
  size_t size = head + tail.size();
  II_MEMBLK b = adjtest::block(size);
  auto* p = static_cast<uint8_t*>(b.lpData);
  if (!p) return b;
  if (!tail.empty()) std::memcpy(p + head, tail.data(), tail.size());
  // Copies the value by bytes, so the offset needs no alignment. It checks no bounds: an offset
  // must lie in the head of the kind at hand.
  auto put = [&](size_t at, uint32_t v) { std::memcpy(p + at, &v, 4); };
  // The size is true for 240 of the 256 byte values and arbitrary for the rest, so that most
  // records get past a size check.
  put(0, in.byte() < 0xF0 ? uint32_t(size) : in.u32());
  put(4, kind == 0 ? in.byte() % 12 : kind);
  put(8, uint32_t(in.coord()));
  put(12, uint32_t(in.coord()));
  put(16, uint32_t(in.extent(-6)));
  put(20, uint32_t(in.extent(-6)));
  // Raw words fill the head from 24 up to 60 at most. The settings for each kind come after this
  // loop because they overwrite some of these words.
  for (size_t at = 24; at + 4 <= head && at < 60; at += 4) put(at, in.u32());
  if (kind == 0) {
    put(24, uint32_t(-int32_t(in.byte() % 40)));  // a font height a page uses
    std::strcpy(reinterpret_cast<char*>(p + 52), "DejaVu Sans");
    // The value is one less than the tail, 19 for 20 bytes. XOR with 0 leaves it so; otherwise
    // input bits disturb it.
    put(316, uint32_t(tail.size() > 0 ? tail.size() - 1 : 0) ^ (in.byte() < 0xF0 ? 0 : in.u32()));
  }
  if (kind == 1) put(24, in.byte() % 12);
  if (kind == 2) {
    put(32, in.byte() % 8);
    put(48, in.byte() % 32);
    put(52, in.byte() % 32);
    put(840, in.byte() % 100);
    put(844, in.byte() % 32);
  }
  return b;
}

// Builds the shape that items, areas and the whole record share: a head, then one slot per child
// block. Room for one slot is taken even without children, while the size written counts the real
// slots. That size stays true although the count may be arbitrary, and the freeing at the end
// depends on it.
II_MEMBLK listBlock(size_t head, size_t countAt, std::vector<II_MEMBLK> slots, Input& in) {
  II_MEMBLK b = adjtest::block(head + II_MEMBLK_SIZE * std::max<size_t>(slots.size(), 1));
  auto* p = static_cast<uint8_t*>(b.lpData);
  uint32_t size = uint32_t(head + II_MEMBLK_SIZE * slots.size());
  std::memcpy(p, &size, 4);
  for (size_t i = 0; i < slots.size(); ++i) std::memcpy(p + head + i * II_MEMBLK_SIZE, &slots[i], II_MEMBLK_SIZE);
  uint32_t count = in.byte() < 0xF8 ? uint32_t(slots.size()) : in.u32();
  std::memcpy(p + countAt, &count, 4);
  return b;
}

// The fuzzer calls the entry point many times in one process, but the library is started once;
// without it no run means anything, hence the abort.
void startOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  if (!adjtest::startLinkedLibrary(plat::path::suiteRoot())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  startOnce();
  Input in(data, size);
  uint16_t type = in.byte() % 7;
  std::vector<II_MEMBLK> areas;
  for (int a = 0, na = 1 + in.byte() % 2; a < na && !in.done(); ++a) {
    // Header values are read before the children, but must wait here: listBlock can make the block
    // only when the children are known.
    II_ANNOAREA fields{};
    fields.dwAreaKind = in.byte() % 4;
    fields.lX = in.coord();
    fields.lY = in.coord();
    fields.lWidth = in.extent(8);
    fields.lHeight = in.extent(8);
    std::vector<II_MEMBLK> items;
    for (int i = 0, ni = 1 + in.byte() % 3; i < ni && !in.done(); ++i) {
      II_ANNOITEM head{};
      head.dwLayer = in.byte() % 5;
      head.dwItemKind = in.byte() % 15;
      head.dwRotation = in.byte() % 5;
      head.lX = in.coord();
      head.lY = in.coord();
      head.lWidth = in.extent(-4);
      head.lHeight = in.extent(-4);
      std::vector<II_MEMBLK> parts;
      for (int p = 0, np = 1 + in.byte() % 3; p < np && !in.done(); ++p) parts.push_back(part(in));
      II_MEMBLK item = listBlock(II_ANNOITEM_HEAD, offsetof(II_ANNOITEM, dwNumParts), parts, in);
      auto* it = static_cast<II_ANNOITEM*>(item.lpData);
      // The fields are copied one by one because copying the whole struct would overwrite the size
      // and count that listBlock wrote.
      it->dwLayer = head.dwLayer;
      it->dwItemKind = head.dwItemKind;
      it->dwRotation = head.dwRotation;
      it->lX = head.lX;
      it->lY = head.lY;
      it->lWidth = head.lWidth;
      it->lHeight = head.lHeight;
      items.push_back(item);
    }
    II_MEMBLK area = listBlock(II_ANNOAREA_HEAD, offsetof(II_ANNOAREA, dwNumItems), items, in);
    auto* ar = static_cast<II_ANNOAREA*>(area.lpData);
    ar->dwAreaKind = fields.dwAreaKind;
    ar->lX = fields.lX;
    ar->lY = fields.lY;
    ar->lWidth = fields.lWidth;
    ar->lHeight = fields.lHeight;
    areas.push_back(area);
  }
  II_MEMBLK info = listBlock(II_ANNOINFO_HEAD, offsetof(II_ANNOINFO, dwNumAreas), areas, in);
  auto* anno = static_cast<II_ANNOINFO*>(info.lpData);

  constexpr int kSide = 48;
  // Rounds a row up to a multiple of 4 bytes: 6 becomes 8, and 144 stays 144.
  uint32_t stride = (icCalculateBytesOf1Line(type, kSide) + 3) / 4 * 4;
  std::vector<uint8_t> bits(stride * kSide, 0xA5);
  IC_IMAGE page{type, 1, int16_t(type & 1), 0, 0, kSide, kSide, bits.data(), stride, kSide};
  IC_PALETTE palette{};
  palette.wImgType = type;
  icGetColorPalette(&palette);
  // Draws the same tree twice, first into the page image and then, below, onto a drawing context,
  // so both ways meet the same records.
  AnnotationDraw(1, nullptr, 0, 0, &page, &palette, anno, 1);
  plat::gfx::Surface s = plat::gfx::Surface::create(
      kSide, kSide, type & 1 ? plat::gfx::PixelFormat::Mono1 : plat::gfx::PixelFormat::Bgr24);
  plat::gfx::DeviceContext dc(s);
  AnnotationDraw(0, &dc, kSide, kSide, nullptr, nullptr, anno, 1);

  // The tree as built (counts restored to the slots that exist) is freed.
  anno->dwNumAreas = uint32_t(areas.size());
  for (II_MEMBLK& a : areas) {
    auto* ar = static_cast<II_ANNOAREA*>(a.lpData);
    ar->dwSize = uint32_t(II_ANNOAREA_HEAD + II_MEMBLK_SIZE * ((ar->dwSize - II_ANNOAREA_HEAD) / II_MEMBLK_SIZE));
  }
  // Frees from the inside out, since the slots of the children lie in their parent's block. The
  // numbers of children come from the sizes, as the stored counts may be arbitrary.
  for (II_MEMBLK& a : areas) {
    auto* ar = static_cast<II_ANNOAREA*>(a.lpData);
    uint32_t n = (ar->dwSize - II_ANNOAREA_HEAD) / II_MEMBLK_SIZE;
    for (uint32_t i = 0; i < n; ++i) {
      auto* it = static_cast<II_ANNOITEM*>(ar->Item[i].lpData);
      // The test keeps the unsigned subtraction from wrapping round to a huge number of parts.
      uint32_t np = (it->dwSize >= II_ANNOITEM_HEAD ? it->dwSize - II_ANNOITEM_HEAD : 0) / II_MEMBLK_SIZE;
      for (uint32_t p = 0; p < np; ++p) fioFreeMemBlk(&it->Part[p]);
      fioFreeMemBlk(&ar->Item[i]);
    }
    fioFreeMemBlk(&a);
  }
  fioFreeMemBlk(&info);
  return 0;
}
