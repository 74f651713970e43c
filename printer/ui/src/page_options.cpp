// The Device Options page of the printer sheet: installed trays, duplex
// unit, finisher options, memory card, security print and its PIN, the
// device's halftone setup and the About dialog.
#include <plat/library.h>
#include <plat/path.h>
#include <plat/ui/message_box.h>
#include <qtxrzdlg/qtxrzdlg.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../htui/htui.h"
#include "qtxrzmui_internal.h"

namespace qtxui {

namespace {

// The page in dialog units: what is installed (trays, duplex unit,
// finisher options, memory card) with the labels beside their fields, the
// security print PIN, and the buttons along the bottom: three, or the pair
// placed for the two-button layout.  The printer picture stands where the
// memory card and the PIN are when the printer takes no card.
const plat::ui::DialogTemplate& optionsTemplate() {
  // Some items overlap by design of the layout: 1435 covers the memory and PIN rows, and 1437 and
  // 1438 have the same rectangles as 1140 and 1434. onInitDialog shows one set of buttons and
  // hides the other.
  static const plat::ui::DialogTemplate t{
      {"Device Options", 264, 234},
      {
          {Ctl::LText, 1426, "&Number of  paper tray", {7, 9, 90, 8}, kCaption},
          {Ctl::EditText, 1427, "", {100, 7, 24, 12}, ws::TabStop | plat::ui::es::Number},
          {Ctl::UpDown, 1428, "", {124, 7, 10, 12}, plat::ui::uds::AutoBuddy | plat::ui::uds::SetBuddyInt},
          {Ctl::AutoCheckBox, 1429, "Duple&x Unit", {7, 27, 120, 10}, ws::TabStop},
          {Ctl::AutoCheckBox, 1430, "Option1(&I)", {7, 45, 90, 10}, ws::TabStop},
          {Ctl::AutoCheckBox, 1431, "Option2(&O)", {100, 45, 90, 10}, ws::TabStop},
          {Ctl::LText, 1432, "Printer &Memory", {7, 65, 90, 8}, kCaption},
          {Ctl::ComboBox, 1433, "", {100, 63, 80, 60}, ws::TabStop},
          {Ctl::AutoCheckBox, 1424, "User &Password", {7, 84, 90, 10}, ws::TabStop},
          {Ctl::EditText, 1425, "", {100, 83, 40, 12}, ws::TabStop | plat::ui::es::Number | plat::ui::es::Password},
          {Ctl::Picture, 1435, "", {7, 63, 250, 34}},
          {Ctl::PushButton, 1436, "&Halftone SetUp...", {7, 213, 80, 14}, ws::TabStop},
          {Ctl::PushButton, 1140, "Restore &Default", {92, 213, 80, 14}, ws::TabStop},
          {Ctl::PushButton, 1434, "&About...", {177, 213, 80, 14}, ws::TabStop},
          {Ctl::PushButton, 1437, "&Halftone SetUp...", {92, 213, 80, 14}, ws::TabStop},
          {Ctl::PushButton, 1438, "&About...", {177, 213, 80, 14}, ws::TabStop},
      }};
  return t;
}

// The controls hold the state here, apart from the halftone setup in ht_. onInitDialog fills them
// from the stored printer data and hides what the PPD does not support. onApply gathers them into
// uiData->printerData and saves that, the tray count and ht_ to the printer. The page is the only
// one on its sheet, so it also owns the context.
class COption : public QtxPage {
 public:
  COption(PropPageContext* ctx, int resourceId) : QtxPage(ctx, resourceId, optionsTemplate()) {
    pin_ = GetDlgItem<QLineEdit>(1425);
    trays_ = GetDlgItem<QLineEdit>(1427);
    memory_ = GetDlgItem<QComboBox>(1433);
    attachArrows(1428, 1427);
    setIcon(1435, 1036);
    ht_ = rqtn::defaultDevHtInfo();

    // Ticking the box puts the PIN from printerData into the field, replacing what was typed
    // there. strnlen stops at four bytes because four digits may fill the PIN without a NUL among
    // them.
    onClick(1424, [this] {
      if (checked(1424)) {
        pin_->setEnabled(true);
        pin_->setText(QString::fromLatin1(ctx_->uiData->printerData.pin,
                                          int(strnlen(ctx_->uiData->printerData.pin, 4))));
      } else {
        pin_->setEnabled(false);
      }
      setModified();
    });
    // Option2 is available only on top of Option1. Clearing Option1 also clears Option2, so the
    // pair can mean none, the first, or both, which onApply stores as 0, 1 or 2.
    onClick(1430, [this] {
      if (checked(1430)) {
        EnableDlgItem(1431, true);
      } else {
        EnableDlgItem(1431, false);
        setChecked(1431, false);
      }
      setModified();
    });
    for (int id : {1431, 1429}) onClick(id, [this] { setModified(); });
    connect(pin_, &QLineEdit::textEdited, this, [this] { setModified(); });
    connect(trays_, &QLineEdit::textEdited, this, [this] { setModified(); });
    // Entry 0 of the memory list rules out security print, so choosing it clears and greys the box
    // and the PIN. The signal comes from user choices only; restoreDefault repeats these steps
    // itself.
    connect(memory_, &QComboBox::activated, this, [this](int i) {
      if (i != 0) {
        EnableDlgItem(1424, true);
        pin_->setEnabled((ctx_->uiData->printerData.flags & rqtn::kPdSecurityPrint) != 0);
      } else {
        setChecked(1424, false);
        EnableDlgItem(1424, false);
        pin_->setEnabled(false);
      }
      setModified();
    });
    // Halftone and About each have two button ids, one for either bottom layout, and both ids run
    // the same action.
    onClick(1436, [this] { halftoneSetup(); });
    onClick(1437, [this] { halftoneSetup(); });
    onClick(1434, [this] { about(); });
    onClick(1438, [this] { about(); });
    onClick(1140, [this] { restoreDefault(); });
  }
  // The base class destructor still runs after this body, when ctx_ no longer points to a live
  // context.
  ~COption() override {
    logClose();
    delete ctx_;
  }

