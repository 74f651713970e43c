#pragma once
// Where the setup dialog and the sending-place dialog put their controls.
// Both measure their texts and place every control themselves, so that any
// texts of the configuration file fit.  The placement is pure arithmetic on
// the measured widths and two metrics: c, a character width, and h, a line
// height.
#include <QRect>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QFont;

namespace adjunct::pluginbar {

struct DialogMetrics {
  int32_t c = 0;  // the smaller of the average character width and a running average of "A" to "Z"
  int32_t h = 0;  // ascent plus twice the descent
};

DialogMetrics dialogMetrics(const QFont& font);
// A text's width as a label shows it: tabs expanded, an ampersand not counted.
int32_t dialogTextWidth(const QFont& font, const std::string& text);

// The control numbers of both dialogs.
namespace ctl {
// Setup dialog.
inline constexpr int kAdd = 7000, kDelete = 7001, kModify = 7002, kClose = 7003, kListLabel = 7004, kList = 7005,
                     kUp = 7079, kDown = 7080;
// Sending-place dialog.
inline constexpr int kNameLabel = 7006, kName = 7007, kTypeLabel = 7014;
inline constexpr int kDrawGraphic = 7008, kOcr = 7009, kPcFax = 7010, kEMail = 7012, kPrinter = 7040,
                     kPcFaxPrinter = 7087, kFaxGateway = 7088, kOther = 7013;
inline constexpr int kFileLabel = 7015, kFile = 7016, kRefer = 7017, kMapi = 7018;
inline constexpr int kPrinterLabel = 7061, kPrinterList = 7085, kPrintSetting = 7086;
inline constexpr int kGroup = 7035;
inline constexpr int kAnnotationLabel = 7025, kStickOn = 7031, kTag = 7032;
inline constexpr int kFormatLabel = 7021, kFormat = 7027;
inline constexpr int kCompressionLabel = 7067, kCompression = 7068;
inline constexpr int kQualityLabel = 7069, kQuality = 7070, kLow = 7071, kHigh = 7072;
inline constexpr int kImageTypeLabel = 7022, kImageType = 7028;
inline constexpr int kHalftoneLabel = 7038, kHalftone = 7039;
inline constexpr int kResolutionLabel = 7023, kResolution = 7029;
inline constexpr int kPaperLabel = 7081, kPaper = 7082;
inline constexpr int kCorrectLabel = 7026, kNoise = 7033, kSlant = 7034;
inline constexpr int kOrgDocLabel = 7024, kUpdate = 7030;
inline constexpr int kCmdLineLabel = 7019, kCmdLine = 7020;
inline constexpr int kCheckLabel = 7073, kCheckShow = 7074, kCountBefore = 7075, kCount = 7076, kCountUpDown = 7077,
                     kCountAfter = 7078;
inline constexpr int kDetail = 7083, kOk = 7036, kCancel = 7037;
// Not controls: the second text of the detail button.
inline constexpr int kDetailCloseText = 70830;
}  // namespace ctl

struct SetupLayout {
  int32_t width = 0, height = 0;
  std::map<int, QRect> rects;
};

// `buttons`: the widths of Add, Delete, Modify, Move up, Move down, Close.
SetupLayout layOutSetupDialog(const DialogMetrics& m, int32_t labelWidth, const std::array<int32_t, 6>& buttons);

struct PlaceLayoutInput {
  DialogMetrics m;
  bool printerDriver = true;
  bool pcFaxPrinter = false;
  bool faxGateway = false;
  // The measured texts by control number (and ctl::kDetailCloseText).
  std::map<int, int32_t> width;
  int32_t widestPrinter = 0;
  int32_t widestCatalogueName = 0;
  // The two count texts, measured on their own.
  int32_t firstCountWidth = 0;
  int32_t secondCountWidth = 0;
  // The most the dialog may be high, 0 for no limit.  A dialog whose
  // detail group would open higher is laid out tighter: the quality's Low
  // and Hi beside its slider, the detail button on the annotation's row
  // when it has room there, smaller gaps in the group and no empty strip
  // below the buttons.
  int32_t maxHeight = 0;
};

struct PlaceLayout {
  int32_t width = 0;
  int32_t closedHeight = 0;
  int32_t openHeight = 0;
  bool threeRows = false;
  bool tight = false;            // laid out tighter to keep within maxHeight
  std::vector<int> shownTypes;   // in grid order
  std::vector<int> hiddenTypes;  // zero size, hidden, disabled
  std::map<int, QRect> rects;    // every placed control
  std::vector<int> detailGroup;  // shown only while the detail group is open
  int32_t groupLeft = 0, groupRight = 0, groupTop = 0, groupClosedBottom = 0, groupOpenBottom = 0;
  int32_t okWidth = 0, buttonHeight = 0, okBottomGap = 0;

  int32_t height(bool open) const { return open ? openHeight : closedHeight; }
  QRect groupBox(bool open) const;
  QRect okButton(bool open) const;
  QRect cancelButton(bool open) const;
};

PlaceLayout layOutPlaceDialog(const PlaceLayoutInput& in);

}  // namespace adjunct::pluginbar
