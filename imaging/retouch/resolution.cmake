# The resolution conversion kernels.  They are built once as objects that go
# into Retouch and into its tests, which call the kernels directly; only the
# two entries below are exported.
set(_res ${CMAKE_CURRENT_SOURCE_DIR}/src/resolution)
add_library(retouch_resolution OBJECT
  ${_res}/sampling_kernels.cpp
  ${_res}/weighted_kernels.cpp
  ${_res}/dither_kernels.cpp
  ${_res}/bw_mode2.cpp
  ${_res}/draws.cpp)
target_include_directories(retouch_resolution PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/include ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(retouch_resolution PRIVATE PlatCore)

list(APPEND RETOUCH_SOURCES ${_res}/entry.cpp $<TARGET_OBJECTS:retouch_resolution>)
list(APPEND RETOUCH_EXPORTS icResolutionConvert icResolutionAndImageTypeConvertToGrayscaleFromBW)
list(APPEND RETOUCH_TESTS $<TARGET_OBJECTS:retouch_resolution>
  tests/resolution_sampling_test.cpp
  tests/resolution_weighted_test.cpp
  tests/resolution_stroke_test.cpp
  tests/resolution_dither_test.cpp)

# Cross-checks against an independent implementation (libvips), in a test
# program of their own so that the library's tests need no image toolkit.
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips)
norvalent_test(retouch_resolution_crosscheck
  SOURCES tests/resolution_crosscheck_test.cpp
  LINKS Retouch testkit PkgConfig::VIPS)
target_include_directories(retouch_resolution_crosscheck PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
