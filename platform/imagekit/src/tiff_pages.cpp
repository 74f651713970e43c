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

bool valueAt(const Order& o, const TiffPage::Field& f, uint32_t i, uint32_t& v) {
  if (i >= f.count) return false;
  if (f.type == 3) v = o.get16(&f.value[2 * i]);
  else if (f.type == 4) v = o.get32(&f.value[4 * i]);
  else return false;
  return true;
}

}  // namespace

Status tiffSplit(std::span<const uint8_t> file, TiffPages& out) {
  out = TiffPages{};
  if (file.size() < 8) return Status::Corrupt;
  const auto order = tiff::headerOrder(file);
  if (!order) return Status::Format;
  out.bigEndian = order->big;
  const Order o = *order;
  if (o.get16(&file[2]) != 42) return Status::Format;  // BigTIFF included
  const uint64_t size = file.size();
  uint64_t copied = 0;
  const tiff::MemorySource source(file);
  tiff::DirectoryWalk walk(source, o, o.get32(&file[4]), 65535);
  for (tiff::Directory dir; walk.next(dir);) {
    TiffPage page;
    for (uint16_t i = 0; i < dir.count; ++i) {
      const uint8_t* e = &file[dir.entryAt(i)];
      const tiff::Entry entry = tiff::entryAt(o, e);
      TiffPage::Field f{entry.tag, entry.type, entry.count, {}, -1};
      if (!tiff::fieldTypeSize(f.type) || droppedTag(f.tag)) continue;
      const uint64_t bytes = entry.valueBytes();
      if (bytes > size) return Status::Corrupt;
      if (bytes <= tiff::kInlineValueBytes) {
        f.value.assign(e + 8, e + 8 + bytes);
      } else {
        if (entry.offset + bytes > size) return Status::Corrupt;
        f.value.assign(&file[entry.offset], &file[entry.offset] + bytes);
      }
      copied += bytes;
      if (copied > 0xFFFFFFF0u) return Status::TooLarge;
      page.fields.push_back(std::move(f));
    }
    for (const auto& pair : kDataPairs) {
      auto offsets = std::find_if(page.fields.begin(), page.fields.end(), [&](auto& f) { return f.tag == pair[0]; });
      if (offsets == page.fields.end()) continue;
      auto counts = std::find_if(page.fields.begin(), page.fields.end(), [&](auto& f) { return f.tag == pair[1]; });
      uint32_t blocks = offsets->count;
      if (pair[0] == 513) {
        // One block, its length in the second field.
        if (counts == page.fields.end()) return Status::Corrupt;
        blocks = 1;
      } else if (counts == page.fields.end() || counts->count != blocks) {
        return Status::Corrupt;
      }
      offsets->dataOf = static_cast<int>(page.blocks.size());
      for (uint32_t b = 0; b < blocks; ++b) {
        uint32_t off = 0, len = 0;
        if (!valueAt(o, *offsets, b, off) || !valueAt(o, *counts, b, len)) return Status::Corrupt;
        if (static_cast<uint64_t>(off) + len > size) return Status::Corrupt;
        copied += len;
        if (copied > 0xFFFFFFF0u) return Status::TooLarge;
        page.blocks.emplace_back(file.begin() + off, file.begin() + off + len);
      }
      // Offsets are written as LONGs.
      offsets->type = 4;
      offsets->count = blocks;
      offsets->value.assign(4ull * blocks, 0);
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
