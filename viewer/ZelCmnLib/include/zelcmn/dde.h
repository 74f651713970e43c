#pragma once
// The viewer command protocol's DDE client: each call opens its own
// client instance and conversation with the viewer of a service name (topic
// "System"), runs its transactions with a 10-second time-out and ends them
// again.  Blocks handed out are zeroed global memory that the caller frees
// (iiGlobalFree).
#include <plat/export.h>
#include <zelcmn/win32.h>

#include <cstdint>

inline constexpr int ZEL_DDE_NO_INSTANCE = 1901;      // the client instance cannot be made
inline constexpr int ZEL_DDE_NO_STRING = 1902;        // no string handle for the service or the topic
inline constexpr int ZEL_DDE_NO_CONVERSATION = 1903;  // no viewer answers (or none started in time)
inline constexpr int ZEL_DDE_NO_ITEM = 1904;          // no string handle for the item
inline constexpr int ZEL_DDE_FAILED = 1905;           // the transaction failed, or its data is not in its form
inline constexpr int ZEL_DDE_NO_MEMORY = 1906;        // no memory for the received data
inline constexpr int ZEL_DDE_REENTRANT = 1907;        // a transaction while the thread waits in another
inline constexpr int ZEL_DDE_PAGE_BEYOND = 1908;      // a page beyond the temporary document
inline constexpr int ZEL_DDE_NOT_STARTED = 1909;      // the viewer program cannot be started

// Viewer kinds of ZelDdeOpenImage: 0 view, 1 edit, 2 check, 3 scan.
NV_ENTRY int32_t ZelDdeOpenImage(const char* service, const char* document, int32_t kind, uint32_t* pageCount,
                                 HANDLE* process);
NV_ENTRY int32_t ZelDdeOpenTmpImage(const char* service, const char* path, uint32_t* pageCount);
NV_ENTRY int32_t ZelDdeCloseImage(const char* service, int32_t number);
NV_ENTRY int32_t ZelDdeGetTotalPageCount(const char* service, uint32_t* count);
NV_ENTRY int32_t ZelDdeGetCurrentPageNo(const char* service, uint32_t* page);
NV_ENTRY int32_t ZelDdeSetCurrentPageNo(const char* service, int32_t page);
// The path is cut at a character boundary to fit `size` bytes.
NV_ENTRY int32_t ZelDdeGetImagePath(const char* service, char* path, uint32_t size);
// The page's full image, one zero byte after the data.
NV_ENTRY int32_t ZelDdeGetDibits(const char* service, int32_t page, void** dib);
NV_ENTRY int32_t ZelDdeGetThumbDibits(const char* service, int32_t page, void** dib);
NV_ENTRY int32_t ZelDdeGetThumbDibFromTmp(const char* service, const char* path, int32_t page, void** dib);
