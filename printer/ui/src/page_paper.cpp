// The Paper/Layout page: paper (picture list), source, copies, zoom,
// orientation and pages per sheet.
#include <plat/profile.h>
#include <plat/ui/message_box.h>

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <cstring>

#include "qtxrzmui_internal.h"

namespace qtxui {

namespace {

// The row is the pages-per-sheet choice and the column is 1 for landscape. 2 in 1 in landscape,
// nUp 1 and orientation 1, gives 1063. The clamp also makes the initial nUp_ of -1 usable, as row
// 0.
int nUpPicture(int nUp, int orientation) {
  static const int pictures[3][2] = {{1065, 1088}, {1076, 1063}, {1087, 1064}};
  return pictures[std::clamp(nUp, 0, 2)][orientation == 1 ? 1 : 0];
}

// One row of the paper list. An entry's position in papers_ equals its row in list_, and both
// selectedPaper and paperChanged depend on that.
struct PaperEntry {
  std::string name;
  uint16_t id;
  int32_t width, height;  // tenths of a millimetre
};

// The page in dialog units: the paper list over the width, source, copies
// and zoom with their labels beside them, then the orientation and pages
// per sheet groups, each with its picture.
const plat::ui::DialogTemplate& paperTemplate() {
  static const plat::ui::DialogTemplate t = [] {
    plat::ui::DialogTemplate page{
        {"Paper/Layout", 264, 234},
        {
            {Ctl::LText, 1124, "Paper &Size", {7, 7, 64, 8}, kCaption},
            {Ctl::LText, 1125, "<210.0mm x 297.0mm>", {74, 7, 183, 8}, kCaption},
            {Ctl::ListBox, 1126, "", {7, 18, 250, 58}, ws::TabStop},
            {Ctl::LText, 1127, "Paper So&urce", {7, 86, 64, 8}, kCaption},
            {Ctl::ComboBox, 1128, "", {74, 84, 110, 60}, ws::TabStop},
            {Ctl::LText, 1129, "&Copies", {7, 104, 64, 8}, kCaption},
            {Ctl::EditText, 1130, "", {74, 102, 36, 12}, ws::TabStop | plat::ui::es::Number},
            {Ctl::UpDown, 1143, "", {110, 102, 10, 12}, plat::ui::uds::AutoBuddy | plat::ui::uds::SetBuddyInt},
            {Ctl::LText, 1131, "&Zoom", {7, 122, 64, 8}, kCaption},
            {Ctl::EditText, 1132, "", {74, 120, 36, 12}, ws::TabStop | plat::ui::es::Number},
            {Ctl::UpDown, 1144, "", {110, 120, 10, 12}, plat::ui::uds::AutoBuddy | plat::ui::uds::SetBuddyInt},
            {Ctl::Picture, 1500, "", {196, 86, 61, 46}},
        }};
    addChoiceGroup(page.items, {1133, "Orientation", 7, 138, 1141, {{1134, "&Portrait"}, {1135, "&Landscape"}}, 3});
    addChoiceGroup(page.items,
                   {1136, "N in 1", 135, 138, 1142, {{1137, "&1 in 1"}, {1138, "&2 in 1"}, {1139, "&4 in 1"}}, 3});
    page.items.push_back({Ctl::PushButton, 1140, "Restore &Default", {187, 213, 70, 14}, ws::TabStop});
    return page;
  }();
  return t;
}

// Orientation and pages per sheet live in members and are painted by showValues; copies, zoom and
// source stay in their controls, and the chosen paper is a row number in the shared context.
// onInitDialog loads from the context's work copy, and onApply checks the values and writes them
// to uiData->devmode. Zoom and several pages per sheet exclude each other, so choosing 2 in 1 or 4
// in 1 fixes the zoom at 100.
class CMainset : public QtxPage {
 public:
  CMainset(PropPageContext* ctx, int resourceId) : QtxPage(ctx, resourceId, paperTemplate()) {
    list_ = GetDlgItem<QListWidget>(1126);
    list_->setViewMode(QListView::IconMode);
    list_->setMovement(QListView::Static);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(QSize(32, 32));
    source_ = GetDlgItem<QComboBox>(1128);
    copies_ = GetDlgItem<QLineEdit>(1130);
    zoom_ = GetDlgItem<QLineEdit>(1132);
    attachArrows(1143, 1130);
    attachArrows(1144, 1132);
    setIcon(1141, 1044);
    setIcon(1142, 1065);
    setIcon(1500, 1037);

    // Unlike activated and textEdited below, currentRowChanged also fires when code moves the
    // selection, so every setCurrentRow with a new row runs paperChanged.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { paperChanged(row); });
    connect(source_, &QComboBox::activated, this, [this] { setModified(); });
    connect(copies_, &QLineEdit::textEdited, this, [this] { setModified(); });
    connect(zoom_, &QLineEdit::textEdited, this, [this] { setModified(); });
    onClick(1134, [this] { setOrientation(0); });
    onClick(1135, [this] { setOrientation(1); });
    onClick(1137, [this] { setNUp(0); });
    onClick(1138, [this] { setNUp(1); });
    onClick(1139, [this] { setNUp(2); });
    onClick(1140, [this] { restoreDefault(); });
    source_->installEventFilter(this);
  }
  ~CMainset() override {
    // The Paper/Layout page frees the sheet's block and closes the log.
    QTX_LOG("START ~CMainset");
    QTX_LOG("hArea = GlobalHandle");
    QTX_LOG("bRet = GlobalUnlock");
    QTX_LOG("bRet = (BOOL)GlobalFree(hArea)");
    QTX_LOG("END ~CMainset");
    logClose();
    // The other pages of the sheet use this same block, so none of them may touch it from here on.
    delete ctx_;
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // Opening the source list enumerates the sources again.
    if (o == source_ && e->type() == QEvent::MouseButtonPress) fillSources(ctx_->work.dm.dmDefaultSource);
    // Passing the event on lets the mouse press still open the list.
    return QtxPage::eventFilter(o, e);
  }

