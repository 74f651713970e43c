// The arithmetic of arranging and lining up tiles.  Both sorts are
// n log n and stable, so that equal tiles keep their slot order however
// many tiles a folder holds.
#include "arrangement.h"

#include <plat/text.h>

#include <algorithm>
#include <bit>
#include <tuple>

namespace paperdesk {

int arrangeKeyOf(int requested) {
  return requested == kOrderSize || requested == kOrderType || requested == kOrderDate ? requested : kOrderName;
}

int sortCodeOf(int key, bool ascending) {
  switch (key) {
    case kOrderPages: return ascending ? 6 : 5;
    case kOrderSize: return ascending ? 8 : 7;
    case kOrderType: return ascending ? 11 : 9;
    case kOrderDate: return ascending ? 13 : 12;
    default: return ascending ? 2 : 1;
  }
}

bool orderOfSortCode(int code, int& key, bool& ascending) {
  for (int k = kOrderName; k <= kOrderDate; ++k)
    for (bool up : {true, false})
      if (sortCodeOf(k, up) == code) {
        key = k;
        ascending = up;
        return true;
      }
  return false;
}

uint32_t typeCodeOf(uint32_t imageTypes) {
  imageTypes &= 0x7F;
  return std::popcount(imageTypes) == 1 ? uint32_t(std::countr_zero(imageTypes)) + 1 : 8;
}

namespace {

template <class T>
int threeWay(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

int compareDates(const DocumentDate& a, const DocumentDate& b) {
  const auto key = [](const DocumentDate& d) {
    return std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond);
  };
  return threeWay(key(a), key(b));
}

// The names' collation keys, when every record has one (see sortForArrange).
struct NameKeys {
  const std::string* a = nullptr;
  const std::string* b = nullptr;
};

int compareField(const ArrangeRecord& a, const ArrangeRecord& b, char field, NameKeys keys = {}) {
  switch (field) {
    case 'n': {
      const int c = keys.a ? keys.a->compare(*keys.b) : plat::text::compareInUserLocale(a.name, b.name);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case 'p': return threeWay(a.pages, b.pages);
    case 's': return threeWay(a.size, b.size);
    case 't': return threeWay(a.typeCode, b.typeCode);
    default: return compareDates(a.date, b.date);
  }
}

const char* chainOf(int key) {
  switch (key) {
    case kOrderPages: return "pnstd";
    case kOrderSize: return "snptd";
    case kOrderType: return "tnpsd";
    case kOrderDate: return "dnpst";
    default: return "npstd";
  }
}

int compareArrange(const ArrangeRecord& a, const ArrangeRecord& b, int key, NameKeys keys) {
  for (const char* f = chainOf(key); *f; ++f)
    if (const int c = compareField(a, b, *f, keys)) return c;
  return 0;
}

}  // namespace

int compareArrange(const ArrangeRecord& a, const ArrangeRecord& b, int key) { return compareArrange(a, b, key, {}); }

void sortForArrange(std::vector<ArrangeRecord>& records, int key, bool ascending) {
  // Each name's collation key is made once, not once a comparison (a
  // folder's sort compares each name some log2(n) times).
  std::vector<std::string_view> names;
  names.reserve(records.size());
  for (const ArrangeRecord& r : records) names.push_back(r.name);
  std::vector<std::string> keys;
  if (records.size() < 2 || !plat::text::sortKeysInUserLocale(names, keys)) {
    std::stable_sort(records.begin(), records.end(), [key, ascending](const ArrangeRecord& a, const ArrangeRecord& b) {
      const int c = compareArrange(a, b, key);
      return ascending ? c < 0 : c > 0;
    });
    return;
  }
  std::vector<uint32_t> order(records.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const int c = compareArrange(records[a], records[b], key, {&keys[a], &keys[b]});
    return ascending ? c < 0 : c > 0;
  });
  std::vector<ArrangeRecord> sorted;
  sorted.reserve(records.size());
  for (const uint32_t i : order) sorted.push_back(std::move(records[i]));
  records = std::move(sorted);
}

void sortForLineup(std::vector<LineupRecord>& records) {
  std::stable_sort(records.begin(), records.end(), [](const LineupRecord& a, const LineupRecord& b) {
    return std::tie(a.rect.top, a.rect.left) < std::tie(b.rect.top, b.rect.left);
  });
  // Rows: a tile whose top lies above the lowest edge of the row so far
  // joins it; each row is then read from the left.
  auto rowStart = records.begin();
  int32_t rowBottom = 0;
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (it == rowStart) {
      rowBottom = it->rect.bottom;
      continue;
    }
    if (it->rect.top >= rowBottom) {
      std::stable_sort(rowStart, it, [](const LineupRecord& a, const LineupRecord& b) { return a.rect.left < b.rect.left; });
      rowStart = it;
      rowBottom = it->rect.bottom;
    } else {
      rowBottom = std::max(rowBottom, it->rect.bottom);
    }
  }
  std::stable_sort(rowStart, records.end(),
                   [](const LineupRecord& a, const LineupRecord& b) { return a.rect.left < b.rect.left; });
}

