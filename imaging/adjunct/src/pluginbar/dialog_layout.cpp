// The placement of the setup and sending-place dialogs' controls.
#include <adjunct/pluginbar/dialog_layout.h>

#include <plat/ui/metrics.h>

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <initializer_list>

namespace adjunct::pluginbar {

namespace {

namespace sm = plat::ui::metrics;

// "&&" shows one ampersand, a single one marks the next letter.
QString shownText(const std::string& text) {
  QString out;
  QString in = QString::fromStdString(text);
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == '&') {
      if (i + 1 < in.size() && in[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += in[i];
  }
  return out;
}

int32_t widest(const std::map<int, int32_t>& width, std::initializer_list<int> ids) {
  int32_t w = 0;
  for (int id : ids) {
    auto it = width.find(id);
    if (it != width.end()) w = std::max(w, it->second);
  }
  return w;
}

}  // namespace

DialogMetrics dialogMetrics(const QFont& font) {
  QFontMetrics fm(font);
  int32_t a = fm.horizontalAdvance(QChar('A'));
  for (char ch = 'A'; ch <= 'Z'; ++ch) a = (a + fm.horizontalAdvance(QChar(ch))) / 2;
  DialogMetrics m;
  m.c = std::min<int32_t>(fm.averageCharWidth(), a);
  m.h = fm.ascent() + 2 * fm.descent();
  return m;
}

int32_t dialogTextWidth(const QFont& font, const std::string& text) {
  if (text.empty()) return 0;
  return QFontMetrics(font).size(Qt::TextExpandTabs, shownText(text)).width();
}

SetupLayout layOutSetupDialog(const DialogMetrics& m, int32_t labelWidth, const std::array<int32_t, 6>& buttons) {
  const int32_t c = m.c, h = m.h, h2 = m.h / 2;
  const int32_t b = *std::max_element(buttons.begin(), buttons.end()) + 3 * c;
  SetupLayout l;
  l.width = 40 * c + b;
  l.height = 11 * h + h / 3 + sm::systemMetric(sm::SM_CYMINTRACK);
  l.rects[ctl::kListLabel] = QRect(2 * c, h2, labelWidth, h);
  l.rects[ctl::kList] = QRect(2 * c, h2 + h, 34 * c, 9 * h + h2);
  const std::pair<int, int32_t> column[] = {{ctl::kAdd, h2 + h},          {ctl::kDelete, 2 * h + 2 * h2},
                                            {ctl::kModify, h2 + 4 * h},   {ctl::kUp, h2 + 6 * h},
                                            {ctl::kDown, 7 * h + 2 * h2}, {ctl::kClose, 9 * h + 2 * h2}};
  for (const auto& [id, y] : column) l.rects[id] = QRect(38 * c, y, b, h + 2);
  return l;
}

QRect PlaceLayout::groupBox(bool open) const {
  return QRect(QPoint(groupLeft, groupTop), QPoint(groupRight - 1, (open ? groupOpenBottom : groupClosedBottom) - 1));
}

QRect PlaceLayout::okButton(bool open) const {
  int32_t y = (open ? groupOpenBottom : groupClosedBottom) + okBottomGap;
  return QRect((width - 3 * okWidth) / 2, y, okWidth, buttonHeight);
}

QRect PlaceLayout::cancelButton(bool open) const { return okButton(open).translated(2 * okWidth, 0); }

PlaceLayout layOutPlaceDialog(const PlaceLayoutInput& in) {
  using namespace ctl;
  const int32_t c = in.m.c, h = in.m.h;
  const auto& w = in.width;
  PlaceLayout l;
  const bool pd = in.printerDriver;
  const bool pcfp = pd && in.pcFaxPrinter;
  const bool gw = pd && in.faxGateway;

  // The type buttons' grid, row by row.
  std::vector<std::vector<int>> rows;
  if (!pd) rows = {{kDrawGraphic, kOcr, kPcFax}, {kEMail, kOther}};
  else if (pcfp) rows = {{kDrawGraphic, kOcr, kEMail}, gw ? std::vector<int>{kPcFaxPrinter, kFaxGateway, kOther}
                                                          : std::vector<int>{kPcFaxPrinter, kOther}};
  else if (!gw) rows = {{kDrawGraphic, kOcr, kPcFax}, {kEMail, kPrinter, kOther}};
  else rows = {{kDrawGraphic, kOcr, kPcFax}, {kEMail, kPrinter, kFaxGateway}, {kOther}};
  l.threeRows = rows.size() == 3;
  for (const auto& row : rows) l.shownTypes.insert(l.shownTypes.end(), row.begin(), row.end());
  for (int id : {kDrawGraphic, kOcr, kPcFax, kEMail, kPrinter, kPcFaxPrinter, kFaxGateway, kOther}) {
    if (std::find(l.shownTypes.begin(), l.shownTypes.end(), id) == l.shownTypes.end()) l.hiddenTypes.push_back(id);
  }

  const int32_t L1 = std::max(widest(w, {kNameLabel, kTypeLabel, kFileLabel}), pd ? widest(w, {kPrinterLabel}) : 0) + c;
  const int32_t L2 = widest(w, {kAnnotationLabel, kFormatLabel, kCompressionLabel, kQualityLabel, kImageTypeLabel,
                                kHalftoneLabel, kResolutionLabel, kPaperLabel, kCorrectLabel, kOrgDocLabel,
                                kCmdLineLabel, kCheckLabel}) +
                     c;
  const int32_t Q = widest(w, {kLow, kHigh}) + c;
  const int32_t DB = widest(w, {kDetail, kDetailCloseText}) + 2 * c;
  const int32_t KB = widest(w, {kOk, kCancel}) + 3 * c;
  const int32_t RB = std::max(KB, widest(w, {kRefer})) + 2 * c;
  int32_t R = 0;
  for (int id : l.shownTypes) R = std::max(R, widest(w, {id}));
  R += 5 * c;
  const int32_t M = std::max(widest(w, {kMapi, kStickOn, kNoise, kUpdate}), pd ? widest(w, {kPrintSetting}) : 0) + 3 * c;
  const int32_t T = widest(w, {kTag, kSlant}) + 3 * c;
  const int32_t S = widest(w, {kCheckShow}) + 3 * c;
  int32_t X = 6 * c;
  if (in.firstCountWidth > 0) X += in.firstCountWidth + c;
  if (in.secondCountWidth > 0) X += in.secondCountWidth + c;
  const int32_t P = pd && in.widestPrinter > 0 ? in.widestPrinter + 3 * c : 0;
  const int32_t F = in.widestCatalogueName > 0 ? in.widestCatalogueName + 3 * c : 0;

  const int32_t W = std::max(L1 + 4 * c + std::max({P, M + RB, 3 * R}),
                             L2 + 8 * c + std::max({3 * Q, F, S + 2 * c + X, M + T})) +
                    2 * sm::systemMetric(sm::SM_CXDLGFRAME);
  const int32_t base = sm::systemMetric(sm::SM_CYMINTRACK);
  const int32_t extra = l.threeRows ? h : 0;
  l.width = W;
  l.closedHeight = base + (pd ? 15 * h : 12 * h + 2 * (h / 4)) + extra;
  l.openHeight = base + (pd ? 28 * h + h / 2 : 26 * h) + extra;
  l.tight = in.maxHeight > 0 && l.openHeight > in.maxHeight;
  // The gaps between the group's rows, smaller in a tight layout.
  const int32_t g4 = l.tight ? h / 6 : h / 4, g6 = l.tight ? h / 8 : h / 6;

  auto put = [&](int id, int32_t x, int32_t y, int32_t width, int32_t height) {
    l.rects[id] = QRect(x, y, width, height);
    return y + height;
  };
  const int32_t x1 = L1 + 2 * c;
  put(kNameLabel, 2 * c, h / 2, L1, h);
  put(kName, x1, h / 2, W - 3 * c - x1, h);
  const int32_t ty = h / 2 + h + h / 4;
  put(kTypeLabel, 2 * c, ty, L1, h);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t k = 0; k < rows[r].size(); ++k) put(rows[r][k], x1 + int32_t(k) * R, ty + int32_t(r) * h, R, h);
  }
  for (int id : l.hiddenTypes) put(id, 0, 0, 0, 0);
  const int32_t fy = ty + int32_t(rows.size()) * h + h / 4;
  int32_t fileBottom = put(kFileLabel, 2 * c, fy, L1, h);
  put(kFile, x1, fy, W - 3 * c - RB - x1, h);
  put(kRefer, W - 3 * c - RB, fy - 2, RB, h + 2);
  int32_t mapiBottom = put(kMapi, x1, fileBottom, M, h);
  int32_t below = mapiBottom;
  if (pd) {
    int32_t py = mapiBottom + h / 4;
    int32_t printerBottom = put(kPrinterLabel, 2 * c, py, L1, h);
    put(kPrinterList, x1, py, W - 3 * c - x1, 4 * h);
    below = put(kPrintSetting, x1, printerBottom, M, h);
  } else {
    for (int id : {kPrinterLabel, kPrinterList, kPrintSetting}) put(id, 0, 0, 0, 0);
  }
  const int32_t x2 = L2 + 4 * c;
  const int32_t toRight = W - 4 * c - x2;
  int32_t y = below + 3 * (h / 4);
  const int32_t firstRow = y;
  put(kAnnotationLabel, 4 * c, y, L2, h);
  put(kStickOn, x2, y, M, h);
  // A tight layout puts the detail button at the end of the annotation's
  // row when the row has room for it.
  const bool detailBesideTag = l.tight && x2 + M + T + c <= W - 4 * c - DB;
  if (detailBesideTag) put(kDetail, W - 4 * c - DB, y - 1, DB, h + 2);
  y = put(kTag, x2 + M, y, T, h) + g4;
  put(kFormatLabel, 4 * c, y, L2, h);
  put(kFormat, x2, y, toRight, 4 * h);
  y = y + h + g4;
  if (!detailBesideTag) y = put(kDetail, W - 4 * c - DB, y, DB, h + 4) + (l.tight ? h / 4 : h / 2);
  const int32_t closedRows = y;
  put(kCompressionLabel, 4 * c, y, L2, h);
  y = put(kCompression, x2, y, toRight, 4 * h) - 3 * h + g4;
  put(kQualityLabel, 4 * c, y, L2, h);
  if (l.tight) {
    // Low, the slider and Hi on one row.
    put(kLow, x2, y, Q, h);
    put(kQuality, x2 + Q, y, W - 4 * c - 2 * Q - x2, h);
    y = put(kHigh, W - 4 * c - Q, y, Q, h) + g4;
  } else {
    const int32_t tx = x2 + Q / 4;
    y = put(kQuality, tx, y, W - 4 * c - Q / 4 - tx, h) + 2;
    put(kLow, x2, y, Q, h);
    y = put(kHigh, W - 4 * c - Q, y, Q, h) + h / 4 - 2;
  }
  auto listRow = [&](int label, int list, int32_t gap) {
    put(label, 4 * c, y, L2, h);
    put(list, x2, y, toRight, 4 * h);
    y = y + h + gap;
  };
  listRow(kImageTypeLabel, kImageType, g6);
  listRow(kHalftoneLabel, kHalftone, g6);
  listRow(kResolutionLabel, kResolution, g6);
  listRow(kPaperLabel, kPaper, g4);
  put(kCorrectLabel, 4 * c, y, L2, h);
  put(kNoise, x2, y, M, h);
  y = put(kSlant, x2 + M, y, T, h) + g4;
  put(kOrgDocLabel, 4 * c, y, L2, h);
  y = put(kUpdate, x2, y, M, h) + g4;
  put(kCmdLineLabel, 4 * c, y, L2, h);
  y = put(kCmdLine, x2, y, toRight, h) + g4;
  put(kCheckLabel, 4 * c, y, L2, h);
  put(kCheckShow, x2, y, S, h);
  // An empty first count text still holds 2c for the edit's place.
  int32_t before = in.firstCountWidth > 0 ? in.firstCountWidth : 2 * c;
  put(kCountBefore, x2 + S, y, before, h);
  int32_t editRight = x2 + S + before + 2 + 4 * c;
  put(kCount, x2 + S + before + 2, y, 4 * c, h);
  // The arrows beside the edit, not over its border.
  put(kCountUpDown, editRight, y, 2 * c, h);
  put(kCountAfter, editRight + 2 * c + 2, y, in.secondCountWidth, h);

