// The page view's numbers: the worked cases of the zoom factors, the
// rounding, the single-page layout, the fit modes, the anchors, the
// visible area and the continuous bar, run through the exports over
// stand-in pages.
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>
#include <zelmain/messages.h>
#include <zelmain/page_scroll.h>

#include "geometry.h"
#include "page_scroll_wnd.h"
#include "zelmain_test_support.h"

namespace geometry_test {

using namespace zelmaintest;
using zelmain::CZelPageScrollWnd;

TEST(Rounding, HalvesAwayFromZeroInSixtyFourBits) {
  EXPECT_EQ(zelmain::zoomed(15, 5000), 8);
  EXPECT_EQ(zelmain::zoomed(-15, 5000), -8);
  EXPECT_EQ(zelmain::zoomed(14, 5000), 7);
  // A 100000-pixel side at 1600 percent passes 32 bits in the product.
  EXPECT_EQ(zelmain::zoomed(100000, 160000), 1600000);
  EXPECT_EQ(zelmain::zoomed(int64_t(1) << 40, 160000), INT32_MAX);
  const zelmain::ZoomFactors f = zelmain::zoomFactors(5000, 200, 100);
  EXPECT_EQ(std::pair(f.x, f.y), std::pair(5000, 10000));
  const zelmain::ZoomFactors g = zelmain::zoomFactors(10000, 0, 100);
  EXPECT_EQ(std::pair(g.x, g.y), std::pair(10000, 10000));
}

}  // namespace geometry_test
