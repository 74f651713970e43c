// The Handling page: collation, output order, two-sided printing with its
// flip edge and binding margin, finisher tray and stapling.
#include <QComboBox>
#include <QLabel>

#include <utility>

#include "qtxrzmui_internal.h"

namespace qtxui {

namespace {

// The page in dialog units: collation and output order side by side, the
// two-sided box over its flip edge and binding margin groups (each group
// with its picture), then the finisher's tray and stapling.  The printer
// picture stands where the binding margin group is when the printer has
// none.
const plat::ui::DialogTemplate& handlingTemplate() {
  // The template is built on the first call and kept from then on, so later pages share it by
  // reference.
  static const plat::ui::DialogTemplate t = [] {
    plat::ui::DialogTemplate page{{"Handling", 264, 234}, {}};
    auto& items = page.items;
    addChoiceGroup(items, {1324, "Sorter", 7, 7, 1325, {{1326, "Stac&k"}, {1327, "S&ort"}}});
    addChoiceGroup(items, {1328, "Output Order", 135, 7, 1329, {{1330, "&Ascending"}, {1331, "D&escending"}}});
    items.push_back(
        {Ctl::AutoCheckBox, 1332, "Printing in both sides(Duple&x)", {7, 66, 250, 10}, ws::Group | ws::TabStop});
    addChoiceGroup(items, {1333, "Flipping position", 7, 80, 1334, {{1335, "&Long Edge"}, {1336, "&Short Edge"}}});
    addChoiceGroup(items, {1337, "Binding Margin", 135, 80, 1338, {{1339, "&Yes"}, {1340, "&No"}}});
    // The picture 1435 starts at the same corner (135, 80) as the Binding Margin group, so
    // onInitDialog hides it once the PPD turns out to have a binding code.
    items.insert(items.end(), {
                                  {Ctl::Picture, 1435, "", {135, 80, 122, 52}},
                                  {Ctl::LText, 1341, "Output &Tray", {7, 146, 64, 8}, kCaption},
                                  {Ctl::ComboBox, 1342, "", {74, 144, 110, 60}, ws::TabStop},
                                  {Ctl::LText, 1343, "Sta&ple", {7, 164, 64, 8}, kCaption},
                                  {Ctl::ComboBox, 1344, "", {74, 162, 110, 60}, ws::TabStop},
                                  {Ctl::PushButton, 1140, "Restore &Default", {187, 213, 70, 14}, ws::TabStop},
                              });
    return page;
  }();
  return t;
}

// The choices live in the int members rather than in the controls: onInitDialog loads them from
// the context's work copy, a click handler changes one, and showValues repaints buttons and
// pictures from them. Tray and staple are the exception and stay in their combo boxes. Nothing
// reaches uiData->devmode before onApply.
class COutput : public QtxPage {
 public:
  COutput(PropPageContext* ctx, int resourceId) : QtxPage(ctx, resourceId, handlingTemplate()) {
    tray_ = GetDlgItem<QComboBox>(1342);
    staple_ = GetDlgItem<QComboBox>(1344);
    // These are the pictures showValues would choose for the members' initial values. 1435 has one
    // fixed picture and is not touched by showValues.
    for (auto [id, pictureId] : {std::pair{1325, 1089}, {1329, 1091}, {1334, 1061}, {1338, 1060}, {1435, 1036}})
      setIcon(id, pictureId);

    // In each radio group 0 stands for the first button and 1 for the second. binding_ therefore
    // reads backwards: Yes is 0 and No is 1, and onApply turns 0 into a stored margin of 1.
    onClick(1326, [this] { collate_ = 0; showValues(); setModified(); });
    onClick(1327, [this] { collate_ = 1; showValues(); setModified(); });
    onClick(1330, [this] { order_ = 0; showValues(); setModified(); });
    onClick(1331, [this] { order_ = 1; showValues(); setModified(); });
    onClick(1335, [this] { flip_ = 0; showValues(); setModified(); });
    onClick(1336, [this] { flip_ = 1; showValues(); setModified(); });
    onClick(1339, [this] { binding_ = 0; showValues(); setModified(); });
    onClick(1340, [this] { binding_ = 1; showValues(); setModified(); });
    // Clearing the box greys the flip and binding groups but keeps flip_ and binding_, so ticking
    // it again brings back the earlier choice.
    onClick(1332, [this] {
      duplex_ = checked(1332) ? 1 : 0;
      enableTwoSided(duplex_ == 1);
      setModified();
    });
    onClick(1140, [this] { restoreDefault(); });
    // Qt emits activated for a choice by the user, not for setCurrentIndex. Code that moves the
    // tray selection itself has to call trayStapleRule, as fillTrays and restoreDefault do.
    connect(tray_, &QComboBox::activated, this, [this] {
      trayStapleRule();
      showValues();
      setModified();
    });
  }

