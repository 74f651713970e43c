#pragma once
// The four sibling libraries, loaded by name at ScribeInit and reached only
// through the pointers bound here.
#include <scribe/config.h>

#include <fxpages/fxpages.h>
#include <pack32c/pack32c.h>
#include <plat/library.h>
#include <retouch/ic_functions.h>
#include <retouch/ic_types.h>
#include <retouch/resolution.h>
#include <scribe/records.h>

namespace scribe {

// The common sub-routine library's entries.  The drawing context is opaque
// here: the library always draws into an image.
using CommSubRoutinesInitFn = int32_t (*)(const char* configPath);
using CommSubRoutinesExitFn = int32_t (*)();
using AnnotationDrawFn = int32_t (*)(uint8_t toImage, void* dc, uint32_t width, uint32_t height, IC_IMAGE* image,
                                     IC_PALETTE* palette, II_ANNOINFO* annotation, uint8_t drawTags);

struct ScribeBindings {
  plat::Library tiffLib, codecLib, retouchLib, adjunctLib;

  // FxPages
  decltype(&::TIFIfdRead) TIFIfdRead = nullptr;
  decltype(&::TIFOpen) TIFOpen = nullptr;
  decltype(&::TIFReadDirectory) TIFReadDirectory = nullptr;
  decltype(&::TIFPageBack) TIFPageBack = nullptr;
  decltype(&::TIFGetTotalPage) TIFGetTotalPage = nullptr;
  decltype(&::TIFGetPageAttr) TIFGetPageAttr = nullptr;
  decltype(&::TIFPageSeek) TIFPageSeek = nullptr;
  decltype(&::TIFTempClose) TIFTempClose = nullptr;
  decltype(&::TIFReOpen) TIFReOpen = nullptr;
  decltype(&::TIFClose) TIFClose = nullptr;
  decltype(&::TIFReadRaw) TIFReadRaw = nullptr;
  decltype(&::TIFReadRawCont) TIFReadRawCont = nullptr;
  decltype(&::TIFWriteRaw) TIFWriteRaw = nullptr;
  decltype(&::TIFWriteRawCont) TIFWriteRawCont = nullptr;
  decltype(&::TIFGetField) TIFGetField = nullptr;
  decltype(&::TIFSetField) TIFSetField = nullptr;
  decltype(&::TIFResetField) TIFResetField = nullptr;
  decltype(&::TIFStripGet) TIFStripGet = nullptr;
  decltype(&::TIFStripSeek) TIFStripSeek = nullptr;
  // Pack32C
  decltype(&::COMPRESS) compress = nullptr;
  decltype(&::DECOMPRESS) decompress = nullptr;
  decltype(&::RAW2ZOOM) raw2Zoom = nullptr;
  decltype(&::RAW2ROTATE) raw2Rotate = nullptr;
  // Retouch
  decltype(&::icGetColorPalette) icGetColorPalette = nullptr;
  decltype(&::icResolutionConvert) icResolutionConvert = nullptr;
  decltype(&::icGammaCorrection) icGammaCorrection = nullptr;
  decltype(&::icCreateGammaCorrectionTable) icCreateGammaCorrectionTable = nullptr;
  decltype(&::icCreateThubmnailImage) icCreateThubmnailImage = nullptr;
  decltype(&::icCalculateThumbnailMemorySize) icCalculateThumbnailMemorySize = nullptr;
  decltype(&::icCalculateBytesOf1Line) icCalculateBytesOf1Line = nullptr;
  // Adjunct
  CommSubRoutinesInitFn CommSubRoutinesInit = nullptr;
  CommSubRoutinesExitFn CommSubRoutinesExit = nullptr;
  AnnotationDrawFn AnnotationDraw = nullptr;
};

// Binds the four libraries named by the configuration.  A library still
// loaded from an earlier start is kept as it is.  On failure every loaded
// library is unloaded and false returned.
bool fioLoadLibraries(const ScribeConfig& config, ScribeBindings& b);

// Unloads the common sub-routine and image correction libraries; the TIFF
// and codec libraries stay for the life of the process.
void fioFreeLibraries(ScribeBindings& b);

// The path a configured library name is loaded from: a name without a
// folder is taken from the program folder only.
std::string libraryLoadPath(const std::string& configured);

}  // namespace scribe
