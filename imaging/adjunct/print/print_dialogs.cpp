// The print dialog (the system's, with the library's selection label) and
// the library's print setup dialog with its preview of the sheet.
#include <adjunct/print.h>
#include <plat/export.h>
#include <plat/ipc.h>
#include <plat/message.h>
#include <plat/registry.h>
#include <plat/ui/dialog.h>
#include <plat/ui/print_dialog.h>
#include <plat/ui/window_handle.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "../src/config_reader.h"
#include "../src/state.h"
#include "print_dialogs.h"
#include "print_state.h"
#include "spooler.h"

namespace adjunct::print {

namespace {

using plat::registry::Hive;
using plat::registry::Key;
using plat::registry::Result;

// These two registry values mark an open setup dialog: the first is 1 while it runs, the second
// holds its owner's window number. openPrintSetupDialog writes both and deletes both. The names
// are looked up exactly as spelt here, so a changed letter would stop programs built with the old
// spelling from seeing the mark.
constexpr const char* kGuardValue = "Print setup dialog execution";
constexpr const char* kGuardOwner = "Print setup dialog onwer window";
// The name a setup dialog holds open while it runs, in any process.
constexpr const char* kRunningDialog = "Adjunct.PrintSetupDialog";

// Only NotFound counts as no dialog. Any other failure to open the name counts as a running one,
// so doubt leads to a refusal and not to a second dialog.
bool setupDialogRunning() {
  plat::ipc::Mutex held;
  return plat::ipc::Mutex::open(kRunningDialog, held) != plat::ipc::Result::NotFound;
}

// Looks a caption up in the "Print Routine" section of the configuration, handing over def as the
// text to use by default.
std::string printText(const char* key, const char* def) {
  std::string value;
  CommSubReadCfgValue("Print Routine", key, def, value, commSubState().configPath.c_str());
  return value;
}

// The guard check, the mark and its removal must all look in the same hive, so each of them asks
// here.
Hive printHive() { return printKeyIsUser() ? Hive::CurrentUser : Hive::LocalMachine; }

// Keeps a printer chosen in a dialog.
void keepPrinter(const plat::ui::PrintChoice& c) {
  // The device name is kept twice, and both copies must agree: requestOnPrinter reads hDevNames,
  // while the setup dialog's label reads strDevName. Assigning the unique_ptrs frees the earlier
  // names and settings, so no pointer into them may be held across this call.
  PrnJobInfo& p = prPgPrnInfo();
  p.hDevNames = std::make_unique<DevNames>(DevNames{"WINSPOOL", c.printer, ""});
  p.strDevName = c.printer;
  p.hDevMode = std::make_unique<plat::spool::DevSettings>(c.settings);
  // Kept apart from the settings because the preview asks only for this flag to choose the shape
  // of the sheet.
  p.bLandscape = c.settings.orientation == plat::spool::kLandscape;
}

// Prefills a dialog with the printer last kept. Where no names or settings are held, the request's
// own defaults stay.
plat::ui::PrintDialogRequest requestOnPrinter() {
  const PrnJobInfo& p = prPgPrnInfo();
  plat::ui::PrintDialogRequest r;
  if (p.hDevNames) r.printer = p.hDevNames->device;
  if (p.hDevMode) r.settings = *p.hDevMode;
  return r;
}

}  // namespace

// --- The preview -------------------------------------------------------------

std::string previewName(uint8_t nUp, bool landscape, uint8_t horizontal, uint8_t vertical, uint8_t size) {
  static const char* const kH = "LCR";
  static const char* const kV = "TCB";
  std::string name = "IDB_PRN";
  // nUp is the list's index and not a page count: 0 gives "1", 1 gives "2", and anything else
  // gives "4". A landscape sheet with nUp 1, horizontal 2, vertical 0 and size 1 is named
  // IDB_PRN2UPHRTS.
  name += nUp == 1 ? "2" : nUp == 2 ? "4" : "1";
  name += "UP";
  name += landscape ? "H" : "V";
  // The clamp keeps the index inside the three letters, so a value above 2 reads as right or
  // bottom.
  name += kH[std::min<uint8_t>(horizontal, 2)];
  name += kV[std::min<uint8_t>(vertical, 2)];
  name += size == 1 ? "S" : "F";
  return name;
}

// position packs both lists into one number, horizontal * 3 + vertical, so 0 is left and top and 8
// is right and bottom. Every slot of the sheet gets a page, however many pages a job will have.
QImage drawPreview(uint8_t nUp, bool landscape, uint8_t position, uint8_t size) {
  // The sheet at preview scale: 126 x 89 landscape, 89 x 126 portrait; the
  // pages are placed as the printer would place them.
  const int w = landscape ? 126 : 89, h = landscape ? 89 : 126;
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter painter(&img);
  painter.setPen(Qt::black);
  // Qt's one-pixel outline covers one pixel more than the width and height given, so 1 is taken
  // off to keep the right and bottom edges inside the picture.
  painter.drawRect(0, 0, w - 1, h - 1);
  const DeviceGeometry device{w, h, 0, 0, 72, 72};
  const uint32_t pages = pagesPerSheet(nUp);
  for (uint32_t slot = 0; slot < pages; ++slot) {
    const PageArea area = pageAreaOf(device, nUp, slot);
    // A portrait page; two a sheet turn it a quarter, and at full scale it
    // is two thirds of the area.
    uint32_t pw = nUp == 1 ? 297 : 210, ph = nUp == 1 ? 210 : 297;
    uint8_t p = position;
    // With two pages a sheet the page lies on its side, so the chosen position has to be turned
    // with it before the placement is worked out.
    if (nUp == 1) p = quarterTurnPosition(p);
    // At full scale the page takes two thirds of its area's height.
    const int32_t ah = std::max(1, area.bottom - area.top);
    const int32_t deviceRes = nUp == 1 ? area.hRes : area.vRes;
    // Full scale is reached by choosing the resolution the page pretends to have. For ph 297, an
    // area 126 high and a deviceRes of 72, it is 297 * 72 / 84 = 254.6, cut to 254, and 297 pixels
    // at 254 to the inch cover about 84 at 72 to the inch. The other size passes a plain 72.
    const uint32_t res = size == 1 ? uint32_t(std::max(1.0, ph * double(deviceRes) / (ah * 2.0 / 3.0))) : 72;
    const Placement pl = placeImage(area, pw, ph, res, res, p, size, nUp);
    painter.fillRect(area.left + pl.dx, area.top + pl.dy, pl.dw, pl.dh, QColor(0x80, 0x80, 0x80));
    painter.drawRect(area.left + pl.dx, area.top + pl.dy, std::max(0, pl.dw - 1), std::max(0, pl.dh - 1));
  }
  return img;
}

// --- IDD_PRNTSETUP -----------------------------------------------------------

class PrintSetupDialog : public plat::ui::Dialog {
 public:
  // The dialog measures its texts and places every control itself.
  explicit PrintSetupDialog(QWidget* owner) : Dialog(owner) {
    using plat::ui::Ctl;
    setObjectName("IDD_PRNTSETUP");
    setWindowTitle(QString::fromStdString(printText("SetupDialogCaption", "Print Setup")));
    printerLabelText_ = printText("PrinterStcName", "Printer :");
    // Made empty, since updatePrinterLabel puts the caption and the device name together later in
    // the constructor.
    printerLabel_ = make<QLabel>(Ctl::LText, 7061, "");
    printerButton_ = make<QPushButton>(Ctl::PushButton, 7062, printText("PrinterSetupBtnName", "Printer &Setup..."));
    // Each label before its list, so that its mnemonic goes to the list.
    labels_[0] = make<QLabel>(Ctl::LText, 7053, printText("HorizontalPosStcName", "&Horizontal Position"));
    // The order of the entries in all four lists is part of the saved format: store writes the
    // indexes, so reordering entries would change the meaning of settings already saved.
    lists_[0] = makeList(7063, {printText("LeftEndPosName", "Left End"), printText("CenterPosName", "Center"),
                                printText("RightEndPosName", "Right End")});
    labels_[1] = make<QLabel>(Ctl::LText, 7057, printText("VerticalPosStcName", "&Vertical Position"));
    lists_[1] = makeList(7064, {printText("UpperEndPosName", "Upper End"), printText("CenterPosName", "Center"),
                                printText("LowerEndPosName", "Lower End")});
    labels_[2] = make<QLabel>(Ctl::LText, 7040, printText("PrintSizeStcName", "Print Si&ze"));
    lists_[2] = makeList(7065, {printText("PaperFitName", "Fit To Paper"), printText("FullScaleName", "Full Scale")});
    labels_[3] = make<QLabel>(Ctl::LText, 7041, printText("NupPrintStcName", "&N Up Print"));
    lists_[3] = makeList(7066, {printText("1upPrintName", "Not N Up Print"), printText("2upPrintName", "2 Up Print"),
                                printText("4upPrintName", "4 Up Print")});
    annotation_ = make<QCheckBox>(Ctl::AutoCheckBox, 7043, printText("AnnotationPrintCBtnName", "&Annotation Print"));
    tag_ = make<QCheckBox>(Ctl::AutoCheckBox, 7044, printText("TagPrintCBtnName", "Also &Tag"));
    frame_ = make<QCheckBox>(Ctl::AutoCheckBox, 7042, printText("PageFramePrintCBtn", "Page &Frame Print"));
    rotate_ = make<QCheckBox>(Ctl::AutoCheckBox, 7084,
                              printText("RotateFitPaperCBtn", "&Rotates to fitting in the paper size"));
    ok_ = make<QPushButton>(Ctl::DefPushButton, 7036, printText("OKBtnName", "&OK"));
    cancel_ = make<QPushButton>(Ctl::PushButton, 7037, printText("CancelBtnName", "&Cancel"));
    for (QWidget* w : std::initializer_list<QWidget*>{labels_[0], labels_[1], labels_[2], labels_[3], lists_[0],
                                                      lists_[1], lists_[2], lists_[3], annotation_, tag_, frame_,
                                                      rotate_, ok_, cancel_}) {
      w->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    }
    // The label has to have its text and size before layOut runs, because layOut takes the label's
    // width into the width of the dialog.
    updatePrinterLabel();
    layOut();
    // SavedSet must have been read before the dialog is built; openPrintSetupDialog does that just
    // ahead of it.
    const PrnSetInfo& s = prPgPrnInfo().SavedSet;
    const bool inRange = s.bPosition <= 8;
    // Undoes the packing done in store: position 7 gives 7 / 3 = 2, the right end, and 7 % 3 = 1,
    // the center. A saved value above 8 shows left and upper.
    lists_[0]->setCurrentIndex(inRange ? s.bPosition / 3 : 0);
    lists_[1]->setCurrentIndex(inRange ? s.bPosition % 3 : 0);
    lists_[2]->setCurrentIndex(s.bSize == 1 ? 1 : 0);
    // A saved value above 2 shows as 4 Up, the last entry.
    lists_[3]->setCurrentIndex(std::min<int>(s.bNUp, 2));
    annotation_->setChecked(s.bAnnotation == 1);
    tag_->setChecked(s.bTagAnnotation == 1);
    // Set by hand because the toggled signal is connected only below, after the boxes have their
    // first state.
    tag_->setEnabled(annotation_->isChecked());
    frame_->setChecked(s.bPageFrame == 1);
    rotate_->setChecked(s.bAutoRotate == 1);
    connect(annotation_, &QCheckBox::toggled, tag_, &QWidget::setEnabled);
    for (QComboBox* list : lists_)
      connect(list, &QComboBox::currentIndexChanged, this, [this] { update(previewBox_.adjusted(3, 3, -3, -3)); });
    // Only OK reaches store. Cancel ends the dialog with SavedSet as it was, though a printer
    // picked through the printer button has already been kept by then.
    connect(ok_, &QPushButton::clicked, this, &PrintSetupDialog::store);
    connect(cancel_, &QPushButton::clicked, this, [this] { EndDialog(plat::ui::IDCANCEL); });
    connect(printerButton_, &QPushButton::clicked, this, &PrintSetupDialog::choosePrinter);
  }

