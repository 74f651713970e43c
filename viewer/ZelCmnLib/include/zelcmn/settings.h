#pragma once
// The viewer's settings record (ZelIniInfo): the registry part (ZelRegInfo,
// the values of the viewer's registry key) followed by the configuration
// part (ZelCfgInfo, read from the run mode's cfg file), and the readers and
// writers of both parts.
//
// The records are the caller's, in this process only; their text fields
// are NUL-terminated.  The menu lists of a ZelCfgInfo belong to it for the
// life of the viewer (a slot is null when its section gave nothing).
#include <plat/export.h>
#include <zelcmn/menu_list.h>
#include <zelcmn/win32.h>

#include <cstddef>
#include <cstdint>

// --- Configuration part ------------------------------------------------------

struct ZelRegistrySec {
  char Manufacturer[128];
  char Group[128];
  char Name[128];
};

struct ZelDllSec {
  char ScribeCfg[512];
  char CmnSubCfg[512];
  char Scribe[512];
  char ImgCtrl[512];
  char CmnSub[512];
  char Help[261];
  char FleAcs[261];
  char TnLib[261];
  char CmmLib[261];
  char KvsScanIni[261];
};

struct ZelOptSec {
  uint32_t ZoomOfGrayDisp;
  char DefaultDirectoryPath[260];
  char DefaultDocumentName[260];
  uint32_t DefaultDocumentNameType;
  uint32_t DefaultStampTransparentColorRange;
  char SubCaptionAtReadOnlyMode[260];
};

struct ZelCfgScannerSec {
  int32_t Scanner;       // [SCANNER] "HScan": the normal scanner
  int32_t LargeScanner;  // "Scanlet"
  int32_t Twain;         // "Twain"
};

// The 32 menu sections, in the order of their slots.
enum ZelMenuSlot {
  ZEL_MENU_MAIN, ZEL_MENU_FILE, ZEL_MENU_SAVE_AS, ZEL_MENU_SEND, ZEL_MENU_TRASH, ZEL_MENU_EDIT, ZEL_MENU_PAGE,
  ZEL_MENU_AUTO_PAGE_TURNER, ZEL_MENU_MOVE_PAGE, ZEL_MENU_ADD_PAGE, ZEL_MENU_INSERT_PAGE, ZEL_MENU_SWITCH_PAGE,
  ZEL_MENU_ROTATION_PAGE, ZEL_MENU_CORRECT_PAGE, ZEL_MENU_ADD_PAGE_FROM_TWAIN, ZEL_MENU_INSERT_PAGE_FROM_TWAIN,
  ZEL_MENU_SWITCH_PAGE_FROM_TWAIN, ZEL_MENU_ANNOTATION, ZEL_MENU_ANNOTATION_ORDER, ZEL_MENU_BOOKMARK, ZEL_MENU_VIEW,
  ZEL_MENU_WINDOW, ZEL_MENU_PAGE_LIST, ZEL_MENU_RULER_UNIT, ZEL_MENU_HELP, ZEL_MENU_THUMBNAIL_LIST_POPUP,
  ZEL_MENU_BOOKMARK_LIST_POPUP, ZEL_MENU_DRAG_POPUP, ZEL_MENU_ANNOTATION_POPUP, ZEL_MENU_BOOKMARK_POPUP,
  ZEL_MENU_ANNOTATION_SUB_POPUP, ZEL_MENU_PLUGIN_POPUP,
  ZEL_MENU_SLOTS
};

// The cfg section of each menu slot.
inline constexpr const char* kZelMenuSections[ZEL_MENU_SLOTS] = {
    "Menu", "MenuFile", "MenuSaveAs", "MenuSend", "MenuTrash", "MenuEdit", "MenuPage", "MenuAutoPageTurner",
    "MenuMovePage", "MenuAddPage", "MenuInsertPage", "MenuSwitchPage", "MenuRotationPage", "MenuCorrectPage",
    "MenuAddPageFromTwain", "MenuInsertPageFromTwain", "MenuSwitchPageFromTwain", "MenuAnnotation",
    "MenuAnnotationOrder", "MenuBookmark", "MenuView", "MenuWindow", "MenuPageList", "MenuRulerUnit", "MenuHelp",
    "MenuThumbnailListPopup", "MenuBookmarkListPopup", "MenuDragPopup", "MenuAnnotationPopup", "MenuBookmarkPopup",
    "MenuAnnotationSubPopup", "MenuPluginPopup",
};