std::optional<uint32_t> tileOneStepAway(const std::vector<LineupRecord>& tiles, const TileRect& from, StepWay way) {
  // Centres in doubled coordinates: no halves.
  const auto centre = [](const TileRect& r) { return std::pair<int64_t, int64_t>{r.left + r.right, r.top + r.bottom}; };
  const auto [fx, fy] = centre(from);
  const bool across = way == StepWay::Left || way == StepWay::Right;
  const int64_t sign = way == StepWay::Right || way == StepWay::Down ? 1 : -1;
  const LineupRecord* best = nullptr;
  int64_t bestScore = 0;
  for (const LineupRecord& t : tiles) {
    const auto [x, y] = centre(t.rect);
    const int64_t along = sign * (across ? x - fx : y - fy);
    if (along <= 0) continue;
    const int64_t aside = across ? y - fy : x - fx;
    const int64_t score = along + 2 * (aside < 0 ? -aside : aside);
    const bool earlier =
        best && std::tie(t.rect.top, t.rect.left, t.slot) < std::tie(best->rect.top, best->rect.left, best->slot);
    if (!best || score < bestScore || (score == bestScore && earlier)) {
      best = &t;
      bestScore = score;
    }
  }
  if (!best) return std::nullopt;
  return best->slot;
}

std::vector<TilePlace> flowPlacement(const std::vector<TileSize>& sizes, int32_t width, int32_t gapX, int32_t gapY) {
  std::vector<TilePlace> out;
  out.reserve(sizes.size());
  int32_t x = gapX, y = gapY, lowest = 0;
  for (const TileSize& s : sizes) {
    int32_t right = x + s.width;
    // A tile that does not fit starts a new row (a first tile wider than
    // the area stays at the first place).
    if (right + gapX > width && x != gapX) {
      x = gapX;
      right = x + s.width;
      y = lowest + gapY;
    }
    out.push_back({x, y});
    lowest = std::max(lowest, y + s.height);
    x = right + gapX;
  }
  return out;
}

bool anyTilesMeet(std::vector<TileRect> rects) {
  if (rects.size() < 2) return false;
  // A sweep along the longer side of the tiles' extent: each tile is tried
  // against the ones starting before it ends on that axis, which in a
  // column of rows (a folder's usual shape) are the tiles of its own row.
  int32_t left = rects[0].left, right = rects[0].right, top = rects[0].top, bottom = rects[0].bottom;
  for (const TileRect& r : rects) {
    left = std::min(left, r.left);
    right = std::max(right, r.right);
    top = std::min(top, r.top);
    bottom = std::max(bottom, r.bottom);
  }
  if (int64_t(bottom) - top > int64_t(right) - left)
    for (TileRect& r : rects) r = {r.top, r.left, r.bottom, r.right};  // the axes swapped
  std::sort(rects.begin(), rects.end(), [](const TileRect& a, const TileRect& b) { return a.left < b.left; });
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size() && rects[j].left < rects[i].right; ++j)
      if (rects[j].top < rects[i].bottom && rects[i].top < rects[j].bottom) return true;
  return false;
}

bool bandMeets(const TileRect& tile, TileRect band) {
  if (band.left > band.right) std::swap(band.left, band.right);
  if (band.top > band.bottom) std::swap(band.top, band.bottom);
  return tile.left <= band.right && band.left <= tile.right && tile.top <= band.bottom && band.top <= tile.bottom;
}

}  // namespace paperdesk