  void onInitDialog() override {
    PropPageContext& c = *ctx_;
    c.paperWarningArmed = true;
    QTX_LOG_UIDATA("PropPageInit処理開始時UIDATA", c.uiData);
    const rqtn::RQTN_DevMode def = printerDefault(c);
    relabel({1124, 1127, 1129, 1131, 1133, 1134, 1135, 1136, 1137, 1138, 1139, 1140});
    const rqtn::RQTN_DevMode& w = c.work;
    fillSources(w.dm.dmDefaultSource);
    orientation_ = w.dm.dmOrientation == 2 ? 1 : 0;
    // Without the copies field the range shrinks to 1 to 1, which pins the count at one.
    if (w.dm.dmFields & rqtn::DM_COPIES) {
      copies_->setText(QString::number(w.dm.dmCopies));
      setArrowRange(1143, 1, 99);
    } else {
      copies_->setText("1");
      setArrowRange(1143, 1, 1);
    }
    if (w.priv.flags & rqtn::kPrivZoomValid) {
      zoom_->setText(QString::number(w.priv.zoom));
      c.zoomChanged = w.priv.zoom != 100;
      setArrowRange(1144, 50, 200);
    } else {
      zoom_->setText("100");
      setArrowRange(1144, 100, 100);
      zoom_->setEnabled(false);
    }
    nUp_ = 0;
    // Stored pages per sheet count only at zoom 100. At zoom 150 a stored 2 in 1 is shown as 1 in
    // 1.
    if ((w.priv.flags & rqtn::kPrivNUp) && zoom_->text() == "100" && (w.priv.nUp == 1 || w.priv.nUp == 2)) {
      nUp_ = w.priv.nUp;
      zoom_->setEnabled(false);
    }
    fillPapers();
    // The default paper is looked up first and the document's own paper second, so the document
    // wins if both are listed. If neither is found, the first row is taken.
    int start = -1;
    for (size_t i = 0; i < papers_.size(); ++i)
      if (papers_[i].id == uint16_t(def.dm.dmPaperSize)) start = int(i);
    for (size_t i = 0; i < papers_.size(); ++i)
      if (papers_[i].id == uint16_t(w.dm.dmPaperSize)) start = int(i);
    if (start < 0) start = 0;
    // This must be set before setCurrentRow, because paperChanged returns to this row when it
    // refuses a paper.
    c.selectedPaper = start;
    if (!papers_.empty()) {
      PpdImage image = openPpd(c);
      // A starting paper that does not allow two-sided printing turns it off in the context.
      // paperChanged would otherwise refuse that paper and show its warning while the page is
      // still opening.
      if (image && !PpdDuplexAvailable(image.get(), papers_[size_t(start)].name.c_str())) {
        c.paperDuplex = 1;
        c.work.dm.dmDuplex = 1;
      }
      list_->setCurrentRow(start);
      list_->setFocus();
    }
    copies_->setMaxLength(2);
    zoom_->setMaxLength(3);
    // Set only after the first selection, so that paperChanged does not mark the page as modified
    // while it loads.
    c.paperInitDone = true;
    showValues();
    setModified(false);
    if (c.uiData->updatePermission == 0) disableAll();
  }

