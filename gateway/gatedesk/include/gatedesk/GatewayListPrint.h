#pragma once
// The printout of the gateway list: the page count, and each page's texts
// and lines in twips (1/1440 inch; x to the right, y negative downwards
// from the page's top left), drawn on a printer device context.
#include <gatedesk/GatewayInfo.h>

#include <string>
#include <vector>

namespace plat::gfx {
class DeviceContext;
class Surface;
}  // namespace plat::gfx
namespace plat::spool {
class PrinterDC;
}

namespace gatedesk {

inline constexpr int kGatewayRowsPerPage = 35;
// What stands for a relay password in the list and on paper.
inline constexpr const char* kPasswordMask = "********";
std::string MaskedPassword(const std::string& password);

enum class PrintFont { Body, Title, Head };

struct PrintedText {
  int x, y;
  std::string text;
  PrintFont font;
};
struct PrintedLine {
  int x1, y1, x2, y2;
};
struct PrintedPage {
  std::vector<PrintedText> texts;
  std::vector<PrintedLine> lines;
};

int GatewayListPageCount(size_t records);
// Page `page` (from 1) of `pageCount`; `lineHeight` is the body font's line
// height in twips.
PrintedPage LayoutGatewayListPage(const std::vector<GatewayInfo>& records, const std::string& database, int page,
                                  int pageCount, int lineHeight);

// Draws page `page` at these resolutions on a context whose origin is the
// page's top left.
void DrawGatewayListPage(plat::gfx::DeviceContext& g, int dpiX, int dpiY, const std::vector<GatewayInfo>& records,
                         const std::string& database, int page, int pageCount);
// Every page on an A4 surface at `dpi`, for the preview.
std::vector<plat::gfx::Surface> RenderGatewayListPages(const std::vector<GatewayInfo>& records,
                                                       const std::string& database, int dpi);

// Prints pages `from` to `to` of the list as one document on `dc` ("" output
// file: the printer); false when the printer refused.
bool PrintGatewayList(plat::spool::PrinterDC& dc, const std::vector<GatewayInfo>& records,
                      const std::string& database, int from, int to, const std::string& outputFile);

}  // namespace gatedesk