 protected:
  void onInitDialog() override {
    PropPageContext& c = *ctx_;
    c.binding = false;
    relabel({1324, 1326, 1327, 1328, 1330, 1331, 1332, 1333, 1335, 1336, 1337, 1339, 1340, 1341, 1343, 1140});
    // The order of these two entries carries meaning: index 0 is stored as staple 1 and index 1 as
    // staple 0.
    staple_->addItem(QString::fromStdString(pageIniText(c, c.iniHandling, "2000", 255)));
    staple_->addItem(QString::fromStdString(pageIniText(c, c.iniHandling, "2001", 255)));
    setModified();
    const rqtn::PrinterData stored = storedPrinterData(c);
    // A null image counts as a printer without the optional features, which is why each query
    // below tests it first.
    PpdImage image = openPpd(c);
    const rqtn::RQTN_DevMode& w = c.work;
    finisher_ = image && PpdSupportFinisherUnit(image.get()) != 0;
    if (finisher_) {
      staple_->setCurrentIndex(w.priv.staple == 1 ? 0 : 1);
    } else {
      ShowDlgItem(1344, false);
      ShowDlgItem(1343, false);
    }
    hasCollate_ = image && PpdFindCollateCode(image.get(), 1) != nullptr;
    collate_ = hasCollate_ && w.dm.dmCollate != 0 ? 1 : 0;
    hasReverse_ = image && PpdFindReverseOrderCode(image.get(), 1) != nullptr;
    if (hasReverse_) {
      order_ = (w.priv.flags & rqtn::kPrivDescending) ? 1 : 0;
    } else {
      order_ = 0;
      for (int id : {1328, 1329, 1330, 1331}) ShowDlgItem(id, false);
    }
    // The last tray is offered only when finisherOptions is 2, that is, with both finisher options
    // installed.
    if (finisher_) fillTrays(image.get(), c.uiData->printerData.finisherOptions == 2, w.priv.outputTray);
    else {
      ShowDlgItem(1342, false);
      ShowDlgItem(1341, false);
    }
    const bool twoSided = w.dm.dmDuplex == 2 || w.dm.dmDuplex == 3;
    const bool unitFeature = image && PpdSupportDuplexUnit(image.get()) == 1;
    // The box shows the stored two-sided setting whenever the user can
    // change it; otherwise it stays unchecked and OK keeps what is stored.
    duplexUsable_ = unitFeature && (stored.flags & rqtn::kPdDuplexUnit);
    // This flag decides whether onApply may write the duplex fields. When it is false the page
    // leaves dmDuplex and the binding margin alone, even though duplex_ is 0.
    duplexFromPage_ = (w.dm.dmFields & rqtn::DM_ORIENTATION) && duplexUsable_;
    if (w.dm.dmFields & rqtn::DM_ORIENTATION) {
      duplex_ = duplexFromPage_ && twoSided ? 1 : 0;
      enableTwoSided(duplex_ == 1);
      // dmDuplex 2 is the long edge and 3 the short edge. A stored 3 gives duplex_ 1 and flip_ 1
      // here, and onApply turns that pair back into 3.
      flip_ = w.dm.dmDuplex == 3 ? 1 : 0;
      binding_ = twoSided && w.priv.bindingMargin == 1 ? 0 : 1;
    }
    // Two cases differ here: a printer that can take a duplex unit but has none installed shows a
    // greyed box, while one that cannot take a unit shows no two-sided controls.
    if (unitFeature) {
      EnableDlgItem(1332, (stored.flags & rqtn::kPdDuplexUnit) != 0);
    } else {
      for (int id : {1332, 1333, 1337, 1335, 1336, 1339, 1340, 1334, 1338}) ShowDlgItem(id, false);
    }
    if (image && PpdFindBindingCode(image.get(), 1) != nullptr) c.binding = true;
    else
      for (int id : {1337, 1339, 1340, 1338}) ShowDlgItem(id, false);
    if (c.binding) ShowDlgItem(1435, false);
    c.handlingInitDone = true;
    showValues();
    // This has to come last, because the steps above enable controls again.
    if (c.uiData->updatePermission == 0) disableAll();
  }

