#pragma once
// The jump list of a page window: the pages worth visiting as ascending,
// non-overlapping ranges, read from a jump text ("1,3^5,12"), and where
// the previous and next buttons go in jump mode.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zel::pagejump {

struct Range {
  int32_t first = 0, last = 0;
  bool operator==(const Range&) const = default;
};

class JumpList {
 public:
  // Empties the list and reads the text: tokens of one page or first^last,
  // separated by commas; numbers as the C library reads them.
  void setFromText(std::string_view text);
  void clear() { ranges_.clear(); }
  // Inserts the range in order; ranges it overlaps or touches are merged
  // into one.
  void addRange(int32_t first, int32_t last);
  int32_t count() const { return int32_t(ranges_.size()); }
  Range range(int32_t position) const { return ranges_[size_t(position)]; }
  const std::vector<Range>& ranges() const { return ranges_; }
  int32_t findContaining(int32_t page) const;
  int32_t findNearest(int32_t page) const;
  std::optional<int32_t> nextTarget(int32_t current, int32_t pageCount) const;
  std::optional<int32_t> previousTarget(int32_t current) const;
  struct Buttons {
    bool previous = false, next = false;
  };
  Buttons buttonStates(int32_t current) const;

 private:
  std::vector<Range> ranges_;
};

}  // namespace zel::pagejump
