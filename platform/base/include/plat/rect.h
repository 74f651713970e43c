#pragma once
// The Win32 rectangle and point that the suite's exported entries take, in
// one place for every library whose entries name them.
#include <cstdint>

// A rectangle in pixels: right and bottom exclusive.
struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct POINT {
  int32_t x;
  int32_t y;
};