  bool onApply() override {
    PropPageContext& c = *ctx_;
    rqtn::RQTN_DevMode& d = c.uiData->devmode;
    QTX_LOG("START OnOK");
    d.dm.dmOrientation = orientation_ == 1 ? 2 : 1;
    // An empty source list has index -1 and leaves the stored source as it is.
    if (source_->currentIndex() >= 0) d.dm.dmDefaultSource = int16_t(source_->currentData().toInt());
    if (c.selectedPaper >= 0 && size_t(c.selectedPaper) < papers_.size())
      d.dm.dmPaperSize = int16_t(papers_[size_t(c.selectedPaper)].id);
    if (zoom_->text() == "100") {
      d.priv.nUp = uint16_t(nUp_);
      if (nUp_ == 0) d.priv.flags &= ~rqtn::kPrivNUp;
      else d.priv.flags |= rqtn::kPrivNUp;
    }
    if (d.priv.flags & rqtn::kPrivZoomValid) {
      int z = zoom_->text().toInt();
      // Values out of range become 100 rather than the nearest limit, so 250 gives 100 and not
      // 200. An empty field reads as 0 and ends up there too. The corrected value is also shown in
      // the field.
      if (z < 50 || z > 200) {
        z = 100;
        zoom_->setText("100");
      }
      d.priv.zoom = uint16_t(z);
    }
    if (d.dm.dmFields & rqtn::DM_COPIES) {
      int n = copies_->text().toInt();
      // The same approach for copies: 0 or an empty field becomes 1.
      if (n <= 0 || n >= 100) {
        n = 1;
        copies_->setText("1");
      }
      d.dm.dmCopies = int16_t(n);
    }
    showValues();
    commonOk(true, c.firstPageHandle);
    QTX_LOG("PASS pfnComPropSheet");
    QTX_LOG_UIDATA("OnOK処理pfnComPropSheetCALL後UIDATA", c.uiData);
    QTX_LOG("END OnOK");
    return true;
  }

