// The sending-place dialog.
#include <adjunct/pluginbar/place_dialog.h>

#include <plat/path.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/modal_run.h>
#include <plat/ui/screen.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>

#include <algorithm>
#include <utility>

#include "config_reader.h"
#include <adjunct/pluginbar/bar_state.h>
#include "state.h"

namespace adjunct::pluginbar {

namespace {

using ctl::kAnnotationLabel;
using ctl::kCancel;
using ctl::kCheckLabel;
using ctl::kCheckShow;
using ctl::kCmdLine;
using ctl::kCmdLineLabel;
using ctl::kCompression;
using ctl::kCompressionLabel;
using ctl::kCorrectLabel;
using ctl::kCount;
using ctl::kCountAfter;
using ctl::kCountBefore;
using ctl::kCountUpDown;
using ctl::kDetail;
using ctl::kDetailCloseText;
using ctl::kDrawGraphic;
using ctl::kEMail;
using ctl::kFaxGateway;
using ctl::kFile;
using ctl::kFileLabel;
using ctl::kFormat;
using ctl::kFormatLabel;
using ctl::kGroup;
using ctl::kHalftone;
using ctl::kHalftoneLabel;
using ctl::kHigh;
using ctl::kImageType;
using ctl::kImageTypeLabel;
using ctl::kLow;
using ctl::kMapi;
using ctl::kName;
using ctl::kNameLabel;
using ctl::kNoise;
using ctl::kOcr;
using ctl::kOk;
using ctl::kOrgDocLabel;
using ctl::kOther;
using ctl::kPaper;
using ctl::kPaperLabel;
using ctl::kPcFax;
using ctl::kPcFaxPrinter;
using ctl::kPrinter;
using ctl::kPrinterLabel;
using ctl::kPrinterList;
using ctl::kPrintSetting;
using ctl::kQuality;
using ctl::kQualityLabel;
using ctl::kRefer;
using ctl::kResolution;
using ctl::kResolutionLabel;
using ctl::kSlant;
using ctl::kStickOn;
using ctl::kTag;
using ctl::kTypeLabel;
using ctl::kUpdate;

constexpr size_t kNameLimit = 300;
constexpr int32_t kCountLimit = 32767;

struct TextKey {
  int id;
  const char* key;
  const char* def;
};

// The controls' texts and their keys, as the configuration file names them.
constexpr TextKey kPlaceTexts[] = {
    {kNameLabel, "NameStcName", "&Name"},
    {kTypeLabel, "ApplicationTypeStcName", "&Application Type"},
    {kDrawGraphic, "DrawGraphicRBtnName", "Draw/Graphic"},
    {kOcr, "OcrRBtnName", "OCR"},
    {kPcFax, "DeDidRBtnName", "PC-Fax"},
    {kEMail, "EMailRBtnName", "E-Mail"},
    {kPrinter, "PrinterRBtnName", "Printer"},
    {kOther, "OtherRBtnName", "Other"},
    {kFaxGateway, "FaxGatewayRBtnName", "Fax Gateway"},
    {kPcFaxPrinter, "DeDidPrinterRBtnName", "PC-Fax/Printer"},
    {kFileLabel, "FileStcName", "&File"},
    {kRefer, "ReferBtnName", "&Refer..."},
    {kMapi, "MapiCBtnName", "&MAPI"},
    {kPrinterLabel, "PrinterStcName", "&Printer"},
    {kPrintSetting, "PrintSettingCBtnName", "&Enable Print Setting"},
    {kAnnotationLabel, "AnnotationStcName", "Annotation"},
    {kStickOn, "StickOnCBtnName", "Stic&kin On"},
    {kTag, "TagCBtnName", "Also Ta&g"},
    {kFormatLabel, "FileFormStcName", "Fi&le Format"},
    {kCompressionLabel, "CompressionStcName", "&Compression"},
    {kQualityLabel, "QualityStcName", "&Quality"},
    {kLow, "LowQualityStcName", "Low"},
    {kHigh, "HiQualityStcName", "Hi"},
    {kImageTypeLabel, "ImgTypeStcName", "&Image Type"},
    {kHalftoneLabel, "HalftoneStcName", "&Halftone"},
    {kResolutionLabel, "ResStcName", "Resol&ution"},
    {kPaperLabel, "PaperSzStcName", "Paper si&ze"},
    {kCorrectLabel, "CorrectStcName", "Correct"},
    {kNoise, "NoizeCBtnName", "Noize Remo&val"},
    {kSlant, "SlantCBtnName", "&Slant"},
    {kOrgDocLabel, "OrgDocStcName", "Original Document"},
    {kUpdate, "UpdateCBtnName", "Up&date"},
    {kCmdLineLabel, "CmdLnOpStcName", "Command Line O&ption"},
    {kCheckLabel, "TransChkMsgStcName", "Transmission check message"},
    {kCheckShow, "TransChkMsgCBtnName", "Sho&w"},
    {kOk, "OKBtnName", "&OK"},
    {kCancel, "CancelBtnName", "&Cancel"},
};

constexpr int kTypeButtons[] = {kDrawGraphic, kOcr, kPcFax, kEMail, kPrinter, kPcFaxPrinter, kFaxGateway, kOther};
constexpr int kLabels[] = {kNameLabel,      kTypeLabel,        kFileLabel,       kPrinterLabel, kAnnotationLabel,
                           kFormatLabel,    kCompressionLabel, kQualityLabel,    kLow,          kHigh,
                           kImageTypeLabel, kHalftoneLabel,    kResolutionLabel, kPaperLabel,   kCorrectLabel,
                           kOrgDocLabel,    kCmdLineLabel,     kCheckLabel,      kCountBefore,  kCountAfter};
constexpr int kChecks[] = {kMapi, kPrintSetting, kStickOn, kTag, kNoise, kSlant, kUpdate, kCheckShow};
constexpr int kLists[] = {kPrinterList, kFormat, kCompression, kImageType, kHalftone, kResolution, kPaper};

// Each label's mnemonic moves the focus to the control it names.
constexpr std::pair<int, int> kLabelled[] = {{kNameLabel, kName},         {kTypeLabel, kDrawGraphic},
                                             {kFileLabel, kFile},         {kPrinterLabel, kPrinterList},
                                             {kFormatLabel, kFormat},     {kCompressionLabel, kCompression},
                                             {kQualityLabel, kQuality},   {kImageTypeLabel, kImageType},
                                             {kHalftoneLabel, kHalftone}, {kResolutionLabel, kResolution},
                                             {kPaperLabel, kPaper},       {kCmdLineLabel, kCmdLine},
                                             {kCountBefore, kCount}};

uint8_t paperFlagOf(const CatalogueImageType& t) { return t.paperSizes.empty() ? 0 : uint8_t(t.paperSizes[0].code); }

bool fxFormat(uint8_t f) { return f == 5 || f == 6; }

// The compression code a record's compression byte stands for.
uint8_t compressionCodeOf(const PluginApplication& a) {
  return fxFormat(a.fileFormat) ? uint8_t(a.compression & 0x0F) : a.compression;
}

void takeImageType(PluginApplication& a, uint8_t code, const CatalogueImageType& t) {
  a.imageType = t.code;
  a.halftoneType = t.halftones.empty() ? 0 : t.halftones[0].code;
  a.xResolution = t.resolutions.empty() ? 0 : t.resolutions[0].hRes;
  a.yResolution = t.resolutions.empty() ? 0 : t.resolutions[0].vRes;
  a.compression = uint8_t(code | paperFlagOf(t));
}

void takeCompression(PluginApplication& a, const CatalogueCompression& c) {
  a.compression = c.code;
  a.qualityFactor = 128;
  if (!c.imageTypes.empty()) takeImageType(a, c.code, c.imageTypes[0]);
}

void takeFormat(PluginApplication& a, const CatalogueFormat& f) {
  a.fileFormat = f.code;
  if (!f.compressions.empty()) takeCompression(a, f.compressions[0]);
}

// The format's compression entry the record's compression names; the
// first entry when it names none (`listed` false then).
const CatalogueCompression* presentCompression(const CatalogueFormat* f, const PluginApplication& a,
                                               bool* listed = nullptr) {
  if (listed) *listed = false;
  if (!f || f->compressions.empty()) return nullptr;
  uint8_t code = compressionCodeOf(a);
  for (const auto& c : f->compressions) {
    if (c.code == code) {
      if (listed) *listed = true;
      return &c;
    }
  }
  return &f->compressions[0];
}

const CatalogueImageType* presentImageType(const CatalogueCompression* c, int32_t code) {
  if (!c) return nullptr;
  for (const auto& t : c->imageTypes) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

int clampIndex(int index, int size) { return std::clamp(index, 0, std::max(0, size - 1)); }

// The name a program file gives: its file part up to the first dot.
std::string nameOfProgram(const std::string& file) {
  size_t cut = file.find_last_of("\\/");
  std::string part = cut == std::string::npos ? file : file.substr(cut + 1);
  return part.substr(0, part.find('.'));
}

}  // namespace

SendingPlaceDialog::SendingPlaceDialog(QWidget* owner, PlaceMode mode, uint32_t index)
    : Dialog(owner), mode_(mode), index_(index) {
  setModal(true);
  build();
  placeControls();
  initCopy();
  refresh();
}

std::string SendingPlaceDialog::text(const char* key, const char* def) const {
  std::string v;
  CommSubReadCfgValue("Plug-in window", key, def, v, commSubState().configPath.c_str());
  return v;
}

void SendingPlaceDialog::build() {
  setWindowTitle(QString::fromStdString(mode_ == PlaceMode::Add
                                            ? text("AddDialogCaption", "Additon of a sending Place")
                                            : text("ModifyDialogCaption", "Modify of a sending Place")));
  // The controls have no place yet: placeControls measures their texts.
  using plat::ui::Ctl;
  addItem({Ctl::GroupBox, kGroup, ""});
  for (int id : kLabels) {
    const Ctl kind = id == kCountBefore ? Ctl::RText : (id == kLow || id == kHigh) ? Ctl::CText : Ctl::LText;
    addItem({kind, id, "", {}, plat::ui::ss::NoWrap});
  }
  GetDlgItem<QLabel>(kCountAfter)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  GetDlgItem<QLabel>(kCountBefore)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  GetDlgItem<QLabel>(kLow)->setAlignment(Qt::AlignCenter);
  GetDlgItem<QLabel>(kHigh)->setAlignment(Qt::AlignCenter);
  for (int id : kTypeButtons) addItem({Ctl::AutoRadioButton, id, ""});
  for (int id : kChecks) addItem({Ctl::AutoCheckBox, id, ""});
  for (int id : kLists) addItem({Ctl::ComboBox, id, "", {}, id == kPaper ? plat::ui::cbs::DropDown : 0});
  for (int id : {kName, kFile, kCmdLine}) addItem({Ctl::EditText, id, ""});
  LimitText(kName, int(kNameLimit));
  for (int id : {kRefer, kDetail, kCancel}) addItem({Ctl::PushButton, id, ""});
  addItem({Ctl::DefPushButton, kOk, ""});
  auto* slider = addItem<QSlider>({Ctl::Trackbar, kQuality, ""});
  slider->setRange(2, 255);
  auto* count = addItem<QSpinBox>({Ctl::Custom, kCount, "", {}, 0, plat::ui::makeControl<QSpinBox>});
  count->setButtonSymbols(QAbstractSpinBox::NoButtons);
  count->setRange(1, kCountLimit);
  auto* upDown = addItem<QScrollBar>({Ctl::UpDown, kCountUpDown, ""});
  upDown->setRange(1, kCountLimit);
  for (const auto& [label, control] : kLabelled) GetDlgItem<QLabel>(label)->setBuddy(GetDlgItem(control));
  connect(upDown, &QScrollBar::valueChanged, count, &QSpinBox::setValue);
  connect(count, &QSpinBox::valueChanged, upDown, &QScrollBar::setValue);

  for (const TextKey& t : kPlaceTexts) {
    QString shown = QString::fromStdString(text(t.key, t.def));
    if (auto* l = GetDlgItem<QLabel>(t.id)) l->setText(shown);
    else if (auto* b = GetDlgItem<QAbstractButton>(t.id)) b->setText(shown);
  }
  std::string before = text("TransChkMsgOvrExcStcName1", ""), after = text("TransChkMsgOvrExcStcName2", "");
  if (before.empty() && after.empty()) before = "When it may windoow op&en over";
  GetDlgItem<QLabel>(kCountBefore)->setText(QString::fromStdString(before));
  GetDlgItem<QLabel>(kCountAfter)->setText(QString::fromStdString(after));
  detailOpenText_ = text("DetailOpenBtnName", "Open &detail");
  detailCloseText_ = text("DetailColseBtnName", "Close  &detail");
  mapiName_ = text("DefaultSendMAPIName", "Send mail...");
  browseCaption_ = text("FileSelDialogCaption", "Select of a sending Place");
  browseFilter_ = text("FileSelFilterName", "Program");
  GetDlgItem<QPushButton>(kDetail)->setText(QString::fromStdString(detailOpenText_));

  // What the user does.
  for (int id : kTypeButtons) {
    connect(GetDlgItem<QRadioButton>(id), &QRadioButton::clicked, this, [this, id] { chooseType(id); });
  }
  connect(GetDlgItem<QCheckBox>(kMapi), &QCheckBox::clicked, this, [this](bool on) {
    if (on) {
      copy_.applicationType = kTypeMapiMail;
    } else {
      leaveType();
      copy_.applicationType = kTypeMailProgram;
    }
    refresh();
  });
  const std::pair<int, uint8_t PluginApplication::*> flags[] = {
      {kUpdate, &PluginApplication::imageUpdate},       {kStickOn, &PluginApplication::annotationStick},
      {kTag, &PluginApplication::annotationTag},        {kNoise, &PluginApplication::noiseCorrect},
      {kSlant, &PluginApplication::slantCorrect},       {kCheckShow, &PluginApplication::transmissionCheckMessage},
      {kPrintSetting, &PluginApplication::printSetting}};
  for (const auto& [id, field] : flags) {
    connect(GetDlgItem<QCheckBox>(id), &QCheckBox::clicked, this, [this, f = field](bool on) {
      copy_.*f = on ? 1 : 0;
      refresh();
    });
  }
  connect(GetDlgItem<QLineEdit>(kName), &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!refreshing_) copy_.name = t.toStdString().substr(0, kNameLimit);
  });
  connect(GetDlgItem<QLineEdit>(kFile), &QLineEdit::textChanged, this, [this](const QString& t) {
    if (refreshing_) return;
    if (!isPrinterType(copy_.applicationType)) copy_.programFile = t.toStdString();
    refresh();
  });
  connect(GetDlgItem<QLineEdit>(kCmdLine), &QLineEdit::textChanged, this, [this](const QString& t) {
    if (refreshing_) return;
    if (copy_.applicationType == kTypeMailProgram) copy_.commandLineOption = t.toStdString();
    refresh();
  });
  connect(count, &QSpinBox::valueChanged, this, [this](int v) {
    if (!refreshing_) copy_.transmissionCheckCount = v;
  });
  // The quality follows every move but the dragging itself.
  auto takeQuality = [this, slider] {
    if (!refreshing_ && !slider->isSliderDown())
      copy_.qualityFactor = uint8_t(std::clamp(257 - slider->value(), 2, 255));
  };
  connect(slider, &QSlider::valueChanged, this, takeQuality);
  connect(slider, &QSlider::sliderReleased, this, takeQuality);
  for (int id : kLists) {
    connect(GetDlgItem<QComboBox>(id), &QComboBox::activated, this, [this, id](int i) { onList(id, i); });
  }
  connect(GetDlgItem<QPushButton>(kRefer), &QPushButton::clicked, this, [this] { browse(); });
  connect(GetDlgItem<QPushButton>(kDetail), &QPushButton::clicked, this, [this] { toggleDetail(); });
  connect(GetDlgItem<QPushButton>(kOk), &QPushButton::clicked, this, [this] { confirm(); });
  connect(GetDlgItem<QPushButton>(kCancel), &QPushButton::clicked, this, [this] { reject(); });
}

