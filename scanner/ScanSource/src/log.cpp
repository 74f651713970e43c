#include "log.h"

#include "session.h"

#include <scanner/driver_files.h>

#include <plat/file.h>
#include <plat/path.h>

#include <cstring>
#include <unistd.h>

namespace scansource {

namespace {

struct Named {
  uint32_t value;
  const char* name;
};

constexpr Named kGroups[] = {{DG_CONTROL, "DG_CONTROL"}, {DG_IMAGE, "DG_IMAGE"}};

constexpr Named kDats[] = {
    {0x0000, "DAT_NULL"},
    {0x0001, "DAT_CAPABILITY"},
    {0x0002, "DAT_EVENT"},
    {0x0003, "DAT_IDENTITY"},
    {0x0004, "DAT_PARENT"},
    {0x0005, "DAT_PENDINGXFERS"},
    {0x0006, "DAT_SETUPMEMXFER"},
    {0x0007, "DAT_SETUPFILEXFER"},
    {0x0008, "DAT_STATUS"},
    {0x0009, "DAT_USERINTERFACE"},
    {0x000a, "DAT_XFERGROUP"},
    {0x000b, "DAT_TWUNKIDENTITY"},
    {0x0101, "DAT_IMAGEINFO"},
    {0x0102, "DAT_IMAGELAYOUT"},
    {0x0103, "DAT_IMAGEMEMXFER"},
    {0x0104, "DAT_IMAGENATIVEXFER"},
    {0x0105, "DAT_IMAGEFILEXFER"},
    {0x0106, "DAT_CIECOLOR"},
    {0x0107, "DAT_GRAYRESPONSE"},
    {0x0108, "DAT_RGBRESPONSE"},
    {0x0109, "DAT_JPEGCOMPRESSION"},
    {0x010a, "DAT_PALETTE8"},
    {0x8000, "DAT_CUSTOMBASE"},
};

constexpr Named kMessages[] = {
    {0x0000, "MSG_NULL"},       {0x0001, "MSG_GET"},        {0x0002, "MSG_GETCURRENT"},   {0x0003, "MSG_GETDEFAULT"},
    {0x0004, "MSG_GETFIRST"},   {0x0005, "MSG_GETNEXT"},    {0x0006, "MSG_SET"},          {0x0007, "MSG_RESET"},
    {0x0101, "MSG_XFERREADY"},  {0x0102, "MSG_CLOSEDSREQ"}, {0x0201, "MSG_CHECKSTATUS"},  {0x0301, "MSG_OPENDSM"},
    {0x0302, "MSG_CLOSEDSM"},   {0x0401, "MSG_OPENDS"},     {0x0402, "MSG_CLOSEDS"},      {0x0403, "MSG_USERSELECT"},
    {0x0501, "MSG_DISABLEDS"},  {0x0502, "MSG_ENABLEDS"},   {0x0601, "MSG_PROCESSEVENT"}, {0x0701, "MSG_ENDXFER"},
    {0x8000, "MSG_CUSTOMBASE"},
};

constexpr Named kCapabilities[] = {
    {0x0001, "CAP_XFERCOUNT"},
    {0x0100, "ICAP_COMPRESSION"},
    {0x0101, "ICAP_PIXELTYPE"},
    {0x0102, "ICAP_UNITS"},
    {0x0103, "ICAP_XFERMECH"},
    {0x1000, "CAP_AUTHOR"},
    {0x1001, "CAP_CAPTION"},
    {0x1002, "CAP_FEEDERENABLED"},
    {0x1003, "CAP_FEEDERLOADED"},
    {0x1004, "CAP_TIMEDATE"},
    {0x1005, "CAP_SUPPORTEDCAPS"},
    {0x1006, "CAP_EXTENDEDCAPS"},
    {0x1007, "CAP_AUTOFEED"},
    {0x1008, "CAP_CLEARPAGE"},
    {0x1009, "CAP_FEEDPAGE"},
    {0x100a, "CAP_REWINDPAGE"},
    {0x100b, "CAP_INDICATORS"},
    {0x100c, "CAP_SUPPORTEDCAPSEXT"},
    {0x100d, "CAP_PAPERDETECTABLE"},
    {0x100e, "CAP_UICONTROLLABLE"},
    {0x1100, "ICAP_AUTOBRIGHT"},
    {0x1101, "ICAP_BRIGHTNESS"},
    {0x1103, "ICAP_CONTRAST"},
    {0x1104, "ICAP_CUSTHALFTONE"},
    {0x1105, "ICAP_EXPOSURETIME"},
    {0x1106, "ICAP_FILTER"},
    {0x1107, "ICAP_FLASHUSED"},
    {0x1108, "ICAP_GAMMA"},
    {0x1109, "ICAP_HALFTONES"},
    {0x110a, "ICAP_HIGHLIGHT"},
    {0x110c, "ICAP_IMAGEFILEFORMAT"},
    {0x110d, "ICAP_LAMPSTATE"},
    {0x110e, "ICAP_LIGHTSOURCE"},
    {0x1110, "ICAP_ORIENTATION"},
    {0x1111, "ICAP_PHYSICALWIDTH"},
    {0x1112, "ICAP_PHYSICALHEIGHT"},
    {0x1113, "ICAP_SHADOW"},
    {0x1114, "ICAP_FRAMES"},
    {0x1116, "ICAP_XNATIVERESOLUTION"},
    {0x1117, "ICAP_YNATIVERESOLUTION"},
    {0x1118, "ICAP_XRESOLUTION"},
    {0x1119, "ICAP_YRESOLUTION"},
    {0x111a, "ICAP_MAXFRAMES"},
    {0x111b, "ICAP_TILES"},
    {0x111c, "ICAP_BITORDER"},
    {0x111d, "ICAP_CCITTKFACTOR"},
    {0x111e, "ICAP_LIGHTPATH"},
    {0x111f, "ICAP_PIXELFLAVOR"},
    {0x1120, "ICAP_PLANARCHUNKY"},
    {0x1121, "ICAP_ROTATION"},
    {0x1122, "ICAP_SUPPORTEDSIZES"},
    {0x1123, "ICAP_THRESHOLD"},
    {0x1124, "ICAP_XSCALING"},
    {0x1125, "ICAP_YSCALING"},
    {0x1126, "ICAP_BITORDERCODES"},
    {0x1127, "ICAP_PIXELFLAVORCODES"},
    {0x1128, "ICAP_JPEGPIXELTYPE"},
    {0x112a, "ICAP_TIMEFILL"},
    {0x112b, "ICAP_BITDEPTH"},
    {0x112c, "ICAP_BITDEPTHREDUCTION"},
    {0x112d, "ICAP_UNDEFINEDIMAGESIZE"},
    {0x8000, "CAP_CUSTOMBASE"},
};

constexpr Named kReturnCodes[] = {
    {0, "TWRC_SUCCESS"}, {1, "TWRC_FAILURE"},    {2, "TWRC_CHECKSTATUS"}, {3, "TWRC_CANCEL"},
    {4, "TWRC_DSEVENT"}, {5, "TWRC_NOTDSEVENT"}, {6, "TWRC_XFERDONE"},    {7, "TWRC_ENDOFLIST"},
};

constexpr Named kConditionCodes[] = {
    {0, "TWCC_SUCCESS"},          {1, "TWCC_BUMMER"},         {2, "TWCC_LOWMEMORY"},       {3, "TWCC_NODS"},
    {4, "TWCC_MAXCONNECTIONS"},   {5, "TWCC_OPERATIONERROR"}, {6, "TWCC_BADCAP"},          {9, "TWCC_BADPROTOCOL"},
    {10, "TWCC_BADVALUE"},        {11, "TWCC_SEQERROR"},      {12, "TWCC_BADDEST"},        {13, "TWCC_CAPUNSUPPORTED"},
    {14, "TWCC_CAPBADOPERATION"}, {15, "TWCC_CAPSEQERROR"},   {0x8000, "TWCC_CUSTOMBASE"},
};

// The name of a code, or the code in lower-case hexadecimal.
template <size_t N>
std::string nameOf(const Named (&table)[N], uint32_t value) {
  for (const Named& n : table)
    if (n.value == value) return n.name;
  return Hex(value);
}

std::string nativeIn(const std::string& folder, const char* file) { return plat::path::fromWindows(folder + file); }

}  // namespace

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

std::string LogPath() {
  const std::string& dir = Session().DriverDir;
  if (!dir.empty()) return nativeIn(dir, "Scndrv.log");
  char cwd[scanner::kPathField] = {};
  return plat::path::join(::getcwd(cwd, sizeof cwd - 1) ? cwd : ".", "Scndrv.log");
}

void TwnIfLog(std::string_view text) {
  if (!Session().Logging) return;
  const bool link = text.starts_with("[Twain I/F");
  scanner::AppendLogLine(LogPath(), link ? "\t\t" + std::string(text) : std::string(text));
}

std::string TraceText(const TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data,
                      int32_t returnCode, int32_t conditionCode, uint8_t state) {
  const bool start = returnCode == -1 && conditionCode == -1;
  std::string text = start ? "[Start]" : "[End]  ";
  text += nameOf(kGroups, dg) + "/" + nameOf(kDats, dat) + "/" + nameOf(kMessages, msg);
  if (dat == DAT_CAPABILITY && data)
    text += " [" + nameOf(kCapabilities, static_cast<const TW_CAPABILITY*>(data)->Cap) + "]";
  if (!start) {
    text += " (" + nameOf(kReturnCodes, static_cast<uint16_t>(returnCode)) + "/" +
            nameOf(kConditionCodes, static_cast<uint16_t>(conditionCode)) + ")";
  }
  text += " (Status" + std::to_string(state) + ")";
  if (start && origin) {
    const std::string product(origin->ProductName, strnlen(origin->ProductName, sizeof(TW_STR32)));
    if (!product.empty()) {
      text += " [" + product + "/Twain" + std::to_string(origin->ProtocolMajor) + "." +
              std::to_string(origin->ProtocolMinor) + "]";
    }
  }
  return text;
}

void TwnIfTrace(const TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data,
                int32_t returnCode, int32_t conditionCode) {
  if (!Session().Logging || dat == DAT_EVENT) return;
  TwnIfLog(TraceText(origin, dg, dat, msg, data, returnCode, conditionCode, Session().State));
}

void RotateLog() {
  const std::string& dir = Session().DriverDir;
  if (!Session().Logging || dir.empty()) return;
  const std::string log = nativeIn(dir, "Scndrv.log"), old = nativeIn(dir, "Drvlog.old");
  plat::file::remove(old);
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(log, bytes) == plat::file::Status::Ok) plat::file::replaceContent(old, bytes);
  plat::file::remove(log);
}

}  // namespace scansource