// The nine fonts of [DefaultFont], in the order of their slots.
enum ZelFontSlot {
  ZEL_FONT_TAB_CAPTION, ZEL_FONT_THUMBNAIL, ZEL_FONT_RULER, ZEL_FONT_BOOKMARK, ZEL_FONT_TEXT_ANNOTATION,
  ZEL_FONT_TAG_ANNOTATION, ZEL_FONT_PAGE_NO_ANNOTATION, ZEL_FONT_DATE_ANNOTATION, ZEL_FONT_SCALE,
  ZEL_FONT_SLOTS
};

inline constexpr int ZEL_DIALOG_SLOTS = 25;

struct ZelCfgInfo {
  ZelRegistrySec Registry;
  ZelDllSec Dll;
  ZelOptSec Option;
  ZelCfgScannerSec ScannerSec;
  ZelMenuLst* Menus[ZEL_MENU_SLOTS];
  LOGFONTA Fonts[ZEL_FONT_SLOTS];
  ZelMenuLst* NotifyMsgStr;
  ZelMenuLst* ErrMsgStr;
  ZelMenuLst* Unused;
  ZelMenuLst* DialogErrStr;
  ZelMenuLst* Dialogs[ZEL_DIALOG_SLOTS];  // empty after reading; the viewer fills them on first use
  ZelMenuLst* ImageType;
  ZelMenuLst* PaperType;
  ZelMenuLst* TabCaption;
  ZelMenuLst* WinPageList;
  ZelMenuLst* WinPan;
};

// Results of a [Dll] key present with an empty value.
inline constexpr int ZEL_CFG_EMPTY_SCRIBE = 9;
inline constexpr int ZEL_CFG_EMPTY_IMGCTRL = 10;
inline constexpr int ZEL_CFG_EMPTY_CMNSUB = 11;
inline constexpr int ZEL_CFG_EMPTY_SCRIBECFG = 12;
inline constexpr int ZEL_CFG_EMPTY_CMNSUBCFG = 13;
inline constexpr int ZEL_CFG_EMPTY_HELP = 15;
inline constexpr int ZEL_CFG_EMPTY_FLEACS = 16;
inline constexpr int ZEL_CFG_EMPTY_TNLIB = 17;
inline constexpr int ZEL_CFG_EMPTY_CMMLIB = 18;
inline constexpr int ZEL_CFG_EMPTY_KVSSCANINI = 19;

// Reads the whole cfg file into the record (zeroed first): [Registry],
// [Dll], [Option], [SCANNER] of the scan INI, [DefaultFont] and the 40 menu
// and text lists (with `readOnly`, each list section's "_ReadOnly" form
// when it is there).  Without a path the first of "ZelSet.cfg",
// "LumoEdit.cfg" and "LumoView.cfg" in the program folder whose [Registry]
// is complete is read.  0, or the code of the first failing step (the
// record is then partly filled).
NV_ENTRY int32_t ZelCfgGetCfgInfo(ZelCfgInfo* out, const char* cfgPath, int32_t readOnly);
NV_ENTRY int32_t ZelCfgGetRegistrySecInfo(ZelRegistrySec* out, const char* cfgPath);
NV_ENTRY int32_t ZelCfgGetDllSecInfo(ZelDllSec* out, const char* cfgPath);
NV_ENTRY int32_t ZelCfgGetOptSecInfo(ZelOptSec* out, const char* cfgPath);

// --- Registry part ---------------------------------------------------------

// The default attributes of one annotation kind, 136 bytes, stored as raw
// bytes (13 records, kinds 1 to 13) in "DefaultAnnotationAttr".
#pragma pack(push, 1)
struct ZelDefAntInfo {
  int32_t Kind;  // 1 to 13; ZEL_NO_ANT_KIND marks a record without saved attributes
  uint32_t TextColor;
  uint32_t BackColor;
  int32_t TextValue;  // the further text value (the text alignment)
  LOGFONTA Font;
  char DateFormat[16];
  int32_t LineWeight;
  uint32_t LineColor;
  int32_t LineStyle;
  uint32_t FillColor;
  int32_t Halftone;
  int32_t ArrowStyle;
  int32_t ArrowSize[2];
  int32_t StampValue;
  uint32_t TransparentColor;
  int32_t TransparentRange;
};
#pragma pack(pop)
static_assert(sizeof(ZelDefAntInfo) == 136, "ZelDefAntInfo layout");
static_assert(offsetof(ZelDefAntInfo, Font) == 16 && offsetof(ZelDefAntInfo, DateFormat) == 76 &&
                  offsetof(ZelDefAntInfo, LineWeight) == 92 && offsetof(ZelDefAntInfo, TransparentRange) == 132,
              "ZelDefAntInfo layout");