void SendingPlaceDialog::placeControls() {
  const BarState& bar = barState();
  const PrinterList& localPrinters = listedPrinters(barState());
  QFont f = font();
  PlaceLayoutInput in;
  in.m = dialogMetrics(f);
  in.printerDriver = bar.settings.printerDriver;
  in.pcFaxPrinter = bar.settings.pcFaxPrinterButton;
  in.faxGateway = bar.settings.faxGatewayButton;
  for (const TextKey& t : kPlaceTexts) in.width[t.id] = dialogTextWidth(f, text(t.key, t.def));
  // The layout leaves three characters for a check box's mark: a wider
  // mark of the style widens the text by the rest.
  const int mark =
      style()->pixelMetric(QStyle::PM_IndicatorWidth) + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  for (int id : kChecks) in.width[id] += std::max(0, mark - 3 * in.m.c);
  in.width[kDetail] = dialogTextWidth(f, detailOpenText_);
  in.width[kDetailCloseText] = dialogTextWidth(f, detailCloseText_);
  for (const std::string& p : localPrinters.names) in.widestPrinter = std::max(in.widestPrinter, dialogTextWidth(f, p));
  auto widen = [&](const std::string& s) {
    in.widestCatalogueName = std::max(in.widestCatalogueName, dialogTextWidth(f, s));
  };
  for (const auto& fmt : bar.catalogue.formats) {
    widen(fmt.name);
    for (const auto& c : fmt.compressions) {
      widen(c.name);
      for (const auto& t : c.imageTypes) {
        widen(t.name);
        for (const auto& x : t.halftones) widen(x.name);
        for (const auto& x : t.paperSizes) widen(x.name);
        for (const auto& x : t.resolutions) widen(x.name);
      }
    }
  }
  in.firstCountWidth = dialogTextWidth(f, GetDlgItem<QLabel>(kCountBefore)->text().toStdString());
  in.secondCountWidth = dialogTextWidth(f, GetDlgItem<QLabel>(kCountAfter)->text().toStdString());
  in.maxHeight = placeRoomHeight();
  layout_ = layOutPlaceDialog(in);
  setFixedSize(layout_.width, layout_.height(false));
  for (const auto& [id, r] : layout_.rects) {
    QWidget* w = GetDlgItem(id);
    if (!w) continue;
    if (auto* list = qobject_cast<QComboBox*>(w); list && r.height() > in.m.h) {
      // A list's rectangle holds its drop-down: the closed field is a line high.
      list->setMaxVisibleItems(std::max(1, r.height() / in.m.h - 1));
      placeItem(w, QRect(r.x(), r.y(), r.width(), in.m.h));
    } else {
      placeItem(w, r);
    }
    if (r.isEmpty()) {
      w->hide();
      w->setEnabled(false);
    }
  }
  placeItem(kGroup, layout_.groupBox(false));
  placeItem(kOk, layout_.okButton(false));
  placeItem(kCancel, layout_.cancelButton(false));
  for (int id : layout_.detailGroup) GetDlgItem(id)->hide();
  if (GetDlgItem<QLabel>(kCountBefore)->text().isEmpty()) GetDlgItem<QLabel>(kCountBefore)->hide();
  if (GetDlgItem<QLabel>(kCountAfter)->text().isEmpty()) GetDlgItem<QLabel>(kCountAfter)->hide();
}

