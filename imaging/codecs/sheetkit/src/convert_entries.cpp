// The conversion entry: every page of a fax TIFF decoded, halved where the
// mode asks, stretched to the target resolution and width, and coded again.
#include <sheetkit/sheetkit.h>

#include <new>

#include <plat/gfx.h>

#include <plat/file.h>

#include "bytes.h"
#include "fine_to_std.h"
#include "img_log.h"
#include "page_decode.h"
#include "paths.h"
#include "shell_user.h"
#include "tiff_make.h"
#include "tiff_read.h"

using plat::gfx::PixelFormat;
using plat::gfx::rowBytes;
using plat::gfx::Size;
using plat::gfx::Surface;
using sheetkit::Bytes;
using sheetkit::DecodedPage;
using sheetkit::imgLog;
using sheetkit::IMT_PAGEREC;
using sheetkit::IMTImageDec;
using sheetkit::IMTTiffMake;
using sheetkit::IMTTiffRead;
using sheetkit::kInitialPageBytes;
using sheetkit::knownMode;
using sheetkit::modeResolution;
using sheetkit::nativePath;
using sheetkit::ShellUserIdentity;
using sheetkit::stretchPage;
using sheetkit::targetSize;

namespace {

constexpr const char* kConvertPrefix = "<ImgFineToStd>  :";

}  // namespace

NV_ENTRY int32_t ImgFineToStd(const char* source, const char* destination, int32_t mode) {
  imgLog(IMG_OK, "%sCall", kConvertPrefix);
  auto finish = [](int32_t code, const char* message, int size = 0) {
    imgLog(code, message, kConvertPrefix, size);
    return code;
  };
  if (!source || !*source) return finish(IMG_ERR_FILE, "%sTIFFﾌｧｲﾙﾊﾟｽ名ｴﾗｰ(ｿｰｽ)");
  if (!destination || !*destination) return finish(IMG_ERR_FILE, "%sTIFFﾌｧｲﾙﾊﾟｽ名ｴﾗｰ(ﾃﾞｨｽﾄﾈｰｼｮﾝ)");
  ShellUserIdentity identity;
  if (!identity.taken()) return finish(IMG_ERR_IDENTITY, "%sSuccess");
  try {
    const std::string from = nativePath(source), to = nativePath(destination);
    DecodedPage page;
    page.bits.reserve(kInitialPageBytes);
    IMT_PAGEREC rec;
    // The fax tools pass only the modes of the table; any other converts as
    // mode 0 does.
    rec.mode = knownMode(mode) ? mode : IMG_MODE_AS_SOURCE;
    mode = rec.mode;
    rec.pageNumber = 1;
    // The source is read once: the pages are decoded from that image, so
    // the destination may even replace the source.
    Bytes image;
    if (IMTTiffRead(from, image) != IMG_OK) {
      imgLog(IMG_ERR_READ, "IMTImageDec     :TIFFﾌｧｲﾙ(%s)ﾘｰﾄﾞｴﾗｰ", from.c_str());
      return finish(IMG_ERR_READ, "%sSuccess");
    }
    for (;; ++rec.pageNumber) {
      if (int32_t r = IMTImageDec(from, image, rec, page); r != IMG_OK) return finish(r, "%sSuccess");
      if (rec.noPage) break;
      const int32_t xres = rec.xResolution, yres = rec.yResolution;
      auto target = modeResolution(mode);
      Size size = targetSize(mode, rec.width, rec.length, xres, yres);
      if (size.width <= 0 || size.height <= 0 || size.height > 65535) return finish(IMG_ERR_ENCODE, "%sSuccess");
      Surface decoded = Surface::wrap(page.bits.data(), rec.width, rec.length, PixelFormat::Mono1, page.rowBytes);
      Surface converted = stretchPage(decoded, mode, size);
      if (!decoded || !converted) {
        int bytes = int(rowBytes(size.width, PixelFormat::Mono1) * size_t(size.height));
        return finish(IMG_ERR_MEMORY, "%sｲﾒｰｼﾞ展開ﾒﾓﾘ2獲得ｴﾗｰ(ｻｲｽﾞ:%d)", bytes);
      }
      rec.width = size.width;
      rec.length = size.height;
      rec.xResolution = target ? target->x : xres;
      rec.yResolution = target ? target->y : yres;
      rec.invert = 0;
      if (int32_t r = IMTTiffMake(to, rec, converted.bits()); r != IMG_OK) return finish(r, "%sSuccess");
    }
  } catch (const std::bad_alloc&) {
    return finish(IMG_ERR_MEMORY, "%sｲﾒｰｼﾞ展開ﾒﾓﾘ獲得ｴﾗｰ(ｻｲｽﾞ:%d)", int(kInitialPageBytes));
  }
  return finish(IMG_OK, "%sSuccess");
}