 protected:
  void onInitDialog() override {
    PropPageContext& c = *ctx_;
    QTX_LOG_UIDATA("PropPageInit処理開始時のUIDATA", c.uiData);
    relabel({1424, 1426, 1429, 1430, 1431, 1432, 1436, 1140, 1434, 1437, 1438});
    trays_->setMaxLength(1);
    const rqtn::PrinterData stored = storedPrinterData(c);
    PpdImage image = openPpd(c);
    c.colorDevice = image ? image->u32(ppd::hdr::kColorDevice) : 0;
    // The tray limits come from the host's own image, not from the one opened above. Without it
    // the range is 1 to 1, which also counts as no choice of trays below.
    const BPDIMAGE* bpd = c.uiData->bpd;
    c.maxBins = bpd ? bpd->u16(bpd->layout().maxBins) : 1;
    c.minBins = bpd ? bpd->u16(bpd->layout().minBins) : 1;
    setArrowRange(1428, c.minBins, c.maxBins);
    logDump("PropPageInit処理開始時のSPIN最大値", &c.maxBins, 2, __func__, __LINE__);
    logDump("PropPageInit処理開始時のSPIN最小値", &c.minBins, 2, __func__, __LINE__);
    // Counts what the printer cannot have: one each for extra trays, duplex unit and finisher, and
    // two for the memory card, which takes security print with it. Only a total of 5 selects the
    // two-button layout; a one-tray printer with just a duplex unit reaches 4 and keeps three
    // buttons.
    int absent = c.maxBins == 1 ? 1 : 0;
    uint32_t trayCount = 0, type = 0, needed = 0;
    // A non-zero result means the value could not be read, and the field then shows 0.
    if (plat::spool::getPrinterData(c.hPrinter, "InputSlotNum", &type, &trayCount, sizeof trayCount, &needed) != 0) trayCount = 0;
    trays_->setText(QString::number(trayCount));
    if (image && PpdSupportDuplexUnit(image.get()) == 1) {
      setChecked(1429, (stored.flags & rqtn::kPdDuplexUnit) != 0);
    } else {
      ShowDlgItem(1429, false);
      ++absent;
    }
    if (image && PpdSupportFinisherUnit(image.get()) == 1) {
      EnableDlgItem(1430, true);
      EnableDlgItem(1431, false);
      // Any other stored value leaves both boxes clear and Option2 greyed.
      if (stored.finisherOptions == 1 || stored.finisherOptions == 2) {
        EnableDlgItem(1431, true);
        setChecked(1430, true);
        setChecked(1431, stored.finisherOptions == 2);
      }
    } else {
      ShowDlgItem(1430, false);
      ShowDlgItem(1431, false);
      ++absent;
    }
    if (image && PpdSupportMemOption(image.get())) {
      const uint32_t n = PsEnumMemOption(nullptr, image.get());
      std::vector<char> names(size_t(n + 1) * 64);
      PsEnumMemOption(names.data(), image.get());
      for (uint32_t i = 0; i < n; ++i) memory_->addItem(QString::fromUtf8(names.data() + size_t(i) * 64));
      ShowDlgItem(1435, false);
      // A stored option beyond the list selects entry 0. That covers 0xFFFF, which onApply stores
      // when the memory list is hidden.
      memory_->setCurrentIndex(stored.memoryOption < n ? int(stored.memoryOption) : 0);
      if (stored.memoryOption == 0) {
        EnableDlgItem(1424, false);
        pin_->setEnabled(false);
      } else if (const char* pw = PpdSupportPassword(image.get()); pw && *pw) {
        if (stored.flags & rqtn::kPdSecurityPrint) {
          EnableDlgItem(1424, true);
          pin_->setEnabled(true);
          setChecked(1424, true);
          pin_->setText(QString::fromLatin1(stored.pin, int(strnlen(stored.pin, 4))));
        } else {
          EnableDlgItem(1424, true);
          setChecked(1424, false);
          pin_->setEnabled(false);
        }
      }
    } else {
      for (int id : {1432, 1433, 1424, 1425}) ShowDlgItem(id, false);
      absent += 2;
    }
    pin_->setMaxLength(4);
    // Replaces the defaults set in the constructor with the setup stored for this printer.
    ht_ = rqtn::readDeviceHalftoneSetup(c.hPrinter);
    const bool nothing = absent == 5;
    for (int id : {1436, 1140, 1434}) ShowDlgItem(id, !nothing);
    for (int id : {1437, 1438}) ShowDlgItem(id, nothing);
    image.reset();
    // The About buttons 1434 and 1438 are missing from this list, so About still works on a
    // read-only page. The loop runs last because earlier steps enable some of these controls.
    if (c.uiData->updatePermission == 0)
      for (int id : {1437, 1435, 1436, 1428, 1425, 1427, 1433, 1140, 1432, 1431, 1430, 1429, 1426, 1424})
        EnableDlgItem(id, false);
  }

