// A stand-in for the image file library with the 21 entries that Adjunct
// binds at start.  The support queries answer for a small fixed set of
// formats (a bitmap and a multi-page TIFF that can be written, a PNG that
// can only be read); every other entry answers "nothing done".  Built in
// variants that each lack one entry.
#include <plat/export.h>
#include <scribe/records.h>

#include <cstdint>
#include <cstring>

#define STAND_IN_ENTRY(name) \
  NV_ENTRY int32_t name() { return 0; }

STAND_IN_ENTRY(ScribeOpenFile)
STAND_IN_ENTRY(ScribeWriteFile)
STAND_IN_ENTRY(ScribeReadFile)
STAND_IN_ENTRY(ScribeCloseFile)
STAND_IN_ENTRY(ScribeDeleteFile)
STAND_IN_ENTRY(ScribeGetInformation)
STAND_IN_ENTRY(ScribeFileAttach)
STAND_IN_ENTRY(ScribeGetNumberOfAttachFiles)
STAND_IN_ENTRY(ScribeGetNameOfAttachFile)
STAND_IN_ENTRY(ScribeGetAttachFile)
#ifndef STAND_IN_NoSelectOpenName
STAND_IN_ENTRY(ScribeSelectOpenName)
#endif
STAND_IN_ENTRY(ScribeSelectSaveName)

namespace {

int g_started = 0;

void addChoice(ScribeChoiceList* list, uint8_t code, const char* name) {
  uint32_t i = list->dwNumChoices++;
  list->byCode[i] = code;
  std::strncpy(list->szChoiceName[i], name, sizeof list->szChoiceName[i] - 1);
}

void addFormat(ScribeFormatList* list, uint8_t code, const char* name, const char* extension) {
  ScribeFormatEntry& e = list->aFormat[list->dwNumFormats++];
  e.byPgFileForm = code;
  std::strncpy(e.szFormatName, name, sizeof e.szFormatName - 1);
  std::strncpy(e.szExtension, extension, sizeof e.szExtension - 1);
}

}  // namespace

NV_ENTRY uint32_t ScribeInit(void*, const char*) {
  if (g_started) return 0;
  g_started = 1;
  return 1;
}

NV_ENTRY uint32_t ScribeExit() {
  g_started = 0;
  return 1;
}

NV_ENTRY uint32_t ScribeGetSupportFormat(ScribeFormatList* list) {
  std::memset(list, 0, sizeof *list);
  addFormat(list, 2, "Windows Bitmap", "bmp");
  addFormat(list, 4, "TIFF (multi-page)", "tif");
  addFormat(list, 8, "Portable Network Graphics", "png");
  return 1;
}

NV_ENTRY uint32_t ScribeGetSupportOperation(uint8_t format, uint32_t* readable, uint32_t* writable) {
  *readable = format == 2 || format == 4 || format == 8;
  *writable = format == 2 || format == 4;
  return *readable;
}

NV_ENTRY uint32_t ScribeGetSupportCompression(uint8_t format, ScribeChoiceList* list) {
  std::memset(list, 0, sizeof *list);
  if (format == 2) {
    addChoice(list, 0, "None");
    addChoice(list, 1, "RLE");
  } else if (format == 4) {
    addChoice(list, 1, "MH");
    addChoice(list, 7, "JPEG");
  }
  return 1;
}

NV_ENTRY uint32_t ScribeGetSupportPaperSize(uint8_t, ScribeChoiceList* list) {
  std::memset(list, 0, sizeof *list);
  return 1;
}

NV_ENTRY uint32_t ScribeCheckQualityFactor(uint8_t format, uint8_t compression) {
  return format == 4 && compression == 7;
}

// MH pages are black and white, JPEG pages are not.
NV_ENTRY uint32_t ScribeCheckImageType(uint32_t imgType, uint8_t format, uint8_t compression) {
  if (format == 4 && compression == 1) return imgType == 0;
  if (format == 4 && compression == 7) return imgType != 0;
  return 1;
}

#ifndef STAND_IN_NoCheckResolution
NV_ENTRY uint32_t ScribeCheckResolution(uint32_t, uint32_t, uint32_t, uint8_t, uint8_t) { return 1; }
#endif