int32_t SendingPlaceDialog::placeRoomHeight() const {
  // The dialog opens whole, its detail group too, on the screen it starts
  // on and on the smallest screen the suite runs on, where it may be moved
  // to: the lower of the two, a title bar's room taken off.
  const int smallest = plat::ui::kSmallestScreen.height;
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const int free = screen ? std::min(screen->availableGeometry().height(), smallest) : smallest;
  return free - plat::ui::kTitleBarRoom;
}

void SendingPlaceDialog::toggleDetail() {
  detailOpen_ = !detailOpen_;
  setFixedSize(width(), layout_.height(detailOpen_));
  GetDlgItem<QPushButton>(kDetail)->setText(QString::fromStdString(detailOpen_ ? detailCloseText_ : detailOpenText_));
  placeItem(kGroup, layout_.groupBox(detailOpen_));
  for (int id : layout_.detailGroup) GetDlgItem(id)->setVisible(detailOpen_);
  placeItem(kOk, layout_.okButton(detailOpen_));
  placeItem(kCancel, layout_.cancelButton(detailOpen_));
  keepOnScreen();
}

void SendingPlaceDialog::keepOnScreen() {
  // The detail group grows the dialog downwards: a dialog that then
  // reaches past its screen's bottom moves up, no higher than the top.
  const QScreen* screen = this->screen();
  if (!isVisible() || !screen) return;
  const QRect free = screen->availableGeometry();
  const int past = frameGeometry().bottom() - free.bottom();
  if (past > 0) move(pos().x(), std::max(free.top(), pos().y() - past));
}

