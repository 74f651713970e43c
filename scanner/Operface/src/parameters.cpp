// The panel's parameter record: defaults, the working area and the preview
// copy that OperfaceGetParameter adds.
#include "panel.h"
#include "trace.h"

#include <cmath>
#include <cstring>

namespace operface {

namespace {

using scanner::E_ManInfo;
using scanner::ScanConfigTable;
using scanner::ScanParamRange;
using scanner::ScanTypeEntry;

// Hundredths of an edge: rounded to the nearest, so that a set and a get
// give back what was set (a float does not hold every hundredth exactly).
void split(double edge, int32_t& whole, int32_t& hundredths) {
  // An edge of 12.34 becomes 1234 and is stored as 12 and 34. Both parts carry the sign of a
  // negative edge, so -1.25 is -1 and -25 and their sum still holds.
  const long long h = std::llround(edge * 100);
  whole = static_cast<int32_t>(h / 100);
  hundredths = static_cast<int32_t>(h % 100);
}

}  // namespace

// k is the position in Head.Values, 0 for Threshold up to 8 for Shadow; FillDefaults relies on
// this order. k is not checked, and the reference points into e, so it lives no longer than the
// entry.
const ScanParamRange& RangeOf(const ScanTypeEntry& e, int k) {
  const ScanParamRange* ranges[9] = {&e.Threshold,  &e.Brightness, &e.Contrast,  &e.GammaCurve, &e.Hue,
                                     &e.Saturation, &e.Luminance,  &e.Highlight, &e.Shadow};
  return *ranges[k];
}

Panel& panel() {
  static Panel p;
  return p;
}

// Resets the one shared record in place, so references obtained from panel() stay valid. config is
// not touched here.
void resetPanel() {
  Panel& p = panel();
  std::memset(p.caption, 0, sizeof p.caption);
  p.setup = {};
  p.table = {};
  p.manInfo = {};
  p.initialised = false;
  p.area = {};
  p.front = 0;
  p.owner = 0;
  p.scanState = kIdle;
  p.progress = 0;
  p.cancel = 0;
  p.suppress = false;
}

void FillDefaults(E_ManInfo& m, const ScanConfigTable& t, uint8_t mode, int defUnit) {
  // Zeroing also selects type, resolution and paper 0, the entries from which the defaults below
  // are read.
  std::memset(&m, 0, sizeof m);
  const ScanTypeEntry& type = t.Types[0];
  for (int k = 0; k < 9; ++k) m.Head.Values[k] = RangeOf(type, k).Default;
  m.Head.EdgeEnhancement = type.EdgeDefault;
  m.Units = defUnit == 0 ? 1 : 0;
  m.Destination = mode == scanner::MMSO_TWAIN ? 1 : 2;
  const scanner::ScanResEntry& r = type.Resolutions[0];
  const double W = t.PaperWidth[0], H = t.PaperHeight[0];
  // Paper sizes are in millimetres; Unit 1 means dots per inch, hence the factor 1/25.4. Taking
  // off 1 gives the last pixel's position: 210 mm at 300 is 2479.31, so Area.Right is 2479 and Sel
  // holds 2479 and 31.
  const double w = r.Unit == 1 ? r.XResolution * W * 0.03937007874015748 - 1 : r.XResolution * W - 1;
  const double h = r.Unit == 1 ? r.YResolution * H * 0.03937007874015748 - 1 : r.YResolution * H - 1;
  m.Area.Right = static_cast<uint32_t>(static_cast<int64_t>(w + 0.5));
  m.Area.Bottom = static_cast<uint32_t>(static_cast<int64_t>(h + 0.5));
  m.Sel.Right_W = static_cast<int32_t>(w);
  m.Sel.Right_F = static_cast<int32_t>(static_cast<int64_t>((w + 0.005) * 100) % 100);
  m.Sel.Bottom_W = static_cast<int32_t>(h);
  m.Sel.Bottom_F = static_cast<int32_t>(static_cast<int64_t>((h + 0.005) * 100) % 100);
}

void FillPreviewCopy(E_ManInfo& m, const ScanConfigTable& t) {
  scanner::PrescanInfo& p = m.Prescan;
  p.TypeIndex = m.Head.ImageType;
  std::memcpy(p.Values, m.Head.Values, sizeof p.Values);
  p.DropOutColor = m.Head.DropOutColor;
  p.EdgeEnhancement = m.Head.EdgeEnhancement;
  p.Invert = m.Head.Invert;
  p.PaperIndex = m.PaperSize;
  // An index beyond the table falls back to entry 0 for this lookup only; TypeIndex above keeps
  // the raw value.
  const uint8_t type = m.Head.ImageType < scanner::kMaxTypes ? m.Head.ImageType : 0;
  const uint8_t res = m.Head.Resolution < scanner::kMaxResolutions ? m.Head.Resolution : 0;
  const scanner::ScanResEntry& r = t.Types[type].Resolutions[res];
  const double x = r.XResolution, y = r.YResolution, dpi = p.PreviewDpi;
  const auto scaled = [dpi](uint32_t v, double by) {
    // PreviewDpi must be set before the call. The result is truncated: 2479 at 300 dots and a
    // preview of 25 gives 206. A zero resolution gives 0 instead of a division by zero.
    return by > 0 ? static_cast<uint32_t>(static_cast<int64_t>(int32_t(v) * dpi / by)) : 0u;
  };
  p.SelLeft = scaled(m.Area.Left, x);
  p.SelTop = scaled(m.Area.Top, y);
  p.SelRight = scaled(m.Area.Right, x);
  p.SelBottom = scaled(m.Area.Bottom, y);
}

void StoreArea(E_ManInfo& m, const WorkArea& a) {
  // The split comes before Area is filled: 99.996 is stored as 100 and 0, so Area gets 100, not a
  // truncated 99.
  split(a.left, m.Sel.Left_W, m.Sel.Left_F);
  split(a.top, m.Sel.Top_W, m.Sel.Top_F);
  split(a.right, m.Sel.Right_W, m.Sel.Right_F);
  split(a.bottom, m.Sel.Bottom_W, m.Sel.Bottom_F);
  // The whole pixels of the same hundredths, so that both forms agree.
  m.Area.Left = static_cast<uint32_t>(m.Sel.Left_W);
  m.Area.Top = static_cast<uint32_t>(m.Sel.Top_W);
  m.Area.Right = static_cast<uint32_t>(m.Sel.Right_W);
  m.Area.Bottom = static_cast<uint32_t>(m.Sel.Bottom_W);
}

// The inverse of split. The detour through float turns 12 and 34 into about 12.34000015, which
// split's rounding takes back to 12 and 34.
WorkArea AreaOf(const scanner::SelArea& s) {
  const auto edge = [](int32_t w, int32_t f) { return static_cast<double>(static_cast<float>(w + f * 0.01)); };
  return {edge(s.Left_W, s.Left_F), edge(s.Top_W, s.Top_F), edge(s.Right_W, s.Right_F), edge(s.Bottom_W, s.Bottom_F)};
}

void PostToOwner(uint32_t message) {
  const Panel& p = panel();
  // Without an owner, or while suppress is set, the message is dropped, not kept for later.
  if (!p.owner || p.suppress) return;
  Trace(message == scanner::MIF_FINALSCANREQ ? "SendMessage MIF_FINALSCANREQ"
        : message == scanner::MIF_PRESCANREQ ? "SendMessage MIF_PRESCANREQ"
                                             : "SendMessage MIF_ENDREQ");
  plat::message::postMessage(p.owner, message, 0, 0);
}

}  // namespace operface
