#include "page_files.h"

#include <plat/last_error.h>
#include <plat/regular_file.h>

#include <cstdio>
#include <cstring>

#include "raw_page.h"

namespace pageglass {

FileKind ClassifyExtension(std::string_view ext) {
  for (std::string_view e : {"tif", "TIF", "tiff", "TIFF", "tif ", "TIF "}) {
    if (ext == e) return FileKind::Tiff;
  }
  if (ext == "bmp" || ext == "BMP") return FileKind::Bmp;
  if (ext == "img" || ext == "IMG") return FileKind::TestImage;
  return FileKind::Unknown;
}

FileContent ClassifyContent(const std::string& path) {
  FileContent c;
  File f;
  // Only a regular file holds a page: a folder holds none, and the open of a
  // pipe would wait for a writer without end.
  if (!isOk(plat::file::openRegularRead(f, path))) return c;
  unsigned char head[8] = {};
  size_t got = 0;
  if (!isOk(f.readSome(head, sizeof head, got))) return c;
  const auto starts = [&](const char* magic, size_t n) { return got >= n && std::memcmp(head, magic, n) == 0; };
  if (starts("II*\0", 4) || starts("MM\0*", 4)) c.kind = FileKind::Tiff;
  else if (starts("LOUPEIMG", 8)) c.kind = FileKind::TestImage;
  else if (starts("BM", 2)) c.kind = FileKind::Bmp;
  else if (starts("\x89PNG\r\n\x1a\n", 8)) c.otherFormat = "PNG";
  else if (starts("\xff\xd8\xff", 3)) c.otherFormat = "JPEG";
  else if (plat::file::startsAsGif(std::span<const uint8_t>(head, got))) c.otherFormat = "GIF";
  else if (starts("%PDF-", 5)) c.otherFormat = "PDF";
  else if (starts("II+\0", 4) || starts("MM\0+", 4)) c.otherFormat = "BigTIFF";
  return c;
}

std::string_view extensionOf(std::string_view path) {
  size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
}

std::string_view titleOf(std::string_view path) {
  size_t sep = path.find_last_of("/\\");
  return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

ReadResult readPage(const FileContext& ctx, FileKind kind, const std::string& source, int page,
                    const std::string& raw) {
  switch (kind) {
    case FileKind::Tiff: return LoadTiffPage(ctx, source, page, raw);
    case FileKind::Bmp: return LoadBmpPage(ctx, source, raw);
    case FileKind::TestImage: return LoadTestImage(ctx, source, raw);
    default: return ReadResult{};
  }
}

bool openSource(const FileContext& ctx, const std::string& source, const std::string& raw, File& src) {
  if (isOk(plat::file::openRegularRead(src, source))) return true;
  ctx.boxes.show("File Not Found !", "Open");
  std::remove(raw.c_str());
  return false;
}

bool createFile(const FileContext& ctx, const std::string& path, const char* caption, File& out) {
  // A write into the file that finds no room leaves that as the last error
  // (finishSave tells it): none is left from before.
  plat::SetLastError(0);
  if (isOk(out.create(path))) return true;
  ctx.boxes.show("Cannot Open File !", caption);
  return false;
}

bool openCurrentPage(const FileContext& ctx, const SaveJob& job, RawPageReader& in) {
  in = RawPageReader(job.currentRaw, job.state.page.width);
  if (in) return true;
  ctx.boxes.show("File Not Found !", "Open");
  return false;
}

bool finishSave(const FileContext& ctx, const SaveJob& job, bool ok, bool told) {
  if (ok && isOk(plat::file::replace(job.output, job.target))) return true;
  std::remove(job.output.c_str());
  // A write or move that failed (no room in the temporary folder or at the
  // target, a short write) is told, with the system's words when there are
  // any; a page or codec failure has been told where it happened.  The
  // target stays as it was.
  const std::string why = plat::systemMessage(plat::GetLastError());
  if (!ok && told && why.empty()) return false;
  ctx.boxes.show("Cannot Write File !\n" + job.target + (why.empty() ? "" : "\n" + why), "Save");
  return false;
}

}  // namespace pageglass
