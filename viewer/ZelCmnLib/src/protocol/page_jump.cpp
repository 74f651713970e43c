// The jump list of a page window.
#include "protocol/page_jump.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zel::pagejump {

namespace {

// The token's number as atol reads it, held to 32 bits.
int32_t tokenNumber(const std::string& token) {
  // strtoll gives 0 for text with no leading number and saturates on overflow. The clamp comes
  // before the cast, so "99999999999" becomes 2147483647 instead of wrapping.
  const long long n = std::strtoll(token.c_str(), nullptr, 10);
  return int32_t(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

}  // namespace

void JumpList::setFromText(std::string_view text) {
  clear();
  constexpr size_t kTokenMax = 127;
  std::string token;
  // The first page of an open range, 0 while none is open. For "1,3^5,12" the first comma adds 1
  // to 1, the caret moves 3 in here, the next comma adds 3 to 5, and the end of the text adds 12
  // to 12.
  int32_t pending = 0;
  const auto endToken = [&] {
    const int32_t n = tokenNumber(token);
    if (pending == 0) {
      if (n > 0) addRange(n, n);
    } else {
      // A range written backwards shrinks to its first page: "7^3" adds 7 to 7.
      addRange(pending, std::max(pending, n));
    }
    token.clear();
    pending = 0;
  };
  for (const char c : text) {
    if (c == ',') {
      if (!token.empty()) endToken();
    } else if (c == '^') {
      if (!token.empty()) {
        // A further caret keeps the first number, so "1^2^5" reads as 1 to 5.
        if (pending == 0) pending = tokenNumber(token);
        token.clear();
      }
    } else if (token.size() < kTokenMax) {
      token += c;
    }
  }
  if (!token.empty()) endToken();
}

void JumpList::addRange(int32_t first, int32_t last) {
  if (first < 1) return;  // pages count from 1
  last = std::max(first, last);
  // Every stored range that overlaps or touches [first, last] is merged in.
  auto from = std::find_if(ranges_.begin(), ranges_.end(),
                           [&](const Range& r) { return int64_t(r.last) + 1 >= first; });
  auto to = from;
  // With 3 to 5 and 12 stored, adding 6 to 11 takes in both and leaves 3 to 12. The sums are
  // 64-bit because a range may end at INT32_MAX.
  while (to != ranges_.end() && int64_t(to->first) <= int64_t(last) + 1) {
    first = std::min(first, to->first);
    last = std::max(last, to->last);
    ++to;
  }
  // erase returns the place where the merged ranges stood, or `from` itself when there were none,
  // so the list stays ascending with at least one page between neighbours.
  ranges_.insert(ranges_.erase(from, to), Range{first, last});
}

int32_t JumpList::findContaining(int32_t page) const {
  for (size_t i = 0; i < ranges_.size(); ++i) {
    if (ranges_[i].first <= page && page <= ranges_[i].last) return int32_t(i);
  }
  return -1;
}

int32_t JumpList::findNearest(int32_t page) const {
  if (ranges_.empty()) return -1;
  // A page in a gap belongs to the range before the gap: with 3 to 5 and 12 stored, page 8 gives
  // position 0. A page before the first range also gives 0, and one after the last gives the last
  // position.
  std::optional<int32_t> previousLast;
  for (size_t i = 0; i < ranges_.size(); ++i) {
    const Range& r = ranges_[i];
    if (r.first <= page && page <= r.last) return int32_t(i);
    if (!previousLast && r.first >= page) return 0;
    if (previousLast && *previousLast <= page && r.first >= page) return int32_t(i) - 1;
    previousLast = r.last;
  }
  return count() - 1;
}

std::optional<int32_t> JumpList::nextTarget(int32_t current, int32_t pageCount) const {
  std::optional<int32_t> target;
  if (const int32_t p = findContaining(current); p != -1) {
    if (current < ranges_[size_t(p)].last) target = current + 1;
    else if (p != count() - 1) target = ranges_[size_t(p) + 1].first;
  } else if (const int32_t q = findNearest(current); q != -1) {
    // The nearest range starts after the current page just when that page lies before the whole
    // list. From a gap the target is the start of the following range.
    if (ranges_[size_t(q)].first > current) target = ranges_[size_t(q)].first;
    else if (q != count() - 1) target = ranges_[size_t(q) + 1].first;
  }
  if (target && *target > pageCount) return std::nullopt;
  return target;
}

std::optional<int32_t> JumpList::previousTarget(int32_t current) const {
  if (const int32_t p = findContaining(current); p != -1) {
    if (ranges_[size_t(p)].first < current) return current - 1;
    if (p == 0) return std::nullopt;
    return ranges_[size_t(p) - 1].last;
  }
  const int32_t q = findNearest(current);
  if (q == -1) return std::nullopt;
  if (ranges_[size_t(q)].last < current) return ranges_[size_t(q)].last;
  if (q == 0) return std::nullopt;
  return ranges_[size_t(q) - 1].last;
}

JumpList::Buttons JumpList::buttonStates(int32_t current) const {
  if (const int32_t p = findContaining(current); p != -1) {
    const Range& r = ranges_[size_t(p)];
    return {r.first < current || p > 0, current < r.last || p != count() - 1};
  }
  const int32_t q = findNearest(current);
  if (q == -1) return {};
  const Range& r = ranges_[size_t(q)];
  if (current <= r.first) return {false, true};
  if (current >= r.last && q == count() - 1) return {true, false};
  return {true, true};
}

}  // namespace zel::pagejump