void SendingPlaceDialog::applyKindDefaults(int32_t type) {
  const PluginKindDefaults* k = kindDefaultsFor(barState().kindDefaults, type);
  if (!k || !k->enabled) return;
  copy_.fileFormat = k->fileFormat;
  copy_.compression = k->compression;
  copy_.qualityFactor = k->qualityFactor;
  copy_.imageType = k->imageType;
  copy_.halftoneType = k->halftone;
  copy_.xResolution = k->hRes;
  copy_.yResolution = k->vRes;
}

void SendingPlaceDialog::initCopy() {
  PluginTable& table = barState().table;
  if (mode_ == PlaceMode::Modify && index_ < table.count) {
    copy_ = table.apps[index_];
    return;
  }
  copy_ = PluginApplication{};
  copy_.applicationType = kTypeDrawGraphic;
  copy_.qualityFactor = 128;
  const auto& formats = barState().catalogue.formats;
  if (!formats.empty()) takeFormat(copy_, formats[0]);
  copy_.qualityFactor = 128;
  copy_.transmissionCheckMessage = 1;
  copy_.transmissionCheckCount = 1;
  applyKindDefaults(kTypeDrawGraphic);
}

void SendingPlaceDialog::leaveType() {
  if (usesSharedIcons(copy_.applicationType)) {
    copy_.name.clear();
    copy_.programFile.clear();
  }
}

