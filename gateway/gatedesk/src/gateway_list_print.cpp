// The gateway list printout.
#include <gatedesk/GatewayListPrint.h>

#include <plat/gfx/dc.h>
#include <plat/gfx/surface.h>
#include <plat/spool_dc.h>

#include <cstdio>

namespace gatedesk {

namespace {

// Layout positions are in twips, with y running negative down the page. They become device pixels
// only in DrawGatewayListPage, so one layout serves every resolution.
constexpr int kTwipsPerInch = 1440;
constexpr int kPrintFontHeight = 280;

// Cuts the result at 255 characters. The arguments go through C varargs, so a std::string must be
// passed as c_str().
std::string formatted(const char* format, auto... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

plat::gfx::Font printFont(PrintFont kind, int dpi) {
  plat::gfx::Font f;
  f.face = "Courier New";
  // A negative height asks for the character height, as the twips font does.
  f.height = -(kPrintFontHeight * dpi / kTwipsPerInch);
  f.weight = kind == PrintFont::Body ? 400 : 700;
  f.underline = kind == PrintFont::Title;
  f.charSet = 0;            // ANSI
  f.pitchAndFamily = 0x30;  // modern
  return f;
}

}  // namespace

// The mask is the same for every non-empty password, so the printout shows that one is set but not
// its length.
std::string MaskedPassword(const std::string& password) { return password.empty() ? std::string() : kPasswordMask; }

// The 5 extra rows match the five line heights LayoutGatewayListPage leaves above the total. When
// the rows come within 5 of filling a page, the total moves to a further page that may hold no
// rows. An empty list still gives one page if a page holds more than 5 rows.
int GatewayListPageCount(size_t records) { return static_cast<int>((records + 5) / kGatewayRowsPerPage + 1); }

// Pages count from 1. The line height comes in twips from the caller, because only a device can
// measure the font.
PrintedPage LayoutGatewayListPage(const std::vector<GatewayInfo>& records, const std::string& database, int page,
                                  int pageCount, int lineHeight) {
  PrintedPage out;
  out.texts.push_back({200, -600, "Telvora Gateway List", PrintFont::Title});
  out.texts.push_back({1120, -1120, formatted("%53s %7s", "Country", "Area"), PrintFont::Head});
  out.texts.push_back({720, -1570,
                       formatted("%-12.12s %-10.10s %-25.25s %-7.7s  %-4.4s", "GW Name", "Relay Pwd", "Domain Name",
                                 "Code", "Code"),
                       PrintFont::Head});
  out.lines.push_back({300, -1950, 11000, -1950});
  // Lowered before each row is placed, so the first row sits one line height below this value.
  int y = -1840;
  const size_t first = static_cast<size_t>(kGatewayRowsPerPage) * static_cast<size_t>(page - 1);
  for (size_t i = first; i < first + kGatewayRowsPerPage && i < records.size(); ++i) {
    const GatewayInfo& r = records[i];
    y -= lineHeight;
    // The precisions cut as well as pad: a 15-character name prints its first 12 characters, and
    // the columns after it stay aligned.
    out.texts.push_back({720, y,
                         formatted("%-12.12s %-10.10s %-25.25s%-10.10s%-10.10s", r.name.c_str(),
                                   MaskedPassword(r.relayPassword).c_str(), r.smtpHostDomain.c_str(),
                                   r.countryCode.c_str(), r.areaCode.c_str()),
                         PrintFont::Body});
  }
  if (page == pageCount) {
    y -= 5 * lineHeight;
    out.texts.push_back(
        {720, y, formatted("Total number of gateway record: %d", static_cast<int>(records.size())), PrintFont::Body});
  }
  out.lines.push_back({200, -14300, 11000, -14300});
  out.texts.push_back({200, -14400, "Database: " + database, PrintFont::Head});
  return out;
}

void DrawGatewayListPage(plat::gfx::DeviceContext& g, int dpiX, int dpiY, const std::vector<GatewayInfo>& records,
                         const std::string& database, int page, int pageCount) {
  // At 300 dpi, x 720 becomes 150 pixels. The y conversion also flips the sign, so -600 becomes
  // 125 pixels down from the top.
  auto px = [dpiX](int x) { return x * dpiX / kTwipsPerInch; };
  auto py = [dpiY](int y) { return -y * dpiY / kTwipsPerInch; };
  g.setBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  // The body font must be selected before the metrics are read, since the row spacing is derived
  // from them. A height of 66 pixels at 300 dpi gives 316 twips.
  g.setFont(printFont(PrintFont::Body, dpiY));
  const int lineHeight = g.fontMetrics().height * kTwipsPerInch / dpiY;
  const PrintedPage laid = LayoutGatewayListPage(records, database, page, pageCount, lineHeight);
  for (const PrintedLine& l : laid.lines) {
    g.moveTo(px(l.x1), py(l.y1));
    g.lineTo(px(l.x2), py(l.y2));
  }
  for (const PrintedText& t : laid.texts) {
    g.setFont(printFont(t.font, dpiY));
    g.textOut(px(t.x), py(t.y), t.text);
  }
}

// At 300 dpi a page is 2480 by 3507 pixels. If a surface cannot be created, the pages finished so
// far are returned, so the result can be shorter than the page count.
std::vector<plat::gfx::Surface> RenderGatewayListPages(const std::vector<GatewayInfo>& records,
                                                       const std::string& database, int dpi) {
  std::vector<plat::gfx::Surface> pages;
  const int pageCount = GatewayListPageCount(records.size());
  // A4, 210 by 297 millimetres.
  const int width = 2100 * dpi / 254, height = 2970 * dpi / 254;
  for (int p = 1; p <= pageCount; ++p) {
    plat::gfx::Surface s = plat::gfx::Surface::create(width, height, plat::gfx::PixelFormat::Bgr24);
    if (!s.valid()) break;
    plat::gfx::DeviceContext g(s);
    DrawGatewayListPage(g, dpi, dpi, records, database, p, pageCount);
    pages.push_back(std::move(s));
  }
  return pages;
}

bool PrintGatewayList(plat::spool::PrinterDC& dc, const std::vector<GatewayInfo>& records,
                      const std::string& database, int from, int to, const std::string& outputFile) {
  const int dpiX = dc.deviceCaps(plat::spool::caps::LogPixelsX);
  const int dpiY = dc.deviceCaps(plat::spool::caps::LogPixelsY);
  // The resolution is a divisor when the line height is worked out, so zero must be refused before
  // anything is drawn.
  if (dpiX <= 0 || dpiY <= 0) return false;
  plat::spool::DocInfo doc;
  doc.docName = "Telvora Gateway List";
  doc.outputFile = outputFile;
  if (dc.startDoc(doc) != 0) return false;
  const int pageCount = GatewayListPageCount(records.size());
  // The range is inclusive and stops at the last page. The page count still covers the whole list,
  // so a range ending earlier prints no total.
  for (int p = from; p <= to && p <= pageCount; ++p) {
    if (dc.startPage() != 0) {
      dc.abortDoc();
      return false;
    }
    DrawGatewayListPage(*dc.gfx(), dpiX, dpiY, records, database, p, pageCount);
    if (dc.endPage() != 0) {
      dc.abortDoc();
      return false;
    }
  }
  return dc.endDoc() == 0;
}

}  // namespace gatedesk
