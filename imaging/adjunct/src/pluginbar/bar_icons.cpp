// The library's icons, drawn once per size, and the sending places' icons.
#include <adjunct/pluginbar/bar_icons.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>

namespace adjunct::pluginbar {

namespace {

namespace icons = plat::ui::icons;

// The standard 16-colour palette's entries the icons use.
const QColor kBlack(0, 0, 0), kGrey(128, 128, 128), kSilver(192, 192, 192), kWhite(255, 255, 255), kRed(255, 0, 0),
    kMaroon(128, 0, 0), kNavy(0, 0, 128), kYellow(255, 255, 0), kGreen(0, 128, 0), kTeal(0, 128, 128);

void drawPrinter(QPainter& p, QColor paper, QColor light) {
  p.setPen(kBlack);
  p.setBrush(paper);
  p.drawRect(QRectF(9, 3, 14, 10));
  p.setBrush(kSilver);
  p.drawRect(QRectF(4, 12, 24, 12));
  p.setBrush(kGrey);
  p.drawRect(QRectF(7, 22, 18, 5));
  p.setBrush(light);
  p.drawEllipse(QRectF(23, 15, 3, 3));
}

void drawBox(QPainter& p, bool full) {
  p.setPen(kBlack);
  p.setBrush(kGrey);
  p.drawPolygon(QPolygonF({{6, 9}, {26, 9}, {23, 29}, {9, 29}}));
  p.setBrush(kSilver);
  p.drawRect(QRectF(4, 6, 24, 4));
  if (full) {
    p.setBrush(kWhite);
    p.drawPolygon(QPolygonF({{9, 6}, {14, 1}, {20, 4}, {24, 6}}));
  }
}

void drawArrow(QPainter& p, bool left) {
  p.setPen(Qt::NoPen);
  p.setBrush(kBlack);
  p.drawPolygon(left ? QPolygonF({{22, 6}, {8, 16}, {22, 26}}) : QPolygonF({{10, 6}, {24, 16}, {10, 26}}));
}

HICON make(LibraryIcon which, int size) { return icons::create(libraryIconImage(which, size), size); }

void loadPair(HICON& small, HICON& large, LibraryIcon which) {
  if (!small) small = make(which, 16);
  if (!large) large = make(which, 32);
}

void loadOne(HICON& h, LibraryIcon which, int size) {
  if (!h) h = make(which, size);
}

void freeOne(HICON& h) {
  if (h) icons::destroy(h);
  h = 0;
}

}  // namespace

QImage libraryIconImage(LibraryIcon icon, int size) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  switch (icon) {
    case LibraryIcon::PluginErr:
      p.setPen(QPen(kRed, 4));
      p.drawEllipse(QRectF(4, 4, 24, 24));
      p.drawLine(QPointF(9, 9), QPointF(23, 23));
      break;
    case LibraryIcon::Mapi:
      p.setPen(kBlack);
      p.setBrush(kWhite);
      p.drawRect(QRectF(3, 8, 26, 17));
      p.drawPolyline(QPolygonF({{3, 8}, {16, 18}, {29, 8}}));
      break;
    case LibraryIcon::PrintedPrn: drawPrinter(p, kWhite, kGreen); break;
    case LibraryIcon::WaitPrn: drawPrinter(p, kSilver, kGrey); break;
    case LibraryIcon::StartPrn: drawPrinter(p, kWhite, kYellow); break;
    case LibraryIcon::PrintingPrn: drawPrinter(p, kTeal, kRed); break;
    case LibraryIcon::EmptyDust: drawBox(p, false); break;
    case LibraryIcon::FullDust: drawBox(p, true); break;
    case LibraryIcon::LScroll: drawArrow(p, true); break;
    case LibraryIcon::RScroll: drawArrow(p, false); break;
  }
  p.end();
  return size == 32 ? img : img.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void loadStartIcons(LibraryIcons& i) {
  loadPair(i.pluginErr16, i.pluginErr32, LibraryIcon::PluginErr);
  loadPair(i.mapi16, i.mapi32, LibraryIcon::Mapi);
  loadPair(i.printed16, i.printed32, LibraryIcon::PrintedPrn);
}

void loadBarIcons(LibraryIcons& i) {
  loadOne(i.emptyDust, LibraryIcon::EmptyDust, 32);
  loadOne(i.fullDust, LibraryIcon::FullDust, 32);
  loadOne(i.waitPrn, LibraryIcon::WaitPrn, 32);
  loadOne(i.startPrn, LibraryIcon::StartPrn, 32);
  loadOne(i.printingPrn, LibraryIcon::PrintingPrn, 32);
  loadOne(i.printed32, LibraryIcon::PrintedPrn, 32);
  loadPair(i.mapi16, i.mapi32, LibraryIcon::Mapi);
  loadOne(i.leftScroll, LibraryIcon::LScroll, 16);
  loadOne(i.rightScroll, LibraryIcon::RScroll, 16);
}

void freeLibraryIcons(LibraryIcons& i) {
  for (HICON* h : {&i.pluginErr16, &i.pluginErr32, &i.mapi16, &i.mapi32, &i.printed16, &i.printed32, &i.emptyDust,
                   &i.fullDust, &i.waitPrn, &i.startPrn, &i.printingPrn, &i.leftScroll, &i.rightScroll}) {
    freeOne(*h);
  }
}

HICON printStatusIcon(const LibraryIcons& i, uint8_t status) {
  switch (status) {
    case 1: return i.startPrn;
    case 2: return i.printingPrn;
    case 3: return i.printed32;
    default: return i.waitPrn;
  }
}

void freeRecordIcons(PluginApplication& rec) {
  if (rec.hasOwnIcon == 1 && !usesSharedIcons(rec.applicationType)) {
    if (rec.largeIcon) icons::destroy(icons::HICON(rec.largeIcon));
    if (rec.smallIcon) icons::destroy(icons::HICON(rec.smallIcon));
  }
  rec.largeIcon = rec.smallIcon = 0;
}

void giveRecordIcons(PluginApplication& rec, const PluginApplication& previous, const LibraryIcons& i,
                     bool mapiBound) {
  bool previousOwn = previous.hasOwnIcon == 1 && !usesSharedIcons(previous.applicationType) && previous.largeIcon &&
                     previous.smallIcon;
  if (previousOwn && !usesSharedIcons(rec.applicationType) && rec.programFile == previous.programFile) {
    rec.largeIcon = previous.largeIcon;
    rec.smallIcon = previous.smallIcon;
    rec.hasOwnIcon = 1;
    return;
  }
  PluginApplication old = previous;
  freeRecordIcons(old);
  HICON large = 0, small = 0;
  bool shared = usesSharedIcons(rec.applicationType);
  if (rec.applicationType == kTypeMapiMail) {
    if (mapiBound) {
      large = i.mapi32;
      small = i.mapi16;
    }
  } else if (isPrinterType(rec.applicationType)) {
    large = i.printed32;
    small = i.printed16;
  } else {
    large = icons::ofProgram(rec.programFile, 32);
    small = icons::ofProgram(rec.programFile, 16);
  }
  if (large && small) {
    rec.largeIcon = large;
    rec.smallIcon = small;
    rec.hasOwnIcon = 1;
    return;
  }
  if (!shared) {
    if (large) icons::destroy(icons::HICON(large));
    if (small) icons::destroy(icons::HICON(small));
  }
  rec.largeIcon = i.pluginErr32;
  rec.smallIcon = i.pluginErr16;
  rec.hasOwnIcon = 0;
}

}  // namespace adjunct::pluginbar