  // The name of the preview picture shown now.
  std::string previewName() const {
    // Built from the lists as they stand, so it follows choices that have not been stored yet.
    return adjunct::print::previewName(uint8_t(lists_[3]->currentIndex()), prPgPrnInfo().bLandscape != 0,
                                       uint8_t(lists_[0]->currentIndex()), uint8_t(lists_[1]->currentIndex()),
                                       uint8_t(lists_[2]->currentIndex()));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(previewBox_.adjusted(2, 2, -2, -2), Qt::white);
    // The picture is drawn afresh from the lists on every paint, so a change in a list needs no
    // more than an update of the box. The position is packed just as store packs it.
    const QImage picture = drawPreview(uint8_t(lists_[3]->currentIndex()), prPgPrnInfo().bLandscape != 0,
                                       uint8_t(lists_[0]->currentIndex() * 3 + lists_[1]->currentIndex()),
                                       uint8_t(lists_[2]->currentIndex()));
    // The box is 126 + 4u on each side, so either shape of sheet fits and is centered in it.
    painter.drawImage(previewBox_.center().x() - picture.width() / 2, previewBox_.center().y() - picture.height() / 2,
                      picture);
    // A sunken edge.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(previewBox_.topLeft(), previewBox_.topRight());
    painter.drawLine(previewBox_.topLeft(), previewBox_.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(previewBox_.bottomLeft(), previewBox_.bottomRight());
    painter.drawLine(previewBox_.topRight(), previewBox_.bottomRight());
  }

 private:
  template <class W>
  W* make(plat::ui::Ctl kind, int id, const std::string& text) {
    // NoWrap goes to labels alone; the other kinds get no style bits.
    return addItem<W>({kind, id, text.c_str(), {}, kind == plat::ui::Ctl::LText ? plat::ui::ss::NoWrap : 0});
  }
  QComboBox* makeList(int id, std::initializer_list<std::string> entries) {
    // AddString finds the list by its id, so the item has to be added before its entries.
    auto* list = addItem<QComboBox>({plat::ui::Ctl::ComboBox, id, ""});
    for (const auto& e : entries) AddString(id, e);
    // Guarantees a selection from the start. An index of -1 would become 255 in the uint8_t casts
    // of the preview and of store.
    list->setCurrentIndex(0);
    return list;
  }

  void updatePrinterLabel() {
    // Rebuilt from the kept caption each time, so one device name never gets appended to another.
    printerLabel_->setText(QString::fromStdString(printerLabelText_ + printerShown()));
    printerLabel_->adjustSize();
  }

  // The device name after the label; without a printer, or with one the
  // spooler no longer has, the label says so in words.
  static std::string printerShown() {
    const std::string& device = prPgPrnInfo().strDevName;
    if (device.empty()) return printText("NoPrinterName", "(no printer is set up)");
    plat::spool::DevSettings settings;
    // The query serves only to learn whether the spooler still knows the device; the settings it
    // fills are thrown away.
    if (spooler::documentProperties(device, settings) != plat::spool::error::Ok)
      return device + " " + printText("PrinterGoneName", "(no longer set up)");
    return device;
  }

  // Lays the dialog out in units of the default font.
  void layOut() {
    // Positions and sizes derive from u, a letter's width, and v, a line's height. A new control
    // therefore needs its place here and, if it is wide or low down, its share in dialogW or
    // dialogH.
    const QFontMetrics fm(QApplication::font());
    int avg = fm.averageCharWidth();
    int running = fm.horizontalAdvance('A');
    // Each step halves what came before, so this is no plain mean: Z carries half the weight and Y
    // a quarter. The smaller of it and the font's own average becomes u, at least 1.
    for (char c = 'A'; c <= 'Z'; ++c) running = (running + fm.horizontalAdvance(QChar(c))) / 2;
    const int u = std::max(1, std::min(avg, running));
    const int v = fm.ascent() + 2 * fm.descent();
    // The ampersand only marks the mnemonic and is not drawn as a letter, so it must not count in
    // the width.
    auto width = [&](const QString& t) { return fm.horizontalAdvance(QString(t).remove('&')); };
    // 126 is the longer side of the preview sheet; a square box lets the orientation change
    // without a new layout.
    const int box = 126 + 4 * u;
    previewBox_ = QRect(4 * u, 2 * v, box, box);
    int labelW = 0, listW = 0;
    for (QLabel* l : labels_) labelW = std::max(labelW, width(l->text()));
    for (QComboBox* list : lists_)
      for (int i = 0; i < list->count(); ++i) listW = std::max(listW, width(list->itemText(i)));
    // Room beyond the widest entry, as the closed field also shows its frame and arrow.
    listW += 3 * u + 20;
    const int labelX = box + 6 * u, listX = labelX + labelW + u;
    // The gaps between rows are v + 2, v + 6 and v + 6. With v at 16 the rows start at 32, 50, 72
    // and 94, and the last ends at 110, just above the first check box at 7 * 16 = 112.
    const int rows[4] = {2 * v, 3 * v + 2, 4 * v + 8, 5 * v + 14};
    for (int i = 0; i < 4; ++i) {
      placeItem(labels_[i], QRect(labelX, rows[i], labelW, v));
      // A list's closed field is a line high, as its row.
      placeItem(lists_[i], QRect(listX, rows[i], listW, v));
    }
    placeItem(printerLabel_, QRect(QPoint(2 * u, v / 2), printerLabel_->size()));
    const int printerButtonW = width(printerButton_->text()) + 3 * u;
    placeItem(printerButton_, QRect(listX + listW - printerButtonW, v / 2 - 2, printerButtonW, v + 4));
    const int checkW =
        std::max({width(annotation_->text()), width(tag_->text()), width(frame_->text())}) + 2 * u + 20;
    const int checkX = box + 8 * u;
    placeItem(annotation_, QRect(checkX, 7 * v, checkW, v));
    placeItem(tag_, QRect(checkX + checkW, 7 * v, checkW, v));
    placeItem(frame_, QRect(checkX, 8 * v, checkW, v));
    placeItem(rotate_, QRect(checkX, 9 * v, width(rotate_->text()) + 2 * u + 20, v));
    const int buttonW = std::max(width(ok_->text()), width(cancel_->text())) + 3 * u;
    // The widest of four bands decides: the preview with the lists, the printer line, the buttons,
    // and the check boxes beside the preview.
    const int dialogW = std::max({box + labelW + listW + 8 * u, printerLabel_->width() + printerButtonW + 4 * u,
                                  10 * u + 3 * buttonW,
                                  box + 10 * u + std::max(2 * checkW, width(rotate_->text()) + 2 * u)});
    // With u 6 and v 16 the box is 150 high, so the height is max(184, 214) + 32 = 246. The
    // buttons then run from 216 to 238, below the box, which ends at 182.
    const int dialogH = std::max(int(11.5 * v), box + 4 * v) + 2 * v;
    // The buttons are centered as three equal slots with the middle one left empty. In a dialog
    // 400 wide with buttons of 80, OK starts at 80 and Cancel at 240, which leaves 80 on the
    // right.
    const int buttonsX = (dialogW - 3 * buttonW) / 2;
    placeItem(ok_, QRect(buttonsX, dialogH - v / 2 - (v + 6), buttonW, v + 6));
    placeItem(cancel_, QRect(buttonsX + 2 * buttonW, dialogH - v / 2 - (v + 6), buttonW, v + 6));
    setFixedSize(dialogW, dialogH);
  }

  // Copies the controls into SavedSet, writes the setup out and closes the dialog. The fields must
  // all be set before the write.
  void store() {
    PrnSetInfo& s = prPgPrnInfo().SavedSet;
    s.bPosition = uint8_t(lists_[0]->currentIndex() * 3 + lists_[1]->currentIndex());
    s.bSize = lists_[2]->currentIndex() == 1 ? 1 : 0;
    s.bNUp = uint8_t(lists_[3]->currentIndex());
    s.bAnnotation = annotation_->isChecked() ? 1 : 0;
    // A disabled box keeps its check mark, so the tag setting counts only while annotations are
    // printed as well.
    s.bTagAnnotation = tag_->isChecked() && annotation_->isChecked() ? 1 : 0;
    s.bPageFrame = frame_->isChecked() ? 1 : 0;
    s.bAutoRotate = rotate_->isChecked() ? 1 : 0;
    // This has no control of its own: it is on with one page a sheet and off with 2 Up or 4 Up.
    s.bAutoPaperChange = s.bNUp == 0 ? 1 : 0;
    PrintRtnWritePrintSetup();
    accept();
  }

  void choosePrinter() {
    plat::ui::PrintDialogRequest r = requestOnPrinter();
    r.setupOnly = true;
    // An empty result means the printer dialog was cancelled, and then nothing changes.
    if (auto c = plat::ui::printDialog(this, r)) {
      keepPrinter(*c);
      updatePrinterLabel();
      // The new printer may have the other orientation, so the preview has to be painted again.
      update();
    }
  }

  std::string printerLabelText_;
  QLabel* printerLabel_;
  QPushButton* printerButton_;
  QLabel* labels_[4];
  // Index 0 is the horizontal position, 1 the vertical, 2 the size and 3 the pages a sheet;
  // labels_ runs in the same order.
  QComboBox* lists_[4];
  QCheckBox* annotation_;
  QCheckBox* tag_;
  QCheckBox* frame_;
  QCheckBox* rotate_;
  QPushButton* ok_;
  QPushButton* cancel_;
  // Set by layOut and in dialog coordinates. Painting and the partial updates both work from it,
  // inset so that the edge stays outside.
  QRect previewBox_;
};

std::string currentPreviewName(QWidget* dialog) {
  // A null widget gives null here too, and so the empty name.
  auto* d = dynamic_cast<PrintSetupDialog*>(dialog);
  return d ? d->previewName() : std::string();
}

// Kind 1 offers a page range, kinds 3 and 4 offer the selection, and other kinds ask for neither.
// Returns 1 once the choice is in the job information and 0 on cancel, in which case from and to
// are untouched.
int32_t openPrintDialog(plat::message::HWND owner, uint8_t kind, uint32_t maxPage, uint32_t* from, uint32_t* to) {
  PrnJobInfo& p = prPgPrnInfo();
  p.strSelPageName = printText("PrintDialogSelPageRBtnName", "&Selected page");
  // The printer has to be settled before requestOnPrinter copies it into the request, and the
  // setup read before SavedSet becomes the job's set below.
  PrintRtnGetDefaultPrinter();
  PrintRtnReadPrintSetup();
  plat::ui::PrintDialogRequest r = requestOnPrinter();
  r.copies = 1;
  r.collate = true;
  // A maxPage of 0 still gives the dialog a range of one page.
  r.maxPage = std::max<uint32_t>(1, maxPage);
  if (kind == 1) {
    r.allowPages = true;
    r.range = plat::ui::PrintRange::Pages;
    const uint32_t a = from ? *from : 0, b = to ? *to : 0;
    // The caller's range is used only if both ends lie in 1 to maxPage, and it may come reversed:
    // with maxPage 10, 7 and 3 become 3 to 7, while 0 and 5 fall back to 1 to 10.
    if (a && b && a <= maxPage && b <= maxPage) {
      r.fromPage = std::min(a, b);
      r.toPage = std::max(a, b);
    } else {
      r.fromPage = 1;
      r.toPage = r.maxPage;
    }
  } else if (kind == 3 || kind == 4) {
    r.allowSelection = true;
    r.range = plat::ui::PrintRange::Selection;
    // Only kind 3 replaces the label; kind 4 keeps the one the request starts with.
    if (kind == 3) r.selectionLabel = p.strSelPageName;
  }
  auto c = plat::ui::printDialog(plat::ui::widgetOf(owner), r);
  if (!c) return 0;
  keepPrinter(*c);
  // The field has 16 bits, so the count is held to 1 to 65535. Without the clamp 70000 copies
  // would turn into 4464.
  p.wCopies = uint16_t(std::clamp(c->copies, 1, 0xFFFF));
  p.bCollate = c->collate ? 1 : 0;
  if (kind == 1) {
    if (from) *from = c->fromPage;
    if (to) *to = c->toPage;
  } else if ((kind == 3 || kind == 4) && c->range == plat::ui::PrintRange::Selection) {
    // All bits set in both numbers tells the caller that the selection is to be printed. If the
    // user switched to another range, from and to keep what the caller put there.
    if (from) *from = 0xFFFFFFFFu;
    if (to) *to = 0xFFFFFFFFu;
  }
  p.bDesignated = 0;
  // The job works on its own copy, so a later change to SavedSet leaves this job's layout alone.
  p.JobSet = p.SavedSet;
  p.dwPluginIndex = 0;
  p.strPrnName.clear();
  p.strDrvName.clear();
  return 1;
}

// Allows one setup dialog at a time across processes, through the registry mark together with the
// named mutex. Returns 0 if it could not open, and 1 once it has been shown, whether it ended with
// OK or Cancel.
int32_t openPrintSetupDialog(plat::message::HWND owner) {
  PrnJobInfo& p = prPgPrnInfo();
  // The dialog changes the same printer and settings that a print thread works with, so it opens
  // only while that thread is idle.
  if (p.bThreadStatus.load(std::memory_order_acquire) != kThreadIdle) return 0;
  {
    Key key;
    uint32_t open = 0;
    if (Key::open(printHive(), printKeyPath(), key) == Result::Ok && key.queryDword(kGuardValue, open) == Result::Ok &&
        open != 0) {
      uint32_t window = 0;
      key.queryDword(kGuardOwner, window);
      // A mark left by a window that is gone is taken over.  So is one
      // whose window number came back in a later run (numbers start
      // again once every program has ended): no open dialog holds the
      // name then.
      if (window == 0 || (plat::message::isWindow(window) && setupDialogRunning())) return 0;
    }
  }
  Key key;
  if (Key::create(printHive(), printKeyPath(), key) != Result::Ok) return 0;
  if (key.setDword(kGuardValue, 1) != Result::Ok) return 0;
  // Held while the dialog is open; it goes with the process.
  plat::ipc::Mutex running;
  if (key.setDword(kGuardOwner, owner) != Result::Ok ||
      plat::ipc::Mutex::create(kRunningDialog, false, running) != plat::ipc::Result::Ok) {
    // Failing halfway takes both values back, or the leftover mark would turn later calls away.
    key.deleteValue(kGuardValue);
    key.deleteValue(kGuardOwner);
    return 0;
  }
  PrintRtnGetDefaultPrinter();
  PrintRtnReadPrintSetup();
  {
    // The inner block destroys the dialog before the marks go. The mutex outlasts both, as it is
    // released only when the function returns.
    PrintSetupDialog dialog(plat::ui::widgetOf(owner));
    dialog.DoModal();
  }
  Key after;
  if (Key::create(printHive(), printKeyPath(), after) == Result::Ok) {
    after.deleteValue(kGuardValue);
    after.deleteValue(kGuardOwner);
  }
  return 1;
}

}  // namespace adjunct::print

NV_ENTRY int32_t PrintRtnOpenPrintDialog(uint32_t owner, uint8_t kind, uint32_t maxPage, uint32_t* from, uint32_t* to) {
  return plat::guardedEntry<int32_t>(0,
                                     [&] { return adjunct::print::openPrintDialog(owner, kind, maxPage, from, to); });
}

NV_ENTRY int32_t PrintRtnOpenPrintSetupDialog(uint32_t owner) {
  return plat::guardedEntry<int32_t>(0, [&] { return adjunct::print::openPrintSetupDialog(owner); });
}
