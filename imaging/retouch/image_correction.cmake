# The image correction functions of Retouch, one source file per family.
list(APPEND RETOUCH_SOURCES
  src/gamma.cpp
  src/colour_matrix.cpp
  src/grey_and_palette.cpp
  src/to_grey.cpp
  src/to_full_colour.cpp
  src/to_black_and_white.cpp
  src/to_eight_colours.cpp
  src/masking.cpp
  src/mtf.cpp
  src/median.cpp
  src/rotate_right_angles.cpp
  src/rotate_any_angle.cpp
  src/compose.cpp
  src/skew.cpp
  src/thumbnail.cpp)
list(APPEND RETOUCH_EXPORTS
  icCreateGammaCorrectionTable icGammaCorrection
  icCreateColorCorrectionMatrix icColorCorrection
  icImageTypeConvertTo16Gray icImageTypeConvertTo256Gray icImageTypeConvertTo16RGB
  icImageTypeConvertTo256RGB icImageTypeConvertToGrayscaleFromBW icImageTypeConvertTo16MRGBFrom8RGB
  icImageTypeConvertToGrayscale icImageTypeConvertTo16MRGB
  icImageTypeConvertToBWNonHalftone icImageTypeConvertToBWDitherHalftone icImageTypeConvertToBWEDHalftone
  icImageTypeConvertToBW
  icImageTypeConvertTo8RGBNonHalftone icImageTypeConvertTo8RGBDitherHalftone icImageTypeConvertTo8RGBEDHalftone
  icMaskingBySpecificationColor icMTFCorrection icMedianFiltering
  icRotationBySimpleAngle icRotationBySpecificationAngle icSynthesizeToSpecificationArea
  icCalculateMemorySizeForDetectionSlantAngle icDetectionSlantAngle
  icCalculateThumbnailMemorySize icCreateThubmnailImage)
list(APPEND RETOUCH_TESTS
  tests/test_areas.cpp
  tests/gamma_test.cpp
  tests/colour_matrix_test.cpp
  tests/grey_and_palette_test.cpp
  tests/any_type_test.cpp
  tests/halftone_test.cpp
  tests/masking_test.cpp
  tests/filters_test.cpp
  tests/rotation_test.cpp
  tests/compose_test.cpp
  tests/skew_test.cpp
  tests/thumbnail_test.cpp
  tests/bad_areas_test.cpp)
