#pragma once
// The geometry of line annotations: the body polygon of the stroke and the
// plain and enlarged arrowhead triangles at both ends, computed in floating
// point with the same constants for the renderer and for the drawn extent.
#include <cstdint>

namespace adjunct {

struct GeoPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

// The fields of a line's figure part that the geometry reads.
struct LineFields {
  int32_t x = 0, y = 0;           // start point
  int32_t width = 0, height = 0;  // vector to the end point
  int32_t lineWidth = 0;
  uint32_t figFlags = 0;  // arrowhead bits 4-7, length bits 8-19, half-width bits 20-31
};

enum class GeometryUse {
  Renderer,  // body at least 3 each side; enlarged heads grown by 1 only for open heads
  Extent,    // body at least 1 each side; enlarged heads always grown by 1
};

struct LineGeometry {
  GeoPoint start, end;     // P0 and P1
  GeoPoint body[4];        // Pa, Pb, Pd, Pc: a polygon in that order
  bool arrows = false;     // arrowhead bits set with a nonzero length and half-width
  GeoPoint startPlain[3];  // tip first
  GeoPoint endPlain[3];
  GeoPoint startGrown[3];
  GeoPoint endGrown[3];
};

inline constexpr uint32_t kOpenStartArrow = 0x10;
inline constexpr uint32_t kFilledStartArrow = 0x20;
inline constexpr uint32_t kOpenEndArrow = 0x40;
inline constexpr uint32_t kFilledEndArrow = 0x80;

LineGeometry computeLineGeometry(const LineFields& f, GeometryUse use);

// The offsets from the start and end points to the edges of the drawn line.
void lineDrawExtent(const LineFields& f, int32_t startExtent[2], int32_t endExtent[2]);

}  // namespace adjunct