inline constexpr int32_t ZEL_NO_ANT_KIND = 99999;
inline constexpr int ZEL_ANT_KINDS = 13;
inline constexpr int ZEL_REG_TEXT = 261;

// The values of the viewer's registry key, one field each (32-bit numbers,
// texts of 261 bytes), in the order of the key's table.
struct ZelRegInfo {
  uint32_t Top, Left, Width, Height;
  uint32_t ViewerStyle;
  int32_t ViewerValue;  // the viewer's own, not stored
  uint32_t PageListMinimum;  // written by the save only
  uint32_t LinkHeight;
  uint32_t ThumbnailWidth, ThumbnailHeight, ThumbnailStyle;
  uint32_t SplitterWidth;
  uint32_t ImgOffsetPos;
  uint32_t ToolBarMainStyle, ToolBarMainTop, ToolBarMainLeft;
  uint32_t ToolBarPageStyle, ToolBarPageTop, ToolBarPageLeft;
  uint32_t ToolBarImageStyle, ToolBarImageTop, ToolBarImageLeft;
  uint32_t ToolBarAnnotationStyle, ToolBarAnnotationTop, ToolBarAnnotationLeft;
  uint32_t LastHRes, LastVRes;
  uint32_t DplgTop, DplgLeft, DplgWidth, DplgHeight;
  uint32_t PanScrTop, PanScrLeft, PanScrWidth, PanScrHeight;
  uint32_t PanTop, PanLeft, PanWidth, PanHeight;
  uint32_t PanStyle;
  uint32_t LeftScrTop, LeftScrLeft, LeftScrWidth, LeftScrHeight;
  uint32_t LeftTop, LeftLeft, LeftWidth, LeftHeight;
  uint32_t LeftStyle;
  uint32_t ViewMode;
  uint32_t ZoomMode;
  uint32_t Zoom;  // in 1/100 percent while held, whole percent in the key
  uint32_t ZoomMinmum, ZoomMaximum;
  uint32_t AutoPagerMode, AutoPagerSpeed, AutoPagerMaxTime;
  uint32_t AnnotationMode;
  uint32_t RulerUnit;
  uint32_t EditMode;
  uint32_t CmmMode, CmmIntent, CmmEngineNo, CmmGamut;
  uint32_t HeaderHorizontalOffset, HeaderVerticalOffset, HeaderHeight;
  ZelDefAntInfo DefaultAnnotationAttr[ZEL_ANT_KINDS];
  LOGFONTA DefaultAnnotationFont;
  uint32_t DefaultAnnotationFontColor;  // 0x00BBGGRR
  uint32_t DefaultAnnotationAttrVer;
  char LastOpenDir[ZEL_REG_TEXT];
  char ViewerText1[ZEL_REG_TEXT];  // the viewer's own, not stored
  char StampDir[ZEL_REG_TEXT];
  char CurrentDir[ZEL_REG_TEXT];
  char ViewerText2[ZEL_REG_TEXT];  // the viewer's own, not stored
  char SrcProfile[ZEL_REG_TEXT];
  char DstProfile[ZEL_REG_TEXT];
  char TrgProfile[ZEL_REG_TEXT];
};

// Reads the key HKEY_LOCAL_MACHINE\SOFTWARE\<Manufacturer>\<Group>\<Name>
// (made when missing) into the record, which the caller has zeroed: every
// value that cannot be read takes its default, which is written to the key.
// 0, or 14 when the key can be neither opened nor made.
NV_ENTRY int32_t ZelRegGetRegInfo(ZelRegInfo* info, const ZelRegistrySec* names);
// Writes every stored value; the zoom fields of the record are divided by
// 100 on the way.  0 or 14; single writes that fail are not reported.
NV_ENTRY int32_t ZelRegSetRegInfo(ZelRegInfo* info, const ZelRegistrySec* names);

// --- The whole record ------------------------------------------------------

struct ZelIniInfo {
  ZelRegInfo Reg;
  ZelCfgInfo Cfg;
};

// The description (ZelCfgGetDescription) or the tooltip (ZelCfgGetPopup) of
// a command: from the first of the 32 menu lists, then the ImageType list,
// that has the identifier; empty when none has.  `out` holds 1000 bytes.
NV_ENTRY void ZelCfgGetDescription(const ZelIniInfo* info, uint32_t id, char* out);
NV_ENTRY void ZelCfgGetPopup(const ZelIniInfo* info, uint32_t id, char* out);
