// Multi-page TIFF files taken apart into their pages (each directory's
// fields with the strip or tile data they point at) and put together again,
// so that a page can be inserted, replaced or deleted without coding the
// others again.  Classic TIFF of either byte order; fields that point at
// further directories (sub-images, EXIF) are left out.
#include "kit_internal.h"

#include <plat/tiff.h>

#include <algorithm>

namespace plat::imagekit::detail {

namespace {

namespace tiff = plat::tiff;
using Order = plat::tiff::ByteOrder;

bool droppedTag(uint16_t tag) {
  return tag == 330 || tag == 34665 || tag == 34853 || tag == 40965 || tag == 288 || tag == 289;
}

// Offset fields and the fields that give their lengths.
constexpr uint16_t kDataPairs[3][2] = {{273, 279}, {324, 325}, {513, 514}};

// The values of an offset or length field: SHORTs or LONGs.
bool numbersOf(const tiff::Source& file, const Order& o, const tiff::Entry& e, std::vector<uint32_t>& out) {
  return (e.type == tiff::kShort || e.type == tiff::kLong) && tiff::readNumbers(file, o, e, out) == tiff::ValueRead::Ok;
}

}  // namespace

Status tiffSplit(std::span<const uint8_t> file, TiffPages& out) {
  out = TiffPages{};
  if (file.size() < 8) return Status::Corrupt;
  const auto head = tiff::parseHeader(file);  // BigTIFF included
  if (!head) return Status::Format;
  out.bigEndian = head->order.big;
  const Order o = head->order;
  const uint64_t size = file.size();
  uint64_t copied = 0;
  const tiff::MemorySource source(file);
  tiff::DirectoryWalk walk(source, o, head->firstDirectory, 65535);
  std::vector<uint8_t> stored;
  for (tiff::Directory dir; walk.next(dir, &stored);) {
    TiffPage page;
    // The entries of the fields kept, beside them.
    std::vector<tiff::Entry> entries;
    for (uint16_t i = 0; i < dir.count; ++i) {
      const tiff::Entry entry = tiff::entryAt(o, &stored[i * tiff::kEntryBytes]);
      TiffPage::Field f{entry.tag, entry.type, entry.count, {}, -1};
      if (!tiff::fieldTypeSize(f.type) || droppedTag(f.tag)) continue;
      if (tiff::readValueBytes(source, entry, f.value) != tiff::ValueRead::Ok) return Status::Corrupt;
      copied += f.value.size();
      if (copied > 0xFFFFFFF0u) return Status::TooLarge;
      page.fields.push_back(std::move(f));
      entries.push_back(entry);
    }
    auto fieldOf = [&](uint16_t tag) {
      auto f = std::find_if(page.fields.begin(), page.fields.end(), [&](auto& f) { return f.tag == tag; });
      return f == page.fields.end() ? -1 : int(f - page.fields.begin());
    };
    for (const auto& pair : kDataPairs) {
      const int offsets = fieldOf(pair[0]);
      if (offsets < 0) continue;
      const int counts = fieldOf(pair[1]);
      TiffPage::Field& offsetField = page.fields[size_t(offsets)];
      uint32_t blocks = offsetField.count;
      if (pair[0] == 513) {
        // One block, its length in the second field.
        if (counts < 0) return Status::Corrupt;
        blocks = 1;
      } else if (counts < 0 || page.fields[size_t(counts)].count != blocks) {
        return Status::Corrupt;
      }
      offsetField.dataOf = static_cast<int>(page.blocks.size());
      std::vector<uint32_t> starts, lengths;
      if (!numbersOf(source, o, entries[size_t(offsets)], starts) ||
          !numbersOf(source, o, entries[size_t(counts)], lengths) || starts.size() < blocks || lengths.size() < blocks)
        return Status::Corrupt;
      for (uint32_t b = 0; b < blocks; ++b) {
        const uint32_t off = starts[b], len = lengths[b];
        if (static_cast<uint64_t>(off) + len > size) return Status::Corrupt;
        copied += len;
        if (copied > 0xFFFFFFF0u) return Status::TooLarge;
        page.blocks.emplace_back(file.begin() + off, file.begin() + off + len);
      }
      // Offsets are written as LONGs.
      offsetField.type = 4;
      offsetField.count = blocks;
      offsetField.value.assign(4ull * blocks, 0);
    }
    out.pages.push_back(std::move(page));
  }
  // A chain that loops, runs past 65,535 pages or leaves the file.
  if (walk.end() != tiff::DirectoryWalk::End::Zero || out.pages.empty()) return Status::Corrupt;
  return Status::Ok;
}

Status tiffJoin(const TiffPages& pages, std::vector<uint8_t>& out) {
  const Order o{pages.bigEndian};
  const auto head = tiff::header(o, 0);
  out.assign(head.begin(), head.end());
  size_t link = 4;  // where the offset of the next directory goes
  auto align = [&] {
    if (out.size() & 1) out.push_back(0);
  };
  for (const TiffPage& page : pages.pages) {
    std::vector<uint32_t> blockAt;
    for (const auto& b : page.blocks) {
      align();
      blockAt.push_back(static_cast<uint32_t>(out.size()));
      out.insert(out.end(), b.begin(), b.end());
    }
    std::vector<const TiffPage::Field*> fields;
    for (const auto& f : page.fields) fields.push_back(&f);
    std::stable_sort(fields.begin(), fields.end(), [](auto* a, auto* b) { return a->tag < b->tag; });
    align();
    size_t dir = out.size();
    size_t n = fields.size();
    out.resize(dir + 2 + 12 * n + 4, 0);
    o.put16(&out[dir], static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
      const TiffPage::Field& f = *fields[i];
      std::vector<uint8_t> value = f.value;
      if (f.dataOf >= 0) {
        for (uint32_t b = 0; b < f.count; ++b) o.put32(&value[4 * b], blockAt[static_cast<size_t>(f.dataOf) + b]);
      }
      size_t e = dir + 2 + 12 * i;
      uint8_t field[tiff::kInlineValueBytes] = {};
      if (value.size() <= tiff::kInlineValueBytes) {
        std::copy(value.begin(), value.end(), field);
      } else {
        align();
        o.put32(field, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), value.begin(), value.end());
      }
      tiff::putEntryField(o, &out[e], f.tag, f.type, f.count, field);
    }
    o.put32(&out[link], static_cast<uint32_t>(dir));
    link = dir + 2 + 12 * n;
    if (out.size() > 0xFFFFFFF0u) return Status::TooLarge;
  }
  return Status::Ok;
}

}  // namespace plat::imagekit::detail
