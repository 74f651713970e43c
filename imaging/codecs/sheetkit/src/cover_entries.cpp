// The cover-sheet entries: rendering a template into a one-page fax TIFF,
// and the comment check before it.
#include <sheetkit/sheetkit.h>

#include <ctime>
#include <new>

#include <plat/gfx.h>

#include "cover_render.h"
#include "img_log.h"
#include "paths.h"
#include "psf_template.h"
#include "tiff_make.h"

using plat::gfx::DeviceContext;
using plat::gfx::PixelFormat;
using plat::gfx::RowOrder;
using plat::gfx::Size;
using plat::gfx::Surface;
using sheetkit::commentFits;
using sheetkit::CoverTexts;
using sheetkit::imgLog;
using sheetkit::IMT_PAGEREC;
using sheetkit::IMTTiffMake;
using sheetkit::nativePath;
using sheetkit::PsfTemplate;
using sheetkit::renderCoverSheet;
using sheetkit::RenderResult;

namespace {

constexpr const char* kCoverPrefix = "<ImgPsfToTiff>  :";
// Cover sheets are drawn at 8 dots per millimetre across and 7.7 lines down
// and recorded as 200 x 200 dots per inch.
constexpr int32_t kCoverResolution = 200;

int32_t finish(int32_t code, const char* message) {
  imgLog(code, message, kCoverPrefix);
  return code;
}

std::tm today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// The white 1-bit page of the template's paper; rows without padding.
Surface coverPage(const PsfTemplate& t) {
  Size size = pageSizeOf(t);
  return Surface::create(size.width, size.height, PixelFormat::Mono1, RowOrder::TopDown, 1);
}

}  // namespace

NV_ENTRY int32_t ImgPsfToTiff(const char* psfPath, const char* tiffPath, const CoverFieldRecord* recipient,
                              const CoverFieldRecord* sender, const char* comment, const char* subject,
                              int32_t* fitCheck) {
  imgLog(IMG_OK, "%sCall", kCoverPrefix);
  if (!psfPath || !*psfPath) return finish(IMG_ERR_FILE, "%sPSFﾌｧｲﾙﾊﾟｽ名ｴﾗｰ(ｿｰｽ)");
  if (!tiffPath || !*tiffPath) return finish(IMG_ERR_FILE, "%sTIFFﾌｧｲﾙﾊﾟｽ名ｴﾗｰ(ﾃﾞｨｽﾄﾈｰｼｮﾝ)");
  try {
    PsfTemplate t(nativePath(psfPath));
    Surface page = coverPage(t);
    if (!page) return finish(IMG_ERR_MEMORY, "%sｲﾒｰｼﾞ展開ﾒﾓﾘ獲得ｴﾗｰ");
    CoverTexts texts{recipient, sender, comment, subject, fitCheck && *fitCheck == 1, today()};
    switch (renderCoverSheet(page, t, texts)) {
      case RenderResult::Ok: break;
      case RenderResult::CommentTooLong: return finish(IMG_ERR_COMMENT, "%sｺﾒﾝﾄ文字数ｵｰﾊﾞｰ");
      case RenderResult::MissingKey: return finish(IMG_ERR_READ, "%sPSFﾌｧｲﾙ展開ｴﾗｰ");
    }
    IMT_PAGEREC rec;
    rec.width = page.width();
    rec.height = page.height();
    rec.length = page.height();
    rec.xResolution = kCoverResolution;
    rec.yResolution = kCoverResolution;
    rec.invert = 0;  // the page already holds 1 for black, as the file does
    rec.pageNumber = 1;
    int32_t r = IMTTiffMake(nativePath(tiffPath), rec, page.bits());
    return finish(r, "%sSuccess");
  } catch (const std::bad_alloc&) {
    return finish(IMG_ERR_MEMORY, "%sｲﾒｰｼﾞ展開ﾒﾓﾘ獲得ｴﾗｰ");
  }
}

NV_ENTRY int32_t ImgCmmtChk(const char* psfPath, const char* comment) {
  imgLog(IMG_OK, "%sCall", kCoverPrefix);
  if (!psfPath || !*psfPath) return finish(IMG_ERR_FILE, "%sPSFﾌｧｲﾙﾊﾟｽ名ｴﾗｰ(ｿｰｽ)");
  try {
    PsfTemplate t(nativePath(psfPath));
    // The fonts are measured on a page like the one the sheet is drawn on.
    Surface page = coverPage(t);
    if (!page) return finish(IMG_ERR_MEMORY, "%sｲﾒｰｼﾞ展開ﾒﾓﾘ獲得ｴﾗｰ");
    DeviceContext dc(page);
    bool fits = commentFits(dc, t, comment ? comment : "");
    return finish(fits ? IMG_OK : IMG_ERR_COMMENT, "%sSuccess");
  } catch (const std::bad_alloc&) {
    return finish(IMG_ERR_MEMORY, "%sｲﾒｰｼﾞ展開ﾒﾓﾘ獲得ｴﾗｰ");
  }
}