void SendingPlaceDialog::chooseType(int id) {
  int32_t& type = copy_.applicationType;
  auto plain = [&](int32_t to) {
    if (type == to) return;
    leaveType();
    type = to;
    applyKindDefaults(to);
  };
  switch (id) {
    case kDrawGraphic: plain(kTypeDrawGraphic); break;
    case kOcr: plain(kTypeOcr); break;
    case kPcFax: plain(kTypePcFax); break;
    case kOther: plain(kTypeOther); break;
    case kEMail:
      if (type != kTypeMapiMail && type != kTypeMailProgram) {
        leaveType();
        type = GetDlgItem<QCheckBox>(kMapi)->isChecked() ? kTypeMapiMail : kTypeMailProgram;
        applyKindDefaults(kTypeMailProgram);
      }
      break;
    case kPrinter:
    case kPcFaxPrinter:
      if (type != kTypePrinter) {
        if (type == kTypeMapiMail || type == kTypeFaxGateway) leaveType();
        type = kTypePrinter;
      }
      break;
    case kFaxGateway:
      if (type != kTypeFaxGateway) {
        if (type == kTypeMapiMail || type == kTypePrinter) leaveType();
        type = kTypeFaxGateway;
      }
      break;
    default: break;
  }
  refresh();
}

void SendingPlaceDialog::onList(int id, int index) {
  const TransferFormatCatalogue& cat = barState().catalogue;
  const CatalogueFormat* f = cat.find(copy_.fileFormat);
  const CatalogueCompression* c = presentCompression(f, copy_);
  switch (id) {
    case kFormat: {
      if (cat.formats.empty()) break;
      const CatalogueFormat& chosen = cat.formats[size_t(clampIndex(index, int(cat.formats.size())))];
      if (chosen.code != copy_.fileFormat) takeFormat(copy_, chosen);
      break;
    }
    case kCompression: {
      if (!f || f->compressions.empty()) break;
      const CatalogueCompression& chosen = f->compressions[size_t(clampIndex(index, int(f->compressions.size())))];
      if (chosen.code != compressionCodeOf(copy_)) takeCompression(copy_, chosen);
      break;
    }
    case kImageType: {
      if (!c || c->imageTypes.empty()) break;
      const CatalogueImageType& chosen = c->imageTypes[size_t(clampIndex(index, int(c->imageTypes.size())))];
      if (chosen.code != copy_.imageType) takeImageType(copy_, c->code, chosen);
      break;
    }
    case kHalftone: {
      const CatalogueImageType* t = presentImageType(c, copy_.imageType);
      if (t && !t->halftones.empty())
        copy_.halftoneType = t->halftones[size_t(clampIndex(index, int(t->halftones.size())))].code;
      break;
    }
    case kResolution: {
      const CatalogueImageType* t = presentImageType(c, copy_.imageType);
      if (t && !t->resolutions.empty()) {
        const NamedResolution& r = t->resolutions[size_t(clampIndex(index, int(t->resolutions.size())))];
        copy_.xResolution = r.hRes;
        copy_.yResolution = r.vRes;
      }
      break;
    }
    case kPaper: {
      const CatalogueImageType* t = presentImageType(c, copy_.imageType);
      if (c && t && !t->paperSizes.empty()) {
        copy_.compression = uint8_t(c->code | t->paperSizes[size_t(clampIndex(index, int(t->paperSizes.size())))].code);
      }
      break;
    }
    case kPrinterList: {
      QString name = GetDlgItem<QComboBox>(kPrinterList)->itemText(index);
      if (!name.isEmpty() && name.toStdString() != copy_.programFile) {
        copy_.name.clear();
        copy_.programFile = name.toStdString();
      }
      break;
    }
    default: break;
  }
  refresh();
}

