#pragma once
// qtxrzers: the PPD query library of the driver's user interface.  It loads
// or compiles the BPD of the printer's PPD and answers the property pages'
// questions about it, wraps the spooler queries the pages need, reads the
// driver's dialog strings and the printer's glyph-preference word.
//
// Buffers it returns come from malloc: free a BPD image with PpdDelete and
// every other buffer with free().  Records hold native pointers.
#include <plat/export.h>
#include <plat/spool.h>

#include <cstdint>

namespace ppd {
class BpdImage;
}
using BPDIMAGE = ppd::BpdImage;

extern "C" {

// A level-1 form of the forms database: sizes in thousandths of a millimetre.
struct NvFormInfo1 {
  uint32_t Flags;
  char* pName;
  int32_t cx, cy;
  int32_t left, top, right, bottom;
};

// Driver information of level 2 (the first six fields) or 3.
struct NvDriverInfo3 {
  uint32_t cVersion;
  char* pName;
  char* pEnvironment;
  char* pDriverPath;
  char* pDataFile;
  char* pConfigFile;
  char* pHelpFile;
  char* pDependentFiles;  // NUL-separated, ended by one more NUL
  char* pMonitorName;
  char* pDefaultDataType;
};

// The part of the host's UIDATA record this library reads: the open printer
// at offset 16.
struct NvUiDataHead {
  uint8_t head[16];
  plat::spool::Handle hPrinter;
};

// Any non-null resource module names the driver's own font display names.
NV_ENTRY BPDIMAGE* PpdCreate(const char* ppdPath, const void* resourceModule, uint16_t glyphPreference);
NV_ENTRY void PpdDelete(BPDIMAGE* image);
// Paper names 64 bytes a slot, sizes as pairs in tenths of a millimetre.
NV_ENTRY uint32_t PsEnumPaperSizes(const BPDIMAGE* image, const NvFormInfo1* forms, uint32_t formCount, char* names,
                                   uint16_t* formNumbers, int32_t* sizes, uint16_t* paperCodes);
NV_ENTRY uint32_t PsEnumBins(uint16_t* codes, const BPDIMAGE* image, plat::spool::Handle printer);
// Names 24 bytes a slot.
NV_ENTRY uint32_t PsEnumBinNames(char* names, const BPDIMAGE* image, plat::spool::Handle printer);
NV_ENTRY uint32_t PsEnumFinisher(uint16_t* indexes, const BPDIMAGE* image);
NV_ENTRY uint32_t PsEnumFinisherNames(char* names, const BPDIMAGE* image);
// Names 64 bytes a slot.
NV_ENTRY uint32_t PsEnumMemOption(char* names, const BPDIMAGE* image);
NV_ENTRY uint32_t PpdSupportDuplex(const BPDIMAGE* image);
NV_ENTRY uint32_t PpdSupportDuplexUnit(const BPDIMAGE* image);
NV_ENTRY uint32_t PpdSupportFinisher(const BPDIMAGE* image);
NV_ENTRY uint32_t PpdSupportFinisherUnit(const BPDIMAGE* image);
NV_ENTRY uint32_t PpdSupportMemOption(const BPDIMAGE* image);
NV_ENTRY const char* PpdSupportPassword(const BPDIMAGE* image);
NV_ENTRY uint32_t PpdDuplexAvailable(const BPDIMAGE* image, const char* paperName);
NV_ENTRY const char* PpdFindCollateCode(const BPDIMAGE* image, int on);
NV_ENTRY const char* PpdFindStapleCode(const BPDIMAGE* image, int on);
NV_ENTRY const char* PpdFindBindingCode(const BPDIMAGE* image, int on);
NV_ENTRY const char* PpdFindReverseOrderCode(const BPDIMAGE* image, int on);
NV_ENTRY NvFormInfo1* GetDatabaseForms(plat::spool::Handle printer, uint32_t* count);
NV_ENTRY void* MyGetPrinterDriver(plat::spool::Handle printer, uint32_t level);
// buffer: in the INI file name, out the string; 80 bytes.
NV_ENTRY uint32_t GetUiString(uint32_t stringId, char* buffer, const NvUiDataHead* uiData);
NV_ENTRY uint16_t GetOutGlyPreferOption(plat::spool::Handle printer);
NV_ENTRY uint32_t CopyString(char* dest, const char* src, uint32_t destSize);
}