  bool onApply() override {
    rqtn::RQTN_DevMode& d = ctx_->uiData->devmode;
    d.dm.dmCollate = collate_ == 1 ? 1 : 0;
    if (order_ == 1) d.priv.flags |= rqtn::kPrivDescending;
    else d.priv.flags &= ~rqtn::kPrivDescending;
    // Settings the page could not show (no duplex unit installed, no
    // finisher) stay as stored.
    if (duplexFromPage_) {
      d.dm.dmDuplex = duplex_ == 0 ? 1 : (flip_ == 0 ? 2 : 3);
      d.priv.bindingMargin = duplex_ == 1 && binding_ == 0 ? 1 : 0;
    }
    if (finisher_) {
      // An empty selection is stored as 0xFFFF. fillTrays treats that, like any other number
      // beyond its list, as the first tray.
      d.priv.outputTray = tray_->currentIndex() < 0 ? 0xFFFF : uint16_t(tray_->currentIndex());
      d.priv.staple = staple_->currentIndex() == 0 ? 1 : 0;
    }
    // The settings must be in uiData->devmode before this call, which finishes the page's part of
    // OK.
    commonOk(true, ctx_->firstPageHandle);
    return true;
  }

 private:
  // Fills the tray list in two passes: a call without a buffer gives the count, then the indexes
  // and the 24-byte name slots are read. With three trays in the PPD, bothOptions shows three,
  // otherwise two. With nothing to show the selection is -1.
  void fillTrays(const BPDIMAGE* image, bool bothOptions, uint16_t at) {
    tray_->clear();
    const uint32_t n = PsEnumFinisher(nullptr, image);
    // The extra slot keeps both buffers non-empty when the count is 0.
    std::vector<uint16_t> ids(n + 1);
    std::vector<char> names(size_t(n + 1) * 24);
    PsEnumFinisher(ids.data(), image);
    PsEnumFinisherNames(names.data(), image);
    const uint32_t shown = bothOptions ? n : (n ? n - 1 : 0);
    for (uint32_t i = 0; i < shown; ++i) tray_->addItem(QString::fromUtf8(names.data() + size_t(i) * 24), ids[i]);
    allTrays_ = shown == n && n > 0;
    tray_->setCurrentIndex(shown == 0 ? -1 : (at < shown ? at : 0));
    trayStapleRule();
  }

  // Stapling is tied to the last tray, but only while the full list is shown. With three trays
  // listed, index 2 enables the staple list and 0 or 1 greys it. With a shortened list the rule
  // does nothing and the staple list keeps its state.
  void trayStapleRule() {
    if (!allTrays_) return;
    const bool last = tray_->currentIndex() == tray_->count() - 1;
    EnableDlgItem(1344, last);
    EnableDlgItem(1343, last);
  }

