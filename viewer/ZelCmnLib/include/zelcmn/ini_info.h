#pragma once
// The settings record loaded and saved whole, the stamp folder, and the
// library's log.  Results are 0 or a ZelILError code.
#include <plat/export.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/document.h>
#include <zelcmn/settings.h>

#include <cstdint>

// The whole record (zeroed first): the cfg file (the given path, else the
// first of "ZelSet.cfg", "LumoEdit.cfg" and "LumoView.cfg" of the program
// folder; the read-only menus in every run mode but 0 and 4), then the
// registry part under the key of its names ("(R)" after the Name in mode
// 5).  Records without saved attributes take the factory ones with the
// cfg's fonts by kind; every record takes the cfg's transparent range.
NV_ENTRY int32_t ZelILLoadIniInfo(ZelIniInfo* info, const char* cfgPath, int32_t mode);
NV_ENTRY int32_t ZelILSaveIniInfo(ZelIniInfo* info, int32_t mode);

// An image of one page a ".bmp" file of the folder (links and folders are
// no stamps); 1317 when one did not load, with the others in the image.
NV_ENTRY int32_t ZelILLoadStampHandle(ZelImgHandle** out, const char* folder, ZelProgressProc progress);
// The folder's stamps become the image's pages, each under its source's
// name: written whole beside the folder first, then moved in; the stamp
// files the new set does not name go.  A stamp that cannot be written
// changes nothing and its code is returned.
NV_ENTRY int32_t ZelILSaveStampHandle(ZelImgHandle* image, const char* folder, ZelProgressProc progress);
NV_ENTRY int32_t ZelILSaveBmpHandle(ZelBmpHandle* bitmap, const char* path);
NV_ENTRY int32_t ZelILLoadBmpHandle(ZelBmpHandle** out, const char* path);

NV_ENTRY int32_t ZelILOpenLog(const char* path);
NV_ENTRY int32_t ZelILCloseLog(void);
NV_ENTRY int32_t ZelILWriteLog(const char* text);
NV_ENTRY int32_t ZelILWriteLogEx(const char* name, const char* text1, const char* text2, const char* text3,
                                 int32_t end, int32_t* startClock);
