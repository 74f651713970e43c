/*
 * Describes the library's entry points once, as a list of name, required flag and function pointer
 * type. The list is expanded here into the fields of Procs, and again by the binding code, which
 * looks each name up and stores the pointer in the field of that name. Callers fetch the table
 * through procs() and must test it for null, as it is there only between a successful start and
 * the exit. Two entries are marked as not required, so their fields can be null even in a bound
 * table, and need a test of their own before a call.
 */
#pragma once
// The common sub-routine library's entry table: its 27 entries bound by
// name when the library is started, null while it is unbound.  The
// printing, plug-in, drawing and scanning operations of the viewer library
// call through it.
#include <scribe/records.h>
#include <retouch/ic_types.h>
#include <zelcmn/win32.h>

#include <cstdint>
#include <type_traits>

// Declared by name only, since the entry types below use these structures through pointers alone;
// code that looks inside them needs their full definitions.
struct ImageInformation;
struct TWAP_SCANPARAM;
struct TWAP_APPINFO;
namespace plat::gfx {
// Also a bare declaration, which spares the users of this header the drawing headers.
class DeviceContext;
}

namespace zel::cmnsub {

// X(name, required, type)
#define ZEL_CMNSUB_ENTRIES(X)                                                                                        \
  X(CommSubRoutinesInit, true, int32_t (*)(const char*))                                                             \
  X(CommSubRoutinesExit, true, int32_t (*)())                                                                        \
  X(AnnotationDraw, true, void (*)())                                                                                \
  X(AnnotationItemDraw, true,                                                                                        \
    int32_t (*)(uint8_t, plat::gfx::DeviceContext*, uint32_t, uint32_t, IC_IMAGE*, IC_PALETTE*, const RECT*, int32_t, \
                int32_t, II_ANNOITEM*))                                                                              \
  X(AnnotationCalculateDrawSizeOfLineItem, true, int32_t (*)(const II_ANNOFIG*, int32_t*, int32_t*))                 \
  X(PluginWndCreate, true, uint32_t (*)(uint32_t, const RECT*, uint32_t, uint32_t))                                  \
  X(PluginWndDestroy, true, int32_t (*)())                                                                           \
  X(PluginWndChgSize, true, int32_t (*)(const RECT*))                                                                \
  X(PluginWndSetDustBoxStatus, true, int32_t (*)(uint32_t))                                                          \
  X(PluginWndGetNumberOfPluginApplication, true, uint32_t (*)())                                                     \
  X(PluginWndGetPluginApplicatoinName, true, int32_t (*)(uint32_t, char*, uint32_t))                                 \
  X(PluginWndGetPluginApplicationIcon16, true, uintptr_t (*)(uint32_t))                                              \
  X(PluginWndGetPluginApplicationIcon32, true, uintptr_t (*)(uint32_t))                                              \
  X(PlugInWndOpenPluginSetupDialog, true, int32_t (*)(uint32_t))                                                     \
  X(PlugInWndExecutePluginApplicatoin, true, uint8_t (*)(uint32_t, uint32_t, ImageInformation**))                    \
  X(PlugInWndExecutionCheckOfPluginApplication, false, uint8_t (*)(uint32_t, uint32_t, const uint32_t*, int32_t))    \
  X(PluginWndGetPluginApplicationImageUpdateFlag, true, uint8_t (*)(uint32_t))                                       \
  X(PrintRtnOpenPrintDialog, true, int32_t (*)(uint32_t, uint8_t, uint32_t, uint32_t*, uint32_t*))                   \
  X(PrintRtnOpenPrintSetupDialog, true, int32_t (*)(uint32_t))                                                       \
  X(PrintRtnPageImagePrint, true, int32_t (*)(uint8_t, uint8_t, const char*, const char*, uint32_t, II_PGINFO**))    \
  X(PrintRtnGetStatusOfPageImagePrint, false, int32_t (*)())                                                         \
  X(PrintRtnAbortOfPageImagePrint, true, int32_t (*)())                                                              \
  X(TWAPProcInit, true, void (*)(TWAP_SCANPARAM*, TWAP_APPINFO*, void*))                                             \
  X(TWAPProcEnd, true, void (*)(HWND))                                                                               \
  X(TWAPProcSelectDS, true, void (*)(HWND))                                                                          \
  X(TWAPScanImage, true, void (*)(HWND, uint16_t, const TWAP_SCANPARAM*))                                            \
  X(TWAPProcMessage, true, int32_t (*)(const void*, HWND))

// Plain function pointers with no default values, so a new table should be made as Procs{}, which
// sets every field to null. Each field carries the exact name the library exports, odd spellings
// included, because the same token is turned into the text for the lookup; changing a spelling in
// the list would make that lookup search for another name.
struct Procs {
// A function pointer type cannot simply be followed by a field name, as the name belongs inside
// the (*). Wrapping the type in type_identity_t makes that order legal: the first entry becomes a
// field CommSubRoutinesInit of type int32_t (*)(const char*). The required flag plays no part here
// and matters only when binding.
#define ZEL_CMNSUB_FIELD(name, required, type) std::type_identity_t<type> name;
  ZEL_CMNSUB_ENTRIES(ZEL_CMNSUB_FIELD)
#undef ZEL_CMNSUB_FIELD
};

// The bound table, or null.
const Procs* procs();
// Tests: puts another table in place of the bound one (null for none) and
// hands the one before back; the library stays loaded.
Procs* exchangeProcs(Procs* table);

}  // namespace zel::cmnsub
