#pragma once
// The three image libraries the document manager loads at start-up and the
// entries it binds from each by name, in binding order.  Callers take an
// entry with its own function type: lib.entry<decltype(&::ScribeInit)>(ScribeEntry::ScribeInit).
#include <plat/library.h>

#include <array>
#include <cstddef>
#include <string>

namespace paperdesk {

enum class RetouchEntry : size_t {
  icImageTypeConvertTo16MRGB, icResolutionConvert, icGammaCorrection, icCreateGammaCorrectionTable,
  icMTFCorrection, icMedianFiltering, icCreateThubmnailImage, icCalculateThumbnailMemorySize,
  icGetColorPalette, icRotationBySimpleAngle, icRotationBySpecificationAngle, icDetectionSlantAngle,
  icCalculateMemorySizeForDetectionSlantAngle, icCalculateBytesOf1Line,
  Count
};

enum class ScribeEntry : size_t {
  ScribeInit, ScribeExit, ScribeOpenFile, ScribeWriteFile, ScribeReadFile, ScribeCloseFile, ScribeDeleteFile,
  ScribeGetInformation, ScribeExWriteFile, ScribeWriteFileByStrip, ScribeReadFileByStrip, ScribeGetFormatVersion,
  ScribeGetPageFile, ScribeSetPageFile, ScribeFileAttach, ScribeGetNumberOfAttachFiles, ScribeGetNameOfAttachFile,
  ScribeGetAttachFile, ScribeSelectOpenName, ScribeSelectSaveName, ScribeGetSupportFormat,
  Count
};

enum class AdjunctEntry : size_t {
  CommSubRoutinesInit, CommSubRoutinesExit, PluginWndCreate, PluginWndDestroy, PluginWndChgSize,
  PluginWndSetDustBoxStatus, PluginWndGetNumberOfPluginApplication, PluginWndGetPluginApplicatoinName,
  PluginWndGetPluginApplicationIcon16, PluginWndGetPluginApplicationIcon32,
  PluginWndGetPluginApplicationImageUpdateFlag, PluginWndGetPluginApplicationTransferFileFormat,
  PlugInWndExecutionCheckOfPluginApplication, PlugInWndOpenPluginSetupDialog, PlugInWndExecutePluginApplicatoin,
  PrintRtnOpenPrintDialog, PrintRtnPageImagePrint, PrintRtnOpenPrintSetupDialog, PrintRtnGetStatusOfPageImagePrint,
  PrintRtnAbortOfPageImagePrint, AnnotationDraw, AnnotationCalculateDrawSizeOfLineItem, TWAPProcInit,
  TWAPProcInitEx, TWAPProcEnd, TWAPProcSelectDS, TWAPScanImage, TWAPProcMessage,
  Count
};

// The entry names of each library, in the order of its enumeration.
const char* const* entryNames(RetouchEntry);
const char* const* entryNames(ScribeEntry);
const char* const* entryNames(AdjunctEntry);

// One loaded library: its file, its module and its bound entries.
template <class E>
struct BoundLibrary {
  static constexpr size_t kCount = size_t(E::Count);

  std::string path;        // the file as the settings name it
  std::string configPath;  // its configuration file (image file and common sub-routine libraries)
  plat::Library module;
  std::array<void*, kCount> entries{};
  bool initialised = false;  // ScribeInit / CommSubRoutinesInit succeeded

  template <class F>
  F entry(E e) const {
    return reinterpret_cast<F>(entries[size_t(e)]);
  }

  // Loads `path` and binds every entry in order.  On failure the library is
  // unloaded and `missing` names the file or the first entry that failed.
  bool bind(std::string& missing) {
    module = plat::Library::load(path);
    if (!module) {
      missing = path + " (" + module.error() + ")";
      return false;
    }
    const char* const* names = entryNames(E{});
    for (size_t i = 0; i < kCount; ++i) {
      entries[i] = module.symbol(names[i]);
      if (!entries[i]) {
        missing = std::string(names[i]) + " in " + path;
        unload();
        return false;
      }
    }
    return true;
  }

  void unload() {
    entries = {};
    initialised = false;
    module.unload();
  }
};

}  // namespace paperdesk