  // Each setting goes from its control into printerData first, and SavePrinterProperties then
  // stores the record as a whole. The tray count is not part of that record and is written to the
  // printer under its own name.
  bool onApply() override {
    PropPageContext& c = *ctx_;
    rqtn::PrinterData& pd = c.uiData->printerData;
    // Clearing the field first leaves zero bytes behind a short PIN: "12" becomes the two digits
    // followed by zeros.
    std::memset(pd.pin, 0, sizeof pd.pin);
    const QByteArray pin = pin_->text().toLatin1().left(4);
    std::memcpy(pd.pin, pin.constData(), size_t(pin.size()));
    if (checked(1424)) pd.flags |= rqtn::kPdSecurityPrint;
    else pd.flags &= ~rqtn::kPdSecurityPrint;
    uint32_t trays = trays_->text().toUInt();
    // A count outside the range falls back to the minimum, not to the nearest limit: with 1 to 3
    // trays, 7 becomes 1. An empty field reads as 0 and is checked the same way.
    if (trays > c.maxBins || trays < c.minBins) trays = c.minBins;
    plat::spool::setPrinterData(c.hPrinter, "InputSlotNum", 4, &trays, sizeof trays);
    if (checked(1429)) pd.flags |= rqtn::kPdDuplexUnit;
    else pd.flags &= ~rqtn::kPdDuplexUnit;
    // isHidden reports that the list itself was hidden, whereas isVisible would also be false when
    // a parent is not shown. max turns the -1 of an empty selection into 0.
    pd.memoryOption = memory_->isHidden() ? uint16_t(0xFFFF) : uint16_t(std::max(0, memory_->currentIndex()));
    if (pd.memoryOption != 0) pd.flags |= rqtn::kPdMemoryOption;
    else pd.flags &= ~rqtn::kPdMemoryOption;
    if (checked(1430)) pd.flags |= rqtn::kPdFinisher1;
    else pd.flags &= ~rqtn::kPdFinisher1;
    if (checked(1430) && checked(1431)) pd.finisherOptions = 2;
    else if (checked(1430)) pd.finisherOptions = 1;
    else if (!checked(1431)) pd.finisherOptions = 0;
    // Changes made in the halftone dialog are kept in ht_ until this point, so leaving the sheet
    // without OK drops them.
    rqtn::SaveDeviceHalftoneSetup(c.hPrinter, ht_);
    QTX_LOG("PASS SaveDeviceHalftoneSetup");
    rqtn::SavePrinterProperties(c.hPrinter, pd);
    QTX_LOG("PASS SavePrinterProperties");
    commonOk(false, c.optionsPageHandle);
    QTX_LOG("PASS pfnComPropSheet");
    QTX_LOG_UIDATA("OnOk処理pfnComPropSheet呼出後のUIDATA", c.uiData);
    return true;
  }

