#pragma once
// The outside resolution library (tnLib): its binding, and black-and-white
// pages reduced through it to 16-level grey by a whole factor or resampled
// to a size, from bitmap handles and from page memory blocks.  Results are
// 0 or a ZEL_TNLIB_ code of zelcmn/errors.h (bitmap-handle codes and 1433
// passed on); out values are cleared first and set only on success.
#include <plat/export.h>
#include <tnlib/tnlib.h>
#include <zelcmn/document.h>
#include <zelcmn/win32.h>

#include <cstdint>

struct ZelBmpHandle;

// Binds the library at the path (a binding before is let go first): 1801,
// 1802, 1803 (every entry but TnBm_read is required; nothing stays bound).
NV_ENTRY int32_t ZelTnLibInit(const char* path);
NV_ENTRY void ZelTnLibExit(void);
NV_ENTRY int32_t ZelTnLibLoaded(void);

// Words 1 to 4 and 6 of a record the caller zeroed, from a mapped handle.
NV_ENTRY int32_t ZelTnLibSetTNBITMAPFromBmpHandle(ZelBmpHandle* handle, TNBITMAP* out);

// Reduction factors are 1, 2, 3, 4, 6, 8, 16, 32, 64 and 128 (1806 for
// any other).  The grey results keep the source's resolution values.
NV_ENTRY int32_t ZelTnLibResolutionConvertGrayFormBw(ZelBmpHandle* source, ZelBmpHandle** out, int32_t factor);
NV_ENTRY int32_t ZelTnLibResolutionConvertBw(ZelBmpHandle* source, ZelBmpHandle** out, int32_t width, int32_t height);
// DIB forms: a BITMAPINFO (header and colour table) and the bits, two global
// blocks the caller frees.
NV_ENTRY int32_t ZelTnLibResolutionConvertGrayFormBwByPgImgInfoMem(ZelPgImgInfoMem* block, int32_t factor,
                                                                   BITMAPINFOHEADER** info, void** bits);
NV_ENTRY int32_t ZelTnLibResolutionConvertBwByPgImgInfoMem(ZelPgImgInfoMem* block, int32_t width, int32_t height,
                                                           BITMAPINFOHEADER** info, void** bits);