  l.detailGroup = {kCompressionLabel, kCompression, kQualityLabel, kQuality, kLow, kHigh, kImageTypeLabel,
                   kImageType, kHalftoneLabel, kHalftone, kResolutionLabel, kResolution, kPaperLabel, kPaper,
                   kCorrectLabel, kNoise, kSlant, kOrgDocLabel, kUpdate, kCmdLineLabel, kCmdLine, kCheckLabel,
                   kCheckShow, kCount, kCountUpDown};
  if (in.firstCountWidth > 0) l.detailGroup.push_back(kCountBefore);
  if (in.secondCountWidth > 0) l.detailGroup.push_back(kCountAfter);

  l.groupLeft = 2 * c - c / 4;
  l.groupRight = W - 2 * c - c / 4;
  const int32_t designTop = (pd ? h / 2 + 8 * h : 6 * h) + extra;
  // The frame's top line, near half a line down, stays clear of the first
  // row whatever the rounding of the rows above.
  l.groupTop = std::min(designTop, firstRow - h / 2);
  l.groupClosedBottom = designTop + 4 * h + 3 * (h / 4);
  l.groupOpenBottom = designTop + 18 * h + h / 4;
  l.okWidth = KB;
  l.buttonHeight = h + 1;
  l.okBottomGap = h / 2 - 2;
  if (l.tight) {
    // The group ends below its last row, the dialog a quarter line below
    // the buttons.
    l.groupClosedBottom = closedRows + h / 4;
    l.groupOpenBottom = y + h + h / 2;
    l.closedHeight = l.okButton(false).bottom() + 1 + h / 4;
    l.openHeight = l.okButton(true).bottom() + 1 + h / 4;
  }
  return l;
}

}  // namespace adjunct::pluginbar