 private:
  void halftoneSetup() {
    if (!loadHalftone(htui_)) return;
    using Adjust = int32_t (*)(const char16_t*, DEVHTADJDATA*);
    auto f = htui_.function<Adjust>("HTUI_DeviceColorAdjustmentW");
    if (f == nullptr) return;
    const rqtn::DevHtInfo def = rqtn::defaultDevHtInfo();
    // The dialog edits ht_ through the last pointer. def and data are locals, which is enough
    // because they are needed only during the call.
    DEVHTADJDATA data{ctx_->colorDevice ? 1u : 0u, 300, 300, &def, &ht_};
    f(ctx_->printerNameW, &data);
  }

  void about() {
    const BPDIMAGE* bpd = ctx_->uiData->bpd;
    const char* dlgName = bpd ? bpd->string(ppd::hdr::kDlgName) : nullptr;
    if (dlgName == nullptr || *dlgName == '\0') return;
    // Only a bare file name, loaded from the driver's own folder.
    const std::string name = dlgName;
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") return;
    // lib is local and must stay alive until show returns, since the dialog's code is in that
    // library.
    plat::Library lib = plat::Library::load(plat::path::join(plat::path::folderOf(ctx_->iniOptions), name));
    if (!lib.loaded()) return;
    using Show = uint32_t (*)(const VersionDialogParams*);
    auto show = lib.function<Show>("ShowVersionModalDialog");
    if (show == nullptr) return;
    // The first field is the fixed record size the dialog expects, not sizeof this struct, which
    // differs with native pointers.
    VersionDialogParams p{20, 0, ctx_->uiData->hWndOwner, ctx_->uiData->hPrinter, bpd->string(ppd::hdr::kNickName), 1,
                          1};
    show(&p);
  }

  // Sets fixed values instead of asking for the printer's default as the document pages do: no
  // options, no PIN, the fewest trays and the default halftone setup. Nothing is stored until
  // onApply.
  void restoreDefault() {
    pin_->clear();
    setChecked(1424, false);
    EnableDlgItem(1424, false);
    pin_->setEnabled(false);
    setChecked(1429, false);
    setChecked(1430, false);
    setChecked(1431, false);
    EnableDlgItem(1431, false);
    // The memory list has no entries when the printer takes no card.
    if (memory_->count()) memory_->setCurrentIndex(0);
    trays_->setText(QString::number(ctx_->minBins));
    ht_ = rqtn::defaultDevHtInfo();
    setModified();
  }

  QLineEdit* pin_;
  QLineEdit* trays_;
  QComboBox* memory_;
  rqtn::DevHtInfo ht_;
  // Held as a member so that the library can be reused for later clicks while the page exists.
  plat::Library htui_;
};

}  // namespace

QtxPage* makeOptionsPage(PropPageContext* ctx, int resourceId) { return new COption(ctx, resourceId); }

}  // namespace qtxui