 private:
  // Rebuilds the source list and selects the wanted source, or the first entry if it is not
  // listed. Without a PPD image the list stays empty.
  void fillSources(int16_t wanted) {
    PpdImage image = openPpd(*ctx_);
    QSignalBlocker block(source_);
    source_->clear();
    if (!image) return;
    // The first call only counts; the next two fill the codes and the 24-byte name slots, in
    // matching order.
    const uint32_t n = PsEnumBins(nullptr, image.get(), ctx_->hPrinter);
    std::vector<uint16_t> codes(n + 1);
    std::vector<char> names(size_t(n + 1) * 24);
    PsEnumBins(codes.data(), image.get(), ctx_->hPrinter);
    PsEnumBinNames(names.data(), image.get(), ctx_->hPrinter);
    // A request for the form's source is looked up under the user-defined bin code instead. Both
    // sides are compared as unsigned 16-bit values, since dmDefaultSource is signed and the list's
    // codes are not.
    const uint16_t want = wanted == rqtn::DMBIN_FORMSOURCE ? rqtn::DMBIN_USER : uint16_t(wanted);
    int select = 0;
    for (uint32_t i = 0; i < n; ++i) {
      source_->addItem(QString::fromUtf8(names.data() + size_t(i) * 24), codes[i]);
      if (codes[i] == want) select = int(i);
    }
    source_->setCurrentIndex(n ? select : -1);
  }

