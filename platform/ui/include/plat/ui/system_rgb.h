#pragma once
// A system colour (plat/ui/metrics.h) as the drawing library's colour.
#include <plat/gfx/types.h>
#include <plat/ui/metrics.h>

namespace plat::ui::metrics {

constexpr gfx::Rgb systemRgb(int index) { return gfx::Rgb::fromColorRef(systemColour(index)); }

}  // namespace plat::ui::metrics
