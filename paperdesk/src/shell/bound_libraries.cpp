#include <paperdesk/bound_libraries.h>

namespace paperdesk {

namespace {

constexpr const char* kRetouchNames[] = {
    "icImageTypeConvertTo16MRGB", "icResolutionConvert", "icGammaCorrection", "icCreateGammaCorrectionTable",
    "icMTFCorrection", "icMedianFiltering", "icCreateThubmnailImage", "icCalculateThumbnailMemorySize",
    "icGetColorPalette", "icRotationBySimpleAngle", "icRotationBySpecificationAngle", "icDetectionSlantAngle",
    "icCalculateMemorySizeForDetectionSlantAngle", "icCalculateBytesOf1Line"};
static_assert(std::size(kRetouchNames) == size_t(RetouchEntry::Count));

constexpr const char* kScribeNames[] = {
    "ScribeInit", "ScribeExit", "ScribeOpenFile", "ScribeWriteFile", "ScribeReadFile", "ScribeCloseFile",
    "ScribeDeleteFile", "ScribeGetInformation", "ScribeExWriteFile", "ScribeWriteFileByStrip",
    "ScribeReadFileByStrip", "ScribeGetFormatVersion", "ScribeGetPageFile", "ScribeSetPageFile", "ScribeFileAttach",
    "ScribeGetNumberOfAttachFiles", "ScribeGetNameOfAttachFile", "ScribeGetAttachFile", "ScribeSelectOpenName",
    "ScribeSelectSaveName", "ScribeGetSupportFormat"};
static_assert(std::size(kScribeNames) == size_t(ScribeEntry::Count));

constexpr const char* kAdjunctNames[] = {
    "CommSubRoutinesInit", "CommSubRoutinesExit", "PluginWndCreate", "PluginWndDestroy", "PluginWndChgSize",
    "PluginWndSetDustBoxStatus", "PluginWndGetNumberOfPluginApplication", "PluginWndGetPluginApplicatoinName",
    "PluginWndGetPluginApplicationIcon16", "PluginWndGetPluginApplicationIcon32",
    "PluginWndGetPluginApplicationImageUpdateFlag", "PluginWndGetPluginApplicationTransferFileFormat",
    "PlugInWndExecutionCheckOfPluginApplication", "PlugInWndOpenPluginSetupDialog",
    "PlugInWndExecutePluginApplicatoin", "PrintRtnOpenPrintDialog", "PrintRtnPageImagePrint",
    "PrintRtnOpenPrintSetupDialog", "PrintRtnGetStatusOfPageImagePrint", "PrintRtnAbortOfPageImagePrint",
    "AnnotationDraw", "AnnotationCalculateDrawSizeOfLineItem", "TWAPProcInit", "TWAPProcInitEx", "TWAPProcEnd",
    "TWAPProcSelectDS", "TWAPScanImage", "TWAPProcMessage"};
static_assert(std::size(kAdjunctNames) == size_t(AdjunctEntry::Count));

}  // namespace

const char* const* entryNames(RetouchEntry) { return kRetouchNames; }
const char* const* entryNames(ScribeEntry) { return kScribeNames; }
const char* const* entryNames(AdjunctEntry) { return kAdjunctNames; }

}  // namespace paperdesk