  // Fills papers_ and the picture list together, row for row, from the PPD and the printer's
  // forms. Without an image or forms both stay empty, and the callers check for that before
  // selecting a row.
  void fillPapers() {
    PpdImage image = openPpd(*ctx_);
    papers_.clear();
    list_->clear();
    if (!image) return;
    uint32_t formCount = 0;
    NvFormInfo1* forms = GetDatabaseForms(ctx_->hPrinter, &formCount);
    if (forms == nullptr) return;
    const uint32_t n = PsEnumPaperSizes(image.get(), forms, formCount, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> names(size_t(n + 1) * 64);
    std::vector<uint16_t> ids(n + 1), codes(n + 1);
    std::vector<int32_t> sizes(size_t(n + 1) * 2);
    PsEnumPaperSizes(image.get(), forms, formCount, names.data(), ids.data(), sizes.data(), codes.data());
    // The forms come from malloc and are released here, once the names, ids and sizes are in the
    // vectors.
    std::free(forms);
    // Blocked signals keep paperChanged from running while papers_ is only partly filled.
    QSignalBlocker block(list_);
    for (uint32_t i = 0; i < n; ++i) {
      PaperEntry e{names.data() + size_t(i) * 64, ids[i], sizes[2 * i], sizes[2 * i + 1]};
      // The INI file gives each paper's picture by name; a paper without an entry gets 134.
      const int pic = plat::profile::getInt("IconName", e.name.c_str(), 134, ctx_->iniPaper);
      auto* item = new QListWidgetItem(picture(pic), QString::fromUtf8(e.name.c_str()));
      item->setData(Qt::UserRole, pic);
      list_->addItem(item);
      papers_.push_back(std::move(e));
    }
  }

  // Accepts or refuses a newly selected row. While paperDuplex is 1 any paper will do; otherwise
  // the PPD must allow two-sided printing on it. Accepting updates selectedPaper, the size text
  // and the shared paper name, and refusing moves the selection back.
  void paperChanged(int row) {
    if (reentered_ || row < 0 || size_t(row) >= papers_.size()) return;
    PropPageContext& c = *ctx_;
    const PaperEntry& p = papers_[size_t(row)];
    PpdImage image = openPpd(c);
    const bool accepted = c.paperDuplex == 1 || (image && PpdDuplexAvailable(image.get(), p.name.c_str()));
    if (accepted) {
      c.selectedPaper = row;
      char buf[64];
      // Sizes are in tenths of a millimetre, and the factor is 1/254: a width of 2159 shows as 8.5
      // inch. A width of 2100 without the flag shows as 210.0 mm.
      if (plat::profile::getInt("inchFlag", p.name.c_str(), 0, c.iniPaper) == 1)
        std::snprintf(buf, sizeof buf, "<%.1f inch x %.1f inch>", p.width * 0.003937008, p.height * 0.003937008);
      else
        std::snprintf(buf, sizeof buf, "<%d.0 mm x %d.0 mm>", p.width / 10, p.height / 10);
      setText(1125, buf);
      CopyString(c.selectedPaperName, p.name.c_str(), sizeof c.selectedPaperName);
    } else {
      const std::string text = pageIniText(c, c.iniPaper, "TEXT", 1024);
      const std::string title = pageIniText(c, c.iniPaper, "TITLE", 32);
      // The flag makes the warning appear on every other refusal: the first shows it and clears
      // the flag, the second only sets the flag again.
      if (c.paperWarningArmed) {
        c.paperWarningArmed = false;
        plat::ui::messageBox(this, text, title, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
      } else {
        c.paperWarningArmed = true;
      }
      // Moving the selection back fires currentRowChanged again, and the guard makes that nested
      // call return at once.
      reentered_ = true;
      list_->setCurrentRow(c.selectedPaper);
      reentered_ = false;
    }
    if (c.paperInitDone) setModified();
  }

  // The pages-per-sheet picture depends on the orientation as well, so showValues repaints both
  // groups.
  void setOrientation(int o) {
    orientation_ = o;
    showValues();
    setModified();
  }

  // Only 1 in 1 leaves the zoom open for editing; the other two force it to 100 and lock the
  // field.
  void setNUp(int n) {
    if (n == 0) {
      zoom_->setEnabled(true);
    } else {
      zoom_->setText("100");
      zoom_->setEnabled(false);
      ctx_->zoomChanged = false;
    }
    nUp_ = n;
    showValues();
    setModified();
  }

  // Loads the printer's default into the page as onInitDialog does with the work copy; the devmode
  // stays unchanged until onApply.
  void restoreDefault() {
    PropPageContext& c = *ctx_;
    const rqtn::RQTN_DevMode d = printerDefault(c);
    fillSources(d.dm.dmDefaultSource);
    orientation_ = d.dm.dmOrientation == 2 ? 1 : 0;
    if (d.dm.dmFields & rqtn::DM_COPIES) {
      copies_->setText(QString::number(d.dm.dmCopies));
      setArrowRange(1143, 1, 99);
    } else {
      copies_->setText("1");
      setArrowRange(1143, 1, 1);
    }
    if (d.priv.flags & rqtn::kPrivZoomValid) {
      zoom_->setText(QString::number(d.priv.zoom));
      zoom_->setEnabled(true);
      setArrowRange(1144, 50, 200);
    } else {
      zoom_->setText("100");
      zoom_->setEnabled(false);
      setArrowRange(1144, 100, 100);
    }
    nUp_ = 0;
    // This reads the field just filled above, so the zoom has to be restored before the pages per
    // sheet.
    if (zoom_->text() == "100") {
      nUp_ = d.priv.nUp == 1 || d.priv.nUp == 2 ? d.priv.nUp : 0;
      if (nUp_) zoom_->setEnabled(false);
    }
    // A default paper that is not in the list falls back to the first row.
    int def = 0;
    for (size_t i = 0; i < papers_.size(); ++i)
      if (papers_[i].id == uint16_t(d.dm.dmPaperSize)) def = int(i);
    if (!papers_.empty()) {
      list_->setCurrentRow(def);
      c.selectedPaper = def;
    }
    showValues();
    setModified();
  }

  void showValues() {
    setChecked(1134, orientation_ == 0);
    setChecked(1135, orientation_ == 1);
    setIcon(1141, orientation_ == 1 ? 1054 : 1044);
    setChecked(1137, nUp_ == 0);
    setChecked(1138, nUp_ == 1);
    setChecked(1139, nUp_ == 2);
    setIcon(1142, nUpPicture(nUp_, orientation_));
  }

  QListWidget* list_;
  QComboBox* source_;
  QLineEdit* copies_;
  QLineEdit* zoom_;
  std::vector<PaperEntry> papers_;
  int orientation_ = -1;
  int nUp_ = -1;
  // True only while paperChanged is moving the selection back.
  bool reentered_ = false;
};

}  // namespace

QtxPage* makePaperPage(PropPageContext* ctx, int resourceId) { return new CMainset(ctx, resourceId); }

}  // namespace qtxui
