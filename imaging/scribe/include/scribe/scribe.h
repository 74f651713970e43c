#pragma once
// Scribe5: the suite's image file library, loaded as "Scribe5" or "Scribe"
// (Scribe.so is a link to Scribe5.so: both names give one library).  Callers
// bind these entries by name, call ScribeInit once with their window and the
// path of Scribe.cfg, and ScribeExit before they unload it.
//
// Entry numbers travel as signed bytes: 0-19 are open entries, negative
// values FIER_ codes.  Results 1 and 0 mean done and failed.
#include <plat/export.h>
#include <scribe/records.h>

#include <cstdint>

// --- Library life ------------------------------------------------------------
NV_ENTRY uint32_t ScribeInit(void* ownerWindow, const char* configPath);
NV_ENTRY uint32_t ScribeExit(void);

// --- Page access -------------------------------------------------------------
NV_ENTRY int8_t ScribeOpenFile(ScribeOpenParam* param);
NV_ENTRY uint32_t ScribeReadFile(int8_t entry, ScribeAccessParam* param);
NV_ENTRY uint32_t ScribeReadFileByStrip(int8_t entry, ScribeAccessParam* param, uint32_t firstLine, uint32_t lastLine);
NV_ENTRY uint32_t ScribeWriteFile(int8_t entry, ScribeAccessParam* param);
NV_ENTRY uint32_t ScribeWriteFileByStrip(int8_t entry, ScribeAccessParam* param, uint32_t firstLine, uint32_t lastLine);
NV_ENTRY uint32_t ScribeCloseFile(int8_t entry);
NV_ENTRY uint32_t ScribeDeleteFile(int8_t entry);
NV_ENTRY uint32_t ScribeExWriteFile(ScribeExWriteParam* param);

// --- File information, page files and attachments ----------------------------
NV_ENTRY uint32_t ScribeGetInformation(ScribeInfoRequest* request);
NV_ENTRY uint32_t ScribeGetFormatVersion(const char* fileName);
NV_ENTRY uint32_t ScribeGetPageFile(const char* document, uint32_t page, char* buffer, uint32_t bufferSize);
NV_ENTRY uint32_t ScribeSetPageFile(const char* document, uint32_t page, const char* pageFile);
NV_ENTRY uint32_t ScribeFileAttach(const char* document, uint32_t page, const char* name, const char* path);
NV_ENTRY uint32_t ScribeGetNumberOfAttachFiles(const char* document, uint32_t page);
NV_ENTRY uint32_t ScribeGetNameOfAttachFile(const char* document, uint32_t page, uint32_t index, char* buffer,
                                            uint32_t* bufferSize);
NV_ENTRY uint32_t ScribeGetAttachFile(const char* document, uint32_t page, uint32_t index, const char* destination);
NV_ENTRY uint32_t ScribeDeleteAttachFile(const char* document, uint32_t page, uint32_t index);

// --- Dialogs -----------------------------------------------------------------
NV_ENTRY int8_t ScribeSelectOpenName(ScribeOpenDlgParam* request, ScribeOpenParam* files);
NV_ENTRY int8_t ScribeSelectSaveName(ScribeSaveDlgParam* request, ScribeOpenParam* pages);

// --- Support queries ---------------------------------------------------------
NV_ENTRY uint32_t ScribeGetSupportFormat(ScribeFormatList* list);
NV_ENTRY uint32_t ScribeGetSupportOperation(uint8_t format, uint32_t* readable, uint32_t* writable);
NV_ENTRY uint32_t ScribeGetSupportCompression(uint8_t format, ScribeChoiceList* list);
NV_ENTRY uint32_t ScribeGetSupportPaperSize(uint8_t format, ScribeChoiceList* list);
NV_ENTRY uint32_t ScribeCheckQualityFactor(uint8_t format, uint8_t compression);
NV_ENTRY uint32_t ScribeCheckImageType(uint32_t imgType, uint8_t format, uint8_t compression);
NV_ENTRY uint32_t ScribeCheckResolution(uint32_t unused, uint32_t xResolution, uint32_t yResolution, uint8_t format);
