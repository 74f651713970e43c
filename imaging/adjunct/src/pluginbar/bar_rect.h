#pragma once
// The rectangle the bar's exports take: right and bottom exclusive.
#include <cstdint>

namespace adjunct::pluginbar {

struct BarRectArg {
  int32_t left, top, right, bottom;
};

}  // namespace adjunct::pluginbar
