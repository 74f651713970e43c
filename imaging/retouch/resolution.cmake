# The resolution conversion kernels.  The tests call the kernels directly;
# only the two entries below are exported.
set(_res ${CMAKE_CURRENT_SOURCE_DIR}/src/resolution)
list(APPEND RETOUCH_SOURCES
  ${_res}/sampling_kernels.cpp
  ${_res}/weighted_kernels.cpp
  ${_res}/dither_kernels.cpp
  ${_res}/bw_mode2.cpp
  ${_res}/draws.cpp
  ${_res}/entry.cpp)
list(APPEND RETOUCH_EXPORTS icResolutionConvert icResolutionAndImageTypeConvertToGrayscaleFromBW)
list(APPEND RETOUCH_TESTS
  tests/resolution_sampling_test.cpp
  tests/resolution_weighted_test.cpp
  tests/resolution_stroke_test.cpp
  tests/resolution_dither_test.cpp)

# Cross-checks against an independent implementation (libvips), in a test
# program of their own so that the library's tests need no image toolkit.
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips)
norvalent_test(retouch_resolution_crosscheck
  SOURCES tests/resolution_crosscheck_test.cpp
  LINKS testkit PkgConfig::VIPS
  INTERNALS RetouchCore)