  // The box 1332 is left out on purpose of use: greyed together with the groups, it could not be
  // ticked again.
  void enableTwoSided(bool on) {
    for (int id : {1333, 1335, 1336, 1337, 1339, 1340}) EnableDlgItem(id, on);
  }

  // Loads the printer's default into the members and controls; the devmode changes only if onApply
  // follows. Features the printer lacks keep their neutral value, such as ascending order without
  // a reverse-order code.
  void restoreDefault() {
    PropPageContext& c = *ctx_;
    const rqtn::RQTN_DevMode d = printerDefault(c);
    PpdImage image = openPpd(c);
    if (finisher_) staple_->setCurrentIndex(d.priv.staple == 1 ? 0 : 1);
    collate_ = hasCollate_ && d.dm.dmCollate != 0 ? 1 : 0;
    order_ = hasReverse_ && (d.priv.flags & rqtn::kPrivDescending) ? 1 : 0;
    if (finisher_) {
      ShowDlgItem(1342, true);
      ShowDlgItem(1341, true);
      const int i = tray_->findData(d.priv.outputTray);
      tray_->setCurrentIndex(i);
      trayStapleRule();
    }
    if ((d.dm.dmFields & rqtn::DM_ORIENTATION) && duplexUsable_) {
      if (d.dm.dmDuplex == 2 || d.dm.dmDuplex == 3) {
        duplex_ = 1;
        for (int id : {1333, 1335, 1336}) EnableDlgItem(id, true);
        flip_ = d.dm.dmDuplex == 3 ? 1 : 0;
        // The binding group opens only if the default carries kPrivBinding; otherwise it is greyed
        // and binding_ keeps its value.
        const bool binding = (d.priv.flags & rqtn::kPrivBinding) != 0;
        for (int id : {1337, 1339, 1340}) EnableDlgItem(id, binding);
        if (binding) binding_ = d.priv.bindingMargin == 1 ? 0 : 1;
      } else {
        duplex_ = 0;
        flip_ = 0;
        binding_ = 1;
        enableTwoSided(false);
      }
      // The Paper/Layout page reads paperDuplex: with 1 it accepts every paper, with another value
      // only papers the PPD allows for two-sided printing.
      c.paperDuplex = d.dm.dmDuplex;
      duplexFromPage_ = true;  // OK then stores the default's choice
    }
    showValues();
    setModified();
  }

  // Repaints from the members alone, so it can be called after any change. A member that is still
  // -1 leaves both buttons of its group unchecked.
  void showValues() {
    setChecked(1326, collate_ == 0);
    setChecked(1327, collate_ == 1);
    setIcon(1325, collate_ == 1 ? 1090 : 1089);
    setChecked(1330, order_ == 0);
    setChecked(1331, order_ == 1);
    setIcon(1329, order_ == 1 ? 1092 : 1091);
    setChecked(1332, duplex_ == 1);
    setChecked(1335, flip_ == 0);
    setChecked(1336, flip_ == 1);
    setIcon(1334, flip_ == 1 ? 1062 : 1061);
    setChecked(1339, binding_ == 0);
    setChecked(1340, binding_ == 1);
    setIcon(1338, binding_ == 0 ? 1059 : 1060);
  }

  QComboBox* tray_;
  QComboBox* staple_;
  int collate_ = -1, order_ = -1, duplex_ = 0, flip_ = 0, binding_ = 1;
  bool finisher_ = false, hasCollate_ = false, hasReverse_ = false, allTrays_ = false, duplexFromPage_ = false;
  // Whether the two-sided box can be used: the device has a duplex unit and
  // it is installed.
  bool duplexUsable_ = false;
};

}  // namespace

// The caller receives a raw pointer to a new page. COutput has no destructor that frees the
// context; the Paper/Layout page does that, so this page must not use ctx_ after that one is gone.
QtxPage* makeHandlingPage(PropPageContext* ctx, int resourceId) { return new COutput(ctx, resourceId); }

}  // namespace qtxui
