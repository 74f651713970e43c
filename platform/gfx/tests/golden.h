#pragma once
// Golden images of the drawing tests: small PBM files beside the tests.
// NORVALENT_UPDATE_GOLDENS=1 writes the images anew instead of comparing.
#include <gtest/gtest.h>
#include <plat/gfx.h>

#include <string>

namespace gfxtest {

// The fonts every text test draws with: DejaVu Sans and its bold face, as
// installed by fonts-dejavu-core.
void pinFonts();

// Compares a 1-bit surface with golden/<name>.pbm; `text` lets the edges of
// glyph strokes differ (see testkit::GoldenTolerance).
::testing::AssertionResult matchesGolden(const plat::gfx::Surface& s, const std::string& name, bool text = false);

// The surface as text rows ('#' black, '.' white), for small exact checks.
std::string picture(const plat::gfx::Surface& s, const plat::gfx::Rect& area);

// Number of black pixels (of pixels darker than mid grey) in an area.
int blackCount(const plat::gfx::Surface& s, const plat::gfx::Rect& area);

// The smallest rectangle holding every black pixel (empty when none).
plat::gfx::Rect inkBounds(const plat::gfx::Surface& s);

}  // namespace gfxtest
