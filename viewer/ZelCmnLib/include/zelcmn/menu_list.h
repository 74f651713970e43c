#pragma once
// Menu lists (ZelMenuLst): the entries of one configuration section in
// order, each with a key, a caption, a tooltip, a status-line description,
// an accelerator derived from the caption and the command identifier the
// viewer gives it.  Positions count from 1; -1 is the last entry.
//
// Results: 0, or the ZEL_MENU_ codes of zelcmn/errors.h (1 out of memory,
// 2 no list, 3 the list is empty, 4 no such position, key or identifier, 5
// the section gives no entries).  Text results point into the list and
// stay valid until the entry changes or goes; out values are cleared first.
#include <plat/export.h>

#include <cstdint>

struct ZelMenuLst;

// The accelerator's modifier (AccelModifier).
inline constexpr int32_t ZEL_ACCEL_NONE = 0;
inline constexpr int32_t ZEL_ACCEL_SHIFT = 1;
inline constexpr int32_t ZEL_ACCEL_CTRL = 2;
inline constexpr int32_t ZEL_ACCEL_ALT = 3;
inline constexpr int32_t ZEL_ACCEL_KEY = 4;  // the key alone

NV_ENTRY int32_t ZelCfgCreateMenuLstHandle(ZelMenuLst** out);
NV_ENTRY void ZelCfgDeleteMenuLstHandle(ZelMenuLst* list);
// Appends an entry.  The accelerator comes from the caption ("CTRL+",
// "SHIFT+", "ALT+" and the character after it; "DEL", "HOME", "END",
// "PAGE UP", "PAGE DOWN"; the first marker of this order found anywhere in
// the caption, in any letter case, decides); anything after a second TAB
// of the caption is dropped.
NV_ENTRY int32_t ZelCfgAddMenuItemInfo(ZelMenuLst* list, const char* key, const char* caption, const char* tooltip,
                                       const char* description);
// Replaces the four texts of an entry; its accelerator and identifier stay.
NV_ENTRY int32_t ZelCfgUpdateMenuItemInfo(ZelMenuLst* list, int32_t position, const char* key, const char* caption,
                                          const char* tooltip, const char* description);
NV_ENTRY int32_t ZelCfgDeleteMenuItemInfo(ZelMenuLst* list, int32_t position);
// Moves the cursor; it stays where it was when the position does not exist.
NV_ENTRY int32_t ZelCfgSetMenuLstPos(ZelMenuLst* list, int32_t position);
NV_ENTRY int32_t ZelCfgGetMenuItemCount(ZelMenuLst* list, int32_t* count);
NV_ENTRY int32_t ZelCfgGetMenuItemInfo(ZelMenuLst* list, int32_t position, const char** key, const char** caption,
                                       const char** tooltip, const char** description);
NV_ENTRY int32_t ZelCfgGetMenuAccelInfo(ZelMenuLst* list, int32_t position, uint8_t* key, int32_t* modifier);
NV_ENTRY int32_t ZelCfgGetMenuItemID(ZelMenuLst* list, int32_t position, uint32_t* id);
NV_ENTRY int32_t ZelCfgSetMenuID(ZelMenuLst* list, int32_t position, uint32_t id);
// The position of the first entry with the key (without regard to case) or
// the identifier, 0 (result 0) when none has it; the cursor stays on the
// last entry looked at.  ZelCfgSearchKeyFromHere starts at the cursor.
NV_ENTRY int32_t ZelCfgSearchMenuItemByID(ZelMenuLst* list, int32_t* position, const char* key);
NV_ENTRY int32_t ZelCfgSearchMenuItemByIDEx(ZelMenuLst* list, int32_t* position, uint32_t id);
NV_ENTRY int32_t ZelCfgSearchKeyFromHere(ZelMenuLst* list, int32_t* position, const char* key);
NV_ENTRY int32_t ZelCfgGetMenuItemInfoByKey(ZelMenuLst* list, const char* key, const char** caption,
                                            const char** tooltip, const char** description);
NV_ENTRY int32_t ZelCfgGetMenuItemInfoByID(ZelMenuLst* list, uint32_t id, const char** key, const char** caption,
                                           const char** tooltip, const char** description);
NV_ENTRY int32_t ZelCfgGetMenuItemAccelByID(ZelMenuLst* list, uint32_t id, uint8_t* key, int32_t* modifier);
// A list of a section read with the profile routines: one entry per
// key=value line up to a line that begins with '/' or ';' (keys of at most
// 99 bytes, values of at most 999, lines with an empty value skipped), the
// tooltips and descriptions from "<section>_Tooltip" and
// "<section>_Description".  5 when the section gives no entry.
NV_ENTRY int32_t ZelCfgCreateMenuLstHandleEx(ZelMenuLst** out, const char* cfgPath, const char* section);
