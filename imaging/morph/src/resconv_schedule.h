#pragma once
// The pass schedules of the resolution conversion: which source pixels (or
// rows) make which outputs when an extent S becomes an extent D.
//
// Runs and groups come from a double accumulator of the fractional ratio.
// Its rounding can lose the last carry of a pass (4 to 3: three additions
// of 0.33333333333333326 make 0.9999999999999998), which would leave the
// last output unmade; so the last run or group of a pass always takes what
// is left, and every pass makes exactly D outputs from all S inputs.
#include <cmath>
#include <cstdint>

namespace morph::resconv {

// Lengths of the runs (enlarging) or groups (reducing) of a ratio `larger`
// to `smaller`: the whole part of the ratio, one more each time the
// accumulated fractional part reaches 1.
class Lengths {
 public:
  Lengths(uint32_t larger, uint32_t smaller) {
    const double r = static_cast<double>(larger) / smaller, whole = std::trunc(r);
    fraction_ = r - whole;
    whole_ = static_cast<uint64_t>(whole);
  }
  uint64_t next() {
    accumulated_ += fraction_;
    if (accumulated_ < 1.0) return whole_;
    accumulated_ -= 1.0;
    return whole_ + 1;
  }

 private:
  double fraction_, accumulated_ = 0;
  uint64_t whole_;
};

// Enlarging (S < D): run(i, first, n) makes outputs first .. first + n - 1
// from source pixel i.
template <class Run>
void enlargeRuns(uint32_t S, uint32_t D, Run run) {
  if (S == 0 || D == 0) return;
  Lengths lengths(D, S);
  uint64_t made = 0;
  for (uint32_t i = 0; i < S; ++i) {
    uint64_t n = lengths.next();
    if (i + 1 == S || n > D - made) n = D - made;
    run(i, made, n);
    made += n;
  }
}

// Reducing, sample and smooth kernels (S > D): group(j, first, n) makes
// output j from source pixels first .. first + n - 1.
template <class Group>
void reduceGroups(uint32_t S, uint32_t D, Group group) {
  if (S == 0 || D == 0) return;
  Lengths lengths(S, D);
  uint64_t used = 0;
  for (uint32_t j = 0; j < D && used < S; ++j) {
    uint64_t n = lengths.next();
    if (j + 1 == D || n > S - used) n = S - used;
    group(j, used, n);
    used += n;
  }
}

// Reducing, bilevel kernels (S > D): join(i) adds source pixel i to the
// open group, close(j) turns the group into output j.
template <class Join, class Close>
void reduceBilevel(uint32_t S, uint32_t D, Join join, Close close) {
  if (S == 0 || D == 0) return;
  const double g = static_cast<double>(D) / S;
  double a = 0;
  uint32_t made = 0;
  for (uint32_t i = 0; i < S && made < D; ++i) {
    join(i);
    a += g;
    bool closes = a >= 1.0;
    if (closes) a -= 1.0;
    if (closes || i + 1 == S) close(made++);
  }
}

}  // namespace morph::resconv
