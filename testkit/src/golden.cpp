/*
 * Compares a drawn page with a stored picture and describes the first reason they differ; an empty
 * string means a match. Size and depth are checked before pixels, so the pixel loop can use the
 * same coordinates in both pages. In update mode the page is written over the stored picture and
 * nothing is compared.
 */
#include "testkit/golden.h"

#include <cstdlib>
#include <cstring>

namespace testkit {

namespace {

// Looks at the pixel and its eight neighbours; those outside the page count as no ink.
bool inkNear(const Page& p, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int nx = x + dx, ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < p.width && ny < p.height && p.black(nx, ny)) return true;
    }
  return false;
}

// "out/page.v2.pbm" gives "page.v2": only the last extension goes.
std::string leafOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = leaf.rfind('.');
  return dot == std::string::npos ? leaf : leaf.substr(0, dot);
}

}  // namespace

std::string goldenMismatch(const Page& actual, const std::string& path, GoldenTolerance tolerance) {
  const char* update = std::getenv("NORVALENT_UPDATE_GOLDENS");
  if (update && std::strcmp(update, "1") == 0) return writePnm(actual, path) ? "" : "cannot write " + path;
  Page golden;
  if (!readPnm(path, golden)) return "no golden " + path + " (NORVALENT_UPDATE_GOLDENS=1 writes it)";
  const std::string name = leafOf(path);
  if (golden.width != actual.width || golden.height != actual.height) {
    return name + ": size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", golden " +
           std::to_string(golden.width) + "x" + std::to_string(golden.height);
  }
  if (golden.bitsPerPixel != actual.bitsPerPixel) {
    return name + ": " + std::to_string(actual.bitsPerPixel) + " bits a pixel, golden " +
           std::to_string(golden.bitsPerPixel);
  }
  // Grey and colour pictures compare pixel by pixel, every byte alike.
  const size_t bytes = size_t(actual.bitsPerPixel / 8);
  auto same = [&](int x, int y) {
    if (!bytes) return actual.black(x, y) == golden.black(x, y);
    return std::memcmp(actual.row(y) + size_t(x) * bytes, golden.row(y) + size_t(x) * bytes, bytes) == 0;
  };
  int differ = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      if (same(x, y)) continue;
      // A differing pixel is forgiven only if both pages have ink next to it, so a stray dot or a
      // missing stroke still counts.
      if (!bytes && tolerance.glyphEdges && inkNear(actual, x, y) && inkNear(golden, x, y)) continue;
      if (!differ++) firstX = x, firstY = y;
    }
  if (differ <= tolerance.pixels) return "";
  // Named without the folder of the golden, so it lands in the working directory.
  const std::string drawn = name + (bytes == 3 ? ".actual.ppm" : bytes == 1 ? ".actual.pgm" : ".actual.pbm");
  writePnm(actual, drawn);
  return name + ": " + std::to_string(differ) + " pixels differ, first at (" + std::to_string(firstX) + ", " +
         std::to_string(firstY) + "); drawn: " + drawn;
}

}  // namespace testkit
