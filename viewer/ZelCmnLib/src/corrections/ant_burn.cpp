#include "corrections/ant_burn.h"

#include <zelcmn/annotation.h>

#include "api/ant_render.h"

namespace zel::antburn {

int32_t draw(ZelAntInfo* info, II_MEMBLK& block, uint32_t xres, uint32_t yres, uint32_t width, uint32_t height) {
  int32_t count = 0;
  if (!info || AntGetItemCount(info, &count) != 0 || count == 0) return 0;
  return antdraw::drawInfoOnBlock(block, info, xres, yres, int32_t(width), int32_t(height));
}

}  // namespace zel::antburn
