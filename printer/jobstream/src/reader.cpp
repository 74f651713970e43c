#include <jobstream/jobstream.h>
#include <plat/bytes.h>

#include <algorithm>
#include <cstring>

namespace jobstream {
namespace {

constexpr char kUniversalExit[] = "\x1B%-12345X";
constexpr size_t kUniversalExitSize = sizeof(kUniversalExit) - 1;

}  // namespace

Reader::Reader(std::initializer_list<uint8_t> resyncLetters) : resync_(resyncLetters) {}

void Reader::feed(std::span<const uint8_t> bytes) {
  if (pos_ > 0) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
    base_ += pos_;
    pos_ = 0;
  }
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
}

std::optional<Item> Reader::text(size_t end) {
  Item item;
  item.kind = Item::Kind::Text;
  item.offset = base_ + pos_;
  item.size = static_cast<uint32_t>(end - pos_);
  item.data = std::span<const uint8_t>(buf_.data() + pos_, end - pos_);
  pos_ = end;
  return item;
}

std::optional<Item> Reader::next() {
  const size_t avail = buf_.size() - pos_;
  if (avail == 0) return std::nullopt;
  const uint8_t* p = buf_.data() + pos_;
  auto nextEsc = [&](size_t from) {
    const auto* hit = static_cast<const uint8_t*>(std::memchr(p + from, kEsc, avail - from));
    return hit ? pos_ + static_cast<size_t>(hit - p) : buf_.size();
  };
  if (p[0] != kEsc) return text(nextEsc(0));

  // Job-control escapes that begin with ESC but are no records.
  if (avail >= 2 && p[1] == '%') {
    if (avail < kUniversalExitSize && !finished_) return std::nullopt;
    if (avail >= kUniversalExitSize && std::memcmp(p, kUniversalExit, kUniversalExitSize) == 0) {
      return text(nextEsc(1));
    }
  }
  if (avail < 3) {
    if (!finished_) return std::nullopt;
    return text(buf_.size());
  }
  if (p[1] == '[' && p[2] == 'K') return text(nextEsc(1));

  if ((!started_ || ended_) && p[1] == kJobStart[1] && p[2] == kJobStart[2]) {
    started_ = true;
    ended_ = false;
    Item item{Item::Kind::JobStart, base_ + pos_, 3, 0, 0, {}};
    pos_ += 3;
    return item;
  }
  const uint16_t length = plat::bytes::le16(p + 1);
  if (length == 0) {
    ended_ = true;
    Item item{Item::Kind::JobEnd, base_ + pos_, 3, 0, 0, {}};
    pos_ += 3;
    return item;
  }
  if (avail < 4) {
    if (!finished_) return std::nullopt;
    return text(buf_.size());
  }
  const uint8_t letter = p[3];
  if (std::find(resync_.begin(), resync_.end(), letter) != resync_.end()) {
    Item item{Item::Kind::Record, base_ + pos_, 4, letter, length, {}};
    pos_ += 4;
    return item;
  }
  const size_t total = 3 + static_cast<size_t>(length);
  if (avail < total) {
    if (!finished_) return std::nullopt;
    return text(buf_.size());
  }
  Item item{Item::Kind::Record,
            base_ + pos_,
            static_cast<uint32_t>(total),
            letter,
            length,
            std::span<const uint8_t>(p + 4, length - 1)};
  pos_ += total;
  return item;
}

}  // namespace jobstream
