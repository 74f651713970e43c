#pragma once
// Whole-document jobs: conversions of any document the library opens into
// multi-page TIFF (with or without an annotation file), .vpf documents,
// TIFF and PDF of chosen pages; annotations burnt into a page's image;
// documents scanned by the outside scanning programs.  Output names keep
// the output path's folder and file title with their own extension; files
// of those names go first.  Results are 0 or a ZelILError code (1313: an
// output file could not be opened or written).
#include <plat/export.h>
#include <zelcmn/document.h>
#include <zelcmn/win32.h>

#include <cstdint>

// Mode 0: a .pdk annotation file and a .tif of the images; 1: the .tif
// alone; 2: the .tif with the annotations drawn in.  Progress (step, total)
// after each page step, (0, 0) at the end.
NV_ENTRY int32_t ZelILConvertPdkToMTiff(const char* source, const char* output, int32_t mode,
                                        ZelProgressProc progress);
NV_ENTRY int32_t ZelILConvertToVpf(const char* source, const char* output, uint32_t* count);
// The pages of the range text ("5-3,1", "2-4"; null or empty: all) in its
// order; compression -1 chooses by page type.  A page past the end stops
// with the page-lookup code, the pages before it written.
NV_ENTRY int32_t ZelILConvertToTif(const char* source, const char* output, int32_t compression, const char* range);
NV_ENTRY int32_t ZelILConvertToPdf(const char* source, const char* output, int32_t compression, const char* range);
// The page's annotations drawn into its image in square pixels and then
// cleared; the records of the image and of the annotations go to the head
// of the undo list (the caller's, a new one, or freed for none).
NV_ENTRY int32_t ZelILMergeAnnotation(ZelImgHandle* image, int32_t pageNo, ZelIdxInfo** undo);
// Every page's files of a .vpf image fetched into its folder.
NV_ENTRY int32_t ZelILLoadAllFleFile(ZelImgHandle* image);
// Scans with the outside scanning program of `scanner` (0 normal, 1 large
// format, 2 TWAIN) into a fresh folder; each document it leaves becomes an
// image of the new multi-image handle (null when it left none).  1302 no
// scan folder, 1334 the program did not start.
NV_ENTRY int32_t ZelILScanImageByLuScan(HWND parent, const char* identifier, int32_t scanner,
                                        ZelMultiImgHandle** out);