void SendingPlaceDialog::browse() {
  plat::ui::FileDialog d;
  d.caption = browseCaption_;
  // Programs on this system are executables of any name: "*.exe" alone
  // would hide them.
  d.filter = browseFilter_ + " (*.exe *)|*.exe;*||";
  d.defaultExtension = "exe";
  if (copy_.programFile.empty()) {
    d.folder = plat::path::fromWindows("C:\\Windows");
  } else {
    size_t cut = copy_.programFile.find_last_of("\\/");
    d.folder = cut == std::string::npos ? std::string() : copy_.programFile.substr(0, cut + 1);
    d.fileName = cut == std::string::npos ? copy_.programFile : copy_.programFile.substr(cut + 1);
  }
  std::optional<std::string> chosen = plat::ui::openFileName(this, d);
  if (chosen) GetDlgItem<QLineEdit>(kFile)->setText(QString::fromStdString(*chosen));
}

void SendingPlaceDialog::setEnabled(std::initializer_list<int> ids, bool on) {
  for (int id : ids) {
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
  }
}

void SendingPlaceDialog::refresh() {
  refreshing_ = true;
  const BarState& bar = barState();
  const PrinterList& localPrinters = listedPrinters(barState());
  const PluginWndSettings& s = bar.settings;
  const bool mapiBound = commSubState().mapiSendDocuments != nullptr;
  const bool printers = s.printerDriver && localPrinters.present && !localPrinters.names.empty();
  int32_t& type = copy_.applicationType;
  if (!mapiBound && type == kTypeMapiMail) type = kTypeMailProgram;
  const bool printerType = isPrinterType(type);

  // 1. Name.
  auto* nameEdit = GetDlgItem<QLineEdit>(kName);
  if (nameEdit->text().isEmpty()) nameEdit->setText(QString::fromStdString(copy_.name));
  if (copy_.name.empty()) {
    if (type == kTypeMapiMail) {
      copy_.name = mapiName_;
    } else if (printerType) {
      if (copy_.programFile.empty() && printers) {
        const std::string& def =
            localPrinters.names[std::min<size_t>(localPrinters.defaultIndex, localPrinters.names.size() - 1)];
        if (!def.empty()) copy_.programFile = def;
      }
      copy_.name = copy_.programFile;
    } else if (!copy_.programFile.empty()) {
      copy_.name = nameOfProgram(copy_.programFile);
    }
  }
  if (nameEdit->text().toStdString() != copy_.name) nameEdit->setText(QString::fromStdString(copy_.name));

  // 2. Type buttons.
  int ticked = kOther;
  switch (type) {
    case kTypeDrawGraphic: ticked = kDrawGraphic; break;
    case kTypeOcr: ticked = kOcr; break;
    case kTypePcFax: ticked = s.pcFaxPrinterButton ? kOther : kPcFax; break;
    case kTypeMapiMail:
    case kTypeMailProgram: ticked = kEMail; break;
    case kTypePrinter: ticked = s.pcFaxPrinterButton ? kPcFaxPrinter : kPrinter; break;
    case kTypeFaxGateway: ticked = s.faxGatewayButton ? kFaxGateway : kPrinter; break;
    case kTypeOther: break;
    default: type = kTypeOther; break;
  }
  for (int id : kTypeButtons) CheckDlgButton(id, id == ticked ? plat::ui::BST_CHECKED : plat::ui::BST_UNCHECKED);
  setEnabled({kPrinter}, printers && !s.pcFaxPrinterButton);
  setEnabled({kPcFaxPrinter}, printers && s.pcFaxPrinterButton);
  setEnabled({kFaxGateway}, printers && s.faxGatewayButton);
  for (int id : layout_.hiddenTypes) GetDlgItem(id)->setEnabled(false);

  // 3. File.
  auto* fileEdit = GetDlgItem<QLineEdit>(kFile);
  if (type == kTypeMapiMail || printerType) {
    fileEdit->clear();
    if (type == kTypeMapiMail) copy_.programFile.clear();
    setEnabled({kFileLabel, kFile, kRefer}, false);
  } else {
    if (fileEdit->text().toStdString() != copy_.programFile)
      fileEdit->setText(QString::fromStdString(copy_.programFile));
    setEnabled({kFileLabel, kFile, kRefer}, true);
  }

  // 4. MAPI.
  auto* mapi = GetDlgItem<QCheckBox>(kMapi);
  bool mail = type == kTypeMapiMail || type == kTypeMailProgram;
  mapi->setChecked(type == kTypeMapiMail);
  mapi->setEnabled(mail && mapiBound);

  // 5. Printer.
  auto* printerList = GetDlgItem<QComboBox>(kPrinterList);
  printerList->clear();
  if (printerType && printers) {
    int selected = -1, defaultAt = -1;
    for (size_t i = 0; i < localPrinters.names.size(); ++i) {
      const std::string& p = localPrinters.names[i];
      if (p.empty()) continue;
      if (p == copy_.programFile) selected = printerList->count();
      if (i == localPrinters.defaultIndex) defaultAt = printerList->count();
      printerList->addItem(QString::fromStdString(p));
    }
    printerList->setCurrentIndex(selected >= 0 ? selected : std::max(defaultAt, 0));
    GetDlgItem<QCheckBox>(kPrintSetting)->setChecked(copy_.printSetting == 1);
    setEnabled({kPrinterLabel, kPrinterList, kPrintSetting}, true);
  } else {
    GetDlgItem<QCheckBox>(kPrintSetting)->setChecked(false);
    setEnabled({kPrinterLabel, kPrinterList, kPrintSetting}, false);
  }
  if (!s.printerDriver) setEnabled({kPrinterLabel, kPrinterList, kPrintSetting}, false);

  // 6. Command line.
  auto* cmd = GetDlgItem<QLineEdit>(kCmdLine);
  if (type == kTypeMailProgram) {
    if (cmd->text().toStdString() != copy_.commandLineOption)
      cmd->setText(QString::fromStdString(copy_.commandLineOption));
    setEnabled({kCmdLineLabel, kCmdLine}, true);
  } else {
    if (!cmd->text().isEmpty()) {
      cmd->clear();
      copy_.commandLineOption.clear();
    }
    setEnabled({kCmdLineLabel, kCmdLine}, false);
  }

  // 7 to 13. The file form, from the catalogue.
  const TransferFormatCatalogue& cat = bar.catalogue;
  auto* formatList = GetDlgItem<QComboBox>(kFormat);
  auto* compList = GetDlgItem<QComboBox>(kCompression);
  auto* typeList = GetDlgItem<QComboBox>(kImageType);
  auto* halftoneList = GetDlgItem<QComboBox>(kHalftone);
  auto* resList = GetDlgItem<QComboBox>(kResolution);
  auto* paperList = GetDlgItem<QComboBox>(kPaper);
  auto* slider = GetDlgItem<QSlider>(kQuality);
  for (QComboBox* l : {formatList, compList, typeList, halftoneList, resList, paperList}) l->clear();
  if (printerType) {
    // Printing uses none of it; the fields still hold values the list's
    // load accepts.
    if (!cat.formats.empty() && !cat.find(copy_.fileFormat)) takeFormat(copy_, cat.formats[0]);
    copy_.qualityFactor = 128;
    setEnabled(
        {kFormatLabel, kFormat, kCompressionLabel, kCompression, kQualityLabel, kQuality, kLow, kHigh, kImageTypeLabel,
         kImageType, kHalftoneLabel, kHalftone, kResolutionLabel, kResolution, kPaperLabel, kPaper},
        false);
  } else {
    int fi = 0;
    for (size_t i = 0; i < cat.formats.size(); ++i) {
      formatList->addItem(QString::fromStdString(cat.formats[i].name));
      if (cat.formats[i].code == copy_.fileFormat) fi = int(i);
    }
    const CatalogueFormat* f = cat.formats.empty() ? nullptr : &cat.formats[size_t(fi)];
    if (f) {
      formatList->setCurrentIndex(fi);
      if (f->code != copy_.fileFormat) takeFormat(copy_, *f);
    }
    setEnabled({kFormatLabel, kFormat}, true);
    // 8. Compression.
    bool listed = false;
    const CatalogueCompression* c = presentCompression(f, copy_, &listed);
    if (listed) {
      // A format without named compressions has nothing to choose from.
      for (size_t i = 0; f->compressionCount > 0 && i < f->compressions.size(); ++i) {
        compList->addItem(QString::fromStdString(f->compressions[i].name));
        if (&f->compressions[i] == c) compList->setCurrentIndex(int(i));
      }
      setEnabled({kCompressionLabel, kCompression}, f->compressionCount > 0);
    } else {
      if (c) {
        copy_.compression = uint8_t(c->code | (c->imageTypes.empty() ? 0 : paperFlagOf(c->imageTypes[0])));
      }
      copy_.qualityFactor = 128;
      setEnabled({kCompressionLabel, kCompression}, false);
    }
    // 9. Quality.
    bool quality = listed && c->qualityFactor;
    if (!quality) copy_.qualityFactor = 128;
    setEnabled({kQualityLabel, kQuality, kLow, kHigh}, quality);
    // 10. Image type.
    const CatalogueImageType* t = nullptr;
    if (c && !c->imageTypes.empty()) {
      int ti = 0;
      for (size_t i = 0; i < c->imageTypes.size(); ++i) {
        typeList->addItem(QString::fromStdString(c->imageTypes[i].name));
        if (c->imageTypes[i].code == copy_.imageType) ti = int(i);
      }
      typeList->setCurrentIndex(ti);
      t = &c->imageTypes[size_t(ti)];
      if (t->code != copy_.imageType) takeImageType(copy_, c->code, *t);
    }
    setEnabled({kImageTypeLabel, kImageType}, true);
    // 11. Halftone.
    int32_t halftoneBefore = copy_.halftoneType;
    if (t && !t->halftones.empty()) {
      int hi = 0;
      for (size_t i = 0; i < t->halftones.size(); ++i) {
        halftoneList->addItem(QString::fromStdString(t->halftones[i].name));
        if (t->halftones[i].code == copy_.halftoneType) hi = int(i);
      }
      halftoneList->setCurrentIndex(hi);
      copy_.halftoneType = t->halftones[size_t(hi)].code;
      setEnabled({kHalftoneLabel, kHalftone}, true);
    } else {
      copy_.halftoneType = 0;
      setEnabled({kHalftoneLabel, kHalftone}, false);
    }
    if (copy_.halftoneType != halftoneBefore && f && !f->compressions.empty() &&
        !f->compressions[0].imageTypes.empty() && !f->compressions[0].imageTypes[0].resolutions.empty()) {
      const NamedResolution& r = f->compressions[0].imageTypes[0].resolutions[0];
      copy_.xResolution = r.hRes;
      copy_.yResolution = r.vRes;
    }
    // 12. Resolution.
    if (t && !t->resolutions.empty()) {
      int ri = 0;
      for (size_t i = 0; i < t->resolutions.size(); ++i) {
        resList->addItem(QString::fromStdString(t->resolutions[i].name));
        if (t->resolutions[i].hRes == copy_.xResolution && t->resolutions[i].vRes == copy_.yResolution) ri = int(i);
      }
      resList->setCurrentIndex(ri);
      copy_.xResolution = t->resolutions[size_t(ri)].hRes;
      copy_.yResolution = t->resolutions[size_t(ri)].vRes;
    }
    setEnabled({kResolutionLabel, kResolution}, true);
    // 13. Paper size.
    uint8_t code = c ? c->code : compressionCodeOf(copy_);
    uint8_t chosenFlag = uint8_t(copy_.compression & ~code);
    if (t && !t->paperSizes.empty()) {
      int pi = 0;
      for (size_t i = 0; i < t->paperSizes.size(); ++i) {
        paperList->addItem(QString::fromStdString(t->paperSizes[i].name));
        if (uint8_t(t->paperSizes[i].code) == chosenFlag) pi = int(i);
      }
      paperList->setCurrentIndex(pi);
      copy_.compression = uint8_t(code | t->paperSizes[size_t(pi)].code);
      setEnabled({kPaperLabel, kPaper}, true);
    } else {
      copy_.compression = uint8_t(code | (t ? paperFlagOf(*t) : 0));
      setEnabled({kPaperLabel, kPaper}, false);
    }
  }
  slider->setValue(257 - copy_.qualityFactor);

  // 14. Update: only a place that may hand pages back in a readable form.
  const CatalogueFormat* present = cat.find(copy_.fileFormat);
  bool update = type == kTypeDrawGraphic && present && present->readable;
  if (!update) copy_.imageUpdate = 0;
  GetDlgItem<QCheckBox>(kUpdate)->setChecked(copy_.imageUpdate == 1);
  setEnabled({kOrgDocLabel, kUpdate}, update);
  // 15. Annotation.
  setEnabled({kAnnotationLabel, kStickOn}, true);
  if (copy_.annotationStick != 1) copy_.annotationTag = 0;
  GetDlgItem<QCheckBox>(kStickOn)->setChecked(copy_.annotationStick == 1);
  GetDlgItem<QCheckBox>(kTag)->setChecked(copy_.annotationTag == 1);
  setEnabled({kTag}, copy_.annotationStick == 1);
  // 16. Correct.
  setEnabled({kCorrectLabel, kNoise, kSlant}, true);
  GetDlgItem<QCheckBox>(kNoise)->setChecked(copy_.noiseCorrect == 1);
  GetDlgItem<QCheckBox>(kSlant)->setChecked(copy_.slantCorrect == 1);
  // 17. Transmission check.
  GetDlgItem<QSpinBox>(kCount)->setValue(std::clamp<int32_t>(copy_.transmissionCheckCount, 1, kCountLimit));
  if (type == kTypeMapiMail || printerType) {
    setEnabled({kCheckLabel, kCheckShow, kCountBefore, kCount, kCountUpDown, kCountAfter}, false);
  } else {
    setEnabled({kCheckLabel, kCheckShow}, true);
    bool show = copy_.transmissionCheckMessage == 1;
    GetDlgItem<QCheckBox>(kCheckShow)->setChecked(show);
    setEnabled({kCountBefore, kCount, kCountUpDown, kCountAfter}, show);
  }
  // 18 and 19.
  setEnabled({kDetail}, true);
  bool ok;
  if (type == kTypeMapiMail) ok = !copy_.name.empty();
  else if (printerType) ok = printers && printerList->currentText().toStdString() == copy_.programFile;
  else ok = !copy_.name.empty() && !copy_.programFile.empty();
  setEnabled({kOk}, ok);
  refreshing_ = false;
}

bool SendingPlaceDialog::confirm() {
  if (copy_.name.empty() || (copy_.applicationType != kTypeMapiMail && copy_.programFile.empty())) return false;
  PluginTable& table = barState().table;
  if (index_ >= kPluginCapacity || (mode_ == PlaceMode::Add && table.count >= kPluginCapacity)) return false;
  // Icons are obtained only now, so that a cancel leaves nothing to free.
  PluginApplication fresh;  // no previous icons to keep
  giveRecordIcons(copy_, fresh, barState().icons, commSubState().mapiSendDocuments != nullptr);
  if (index_ < table.count) freeRecordIcons(table.apps[index_]);
  copy_.transmissionCheckCount =
      copy_.transmissionCheckMessage == 1 ? std::max(1, GetDlgItem<QSpinBox>(kCount)->value()) : 1;
  table.apps[index_] = copy_;
  if (mode_ == PlaceMode::Add) table.count = index_ + 1;
  accept();
  return true;
}

bool runSendingPlaceDialog(QWidget* owner, PlaceMode mode, uint32_t index) {
  SendingPlaceDialog dialog(owner, mode, index);
  return plat::ui::runModal(dialog) == QDialog::Accepted;
}

}  // namespace adjunct::pluginbar
