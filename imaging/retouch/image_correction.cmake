# The image correction functions of Retouch, one source file per family.
list(APPEND RETOUCH_SOURCES
  src/gamma.cpp
  src/colour_matrix.cpp)
list(APPEND RETOUCH_EXPORTS
  icCreateGammaCorrectionTable icGammaCorrection
  icCreateColorCorrectionMatrix icColorCorrection)
list(APPEND RETOUCH_TESTS
  tests/test_areas.cpp
  tests/gamma_test.cpp
  tests/colour_matrix_test.cpp)
