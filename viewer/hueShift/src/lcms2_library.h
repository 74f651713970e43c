#pragma once
// Little CMS, bound at the first profile or transform rather than when the
// viewer loads this library at its start: the viewer loads it whatever the
// page, and a fax page never asks for colour matching.  Every use of a
// Little CMS function in this library goes through the table below;
// include this header in place of lcms2.h.
#include <lcms2.h>
#include <plat/system_library.h>

namespace hueshift {

#define HUESHIFT_LCMS2_FUNCTIONS(X) \
  X(cmsCloseProfile)                \
  X(cmsCreateContext)               \
  X(cmsCreateProofingTransformTHR)  \
  X(cmsCreateTransformTHR)          \
  X(cmsCreate_sRGBProfileTHR)       \
  X(cmsDeleteContext)               \
  X(cmsDeleteTransform)             \
  X(cmsDoTransformLineStride)       \
  X(cmsGetColorSpace)               \
  X(cmsOpenProfileFromMemTHR)       \
  X(cmsSetAlarmCodesTHR)

struct Lcms2Library {
  HUESHIFT_LCMS2_FUNCTIONS(PLAT_SYSTEM_FUNCTION)
};

// The table, bound at the first call (from any thread).  Without the
// library the process ends, naming it: its callers ask first.
const Lcms2Library& lcms2Library();
// Whether the library is there: without it no profile opens, so every
// transform and colour type asked for fails as with an unreadable profile.
bool lcms2LibraryPresent();

}  // namespace hueshift

// The library's own table filling sees the names as they are.
#ifndef HUESHIFT_LCMS2_LIBRARY_SOURCE
#define cmsCloseProfile (::hueshift::lcms2Library().cmsCloseProfile)
#define cmsCreateContext (::hueshift::lcms2Library().cmsCreateContext)
#define cmsCreateProofingTransformTHR (::hueshift::lcms2Library().cmsCreateProofingTransformTHR)
#define cmsCreateTransformTHR (::hueshift::lcms2Library().cmsCreateTransformTHR)
#define cmsCreate_sRGBProfileTHR (::hueshift::lcms2Library().cmsCreate_sRGBProfileTHR)
#define cmsDeleteContext (::hueshift::lcms2Library().cmsDeleteContext)
#define cmsDeleteTransform (::hueshift::lcms2Library().cmsDeleteTransform)
#define cmsDoTransformLineStride (::hueshift::lcms2Library().cmsDoTransformLineStride)
#define cmsGetColorSpace (::hueshift::lcms2Library().cmsGetColorSpace)
#define cmsOpenProfileFromMemTHR (::hueshift::lcms2Library().cmsOpenProfileFromMemTHR)
#define cmsSetAlarmCodesTHR (::hueshift::lcms2Library().cmsSetAlarmCodesTHR)
#endif
