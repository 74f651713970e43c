#pragma once
// Golden pictures: small PBM files (PGM and PPM for grey and colour pages,
// compared byte for byte) beside the tests that a drawn page is compared
// with.  NORVALENT_UPDATE_GOLDENS=1 writes them anew instead.
#include <testkit/pages.h>

#include <string>

namespace testkit {

struct GoldenTolerance {
  // Differing pixels allowed in all.
  int pixels = 0;
  // Text drawn by the font engine: a pixel that differs only at the edge of a
  // stroke (it has ink within one pixel in both pictures) is not counted, so
  // that a font-engine update that moves edges does not fail the test, while
  // a missing, extra or misplaced stroke does.
  bool glyphEdges = false;
};

// "" when the bilevel page matches the golden file at `path`, else what
// differs (the page is then written beside the test as <name>.actual.pbm).
std::string goldenMismatch(const Page& actual, const std::string& path, GoldenTolerance tolerance = {});

}  // namespace testkit
