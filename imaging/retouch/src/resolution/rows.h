#pragma once
// The line order of the kernels that repeat lines: a vertical reduction in
// one pass, and a vertical enlargement in two passes, the first converting
// each source line into the first destination line of its group, the second
// copying that line into the rest of the group.
#include <cstdint>

#include "stepping.h"

namespace retouch::resolution {

// Rows reduced: convert(sourceRow, destinationRow) for the first source row
// of each group; progress on the 50 scale after each destination row.
template <class Convert>
void reduceRows(const AxisScale& v, uint32_t sourceHeight, Reporter& progress, Convert&& convert) {
  forEachGroup<float>(v, sourceHeight, [&](uint32_t t, uint64_t s, uint64_t) {
    convert(s, t);
    progress.report(t, v.total, 50);
  });
}

// Pass 1 of a vertical enlargement: each source row r goes into destination
// row S(r) while S(r) is below the total.  Returns the number of rows
// converted and sets lastRow to the destination row of the last one.
template <class Convert>
uint32_t spreadRows(const AxisScale& v, uint32_t sourceHeight, Reporter& progress, float scale, uint64_t& lastRow,
                    Convert&& convert) {
  RowSteps steps(v);
  uint64_t start = 0;
  uint32_t r = 0;
  for (; r < sourceHeight && start < v.total; ++r) {
    convert(r, start);
    lastRow = start;
    start += steps.next();
    progress.report(start, v.total, scale);
  }
  return r;
}

// Pass 2 by repetition: every written row is copied into the rest of its
// group; the rows from the last written row's group to the total repeat it.
// Progress from 45 to 50 after each group.
template <class Copy>
void repeatRows(const AxisScale& v, uint32_t written, uint64_t lastRow, Reporter& progress, Copy&& copy) {
  RowSteps steps(v);
  uint64_t d = 0;
  for (uint32_t k = 0; d < v.total; ++k) {
    const uint32_t n = steps.next();
    if (k < written && d + n < v.total) {
      for (uint64_t r = d + 1; r < d + n; ++r) copy(d, r);
      d += n;
    } else {
      for (uint64_t r = d; r < v.total; ++r)
        if (r != lastRow) copy(lastRow, r);
      d = v.total;
    }
    progress.report(d, v.total, 5, 45);
  }
}

// Both passes of the enlargement by repeated rows (progress 0-45, 45-50).
template <class Convert, class Copy>
void enlargeRows(const AxisScale& v, uint32_t sourceHeight, Reporter& progress, Convert&& convert, Copy&& copy) {
  uint64_t lastRow = 0;
  const uint32_t written = spreadRows(v, sourceHeight, progress, 45, lastRow, convert);
  repeatRows(v, written, lastRow, progress, copy);
}

}  // namespace retouch::resolution
