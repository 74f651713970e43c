// The stamp part: a bitmap kept in a stamp file that the part owns.
#include <plat/export.h>
#include <plat/text.h>
#include <sys/stat.h>
#include <zelcmn/annotation_parts.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/errors.h>

#include <cstring>
#include <string>

#include "records/ant_block.h"
#include "records/ant_common.h"
#include "records/ant_files.h"
#include "records/ant_units.h"
#include "base/gen.h"

namespace {

using zel::clear;

// Manages a stamp record together with the bitmap file its path names: setting a path takes the
// file over, and changing the path or freeing the part releases it. Pixels live only in that file,
// so loading and saving go to disk each time. No two records may name the same file, so copies get
// a file of their own in the source's folder, and a take-over passes the file on instead of
// copying it.
bool exists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

NV_ENTRY int32_t AntCreateStamp(ZelAntStamp** out) {
  if (!out) return ZEL_ANT_NO_STAMP;
  *out = zel::block::make<ZelAntStamp>();
  return *out ? 0 : ZEL_ANT_STAMP_NO_MEMORY;
}

// Releases the file as well as the record. Code that has given the file to another record must
// release the record alone, as AntTakeOverStamp does.
NV_ENTRY void AntFreeStamp(ZelAntStamp* part) {
  if (!part) return;
  plat::guardedEntry([&] { zel::antfiles::release(plat::text::terminatedText(part->path)); });
  zel::block::release(part);
}

// On success the part owns the file at `path`. On failure the path was not stored, so the file
// remains the caller's to release.
NV_ENTRY int32_t AntCreateStampFromView(ZelAntStamp** out, int32_t x, int32_t y, int32_t width, int32_t height,
                                        const char* path, uint32_t transparentColor, int32_t transparentRange,
                                        uint32_t xres, uint32_t yres, uint32_t zoom) {
  if (out) *out = nullptr;
  if (!out) return ZEL_ANT_NO_STAMP;
  ZelAntStamp* part = nullptr;
  if (int32_t r = AntCreateStamp(&part); r != 0) return r;
  AntSetStampBoxFromView(part, x, y, width, height, xres, yres, zoom);
  if (int32_t r = AntSetStampPath(part, path); r != 0) {
    AntFreeStamp(part);
    return r;
  }
  AntSetStampTransparent(part, transparentColor, transparentRange);
  *out = part;
  return 0;
}

// Setting a different path releases the file the part held until then, so a caller must not go on
// using the old one.
NV_ENTRY int32_t AntSetStampPath(ZelAntStamp* part, const char* path) {
  if (!part) return ZEL_ANT_NO_STAMP;
  std::string_view given = zel::textOf(path);
  // A cut path would name another file.
  if (given.size() >= ZEL_STAMP_PATH_SIZE) return ZEL_ANT_STAMP_FILE;
  return plat::guardedEntry(ZEL_ANT_STAMP_FILE, [&] {
    std::string_view stored = plat::text::terminatedText(part->path);
    // Compared without regard to case, so setting the same path again in other letters does not
    // release the file the part is about to keep.
    if (!plat::text::iequals(stored, given)) zel::antfiles::release(stored);
    plat::text::putTerminated(part->path, given);
    return 0;
  });
}

// `out` must have room for ZEL_STAMP_PATH_SIZE bytes; no size is passed to check it against.
NV_ENTRY int32_t AntGetStampPath(const ZelAntStamp* part, char* out) {
  if (out) *out = '\0';
  if (!part) return ZEL_ANT_NO_STAMP;
  if (out) plat::text::copyToBuffer(out, ZEL_STAMP_PATH_SIZE, plat::text::terminatedText(part->path));
  return 0;
}

NV_ENTRY int32_t AntGetStampBox(const ZelAntStamp* part, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  return zel::units::getPartBox(part, ZEL_ANT_NO_STAMP, x, y, width, height);
}

// Without a view the numbers go in as the part stores them; AntSetStampBoxFromView passes a view
// to have pixels converted.
NV_ENTRY int32_t AntSetStampBox(ZelAntStamp* part, int32_t x, int32_t y, int32_t width, int32_t height) {
  return zel::units::setPartBox(part, ZEL_ANT_NO_STAMP, {x, y, width, height});
}

NV_ENTRY int32_t AntGetStampBoxForView(const ZelAntStamp* part, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                       uint32_t xres, uint32_t yres, uint32_t zoom) {
  const zel::units::View view{xres, yres, zoom};
  return zel::units::getPartBox(part, ZEL_ANT_NO_STAMP, x, y, width, height, &view);
}

NV_ENTRY int32_t AntSetStampBoxFromView(ZelAntStamp* part, int32_t x, int32_t y, int32_t width, int32_t height,
                                        uint32_t xres, uint32_t yres, uint32_t zoom) {
  const zel::units::View view{xres, yres, zoom};
  return zel::units::setPartBox(part, ZEL_ANT_NO_STAMP, {x, y, width, height}, &view);
}

NV_ENTRY int32_t AntGetStampTransparent(const ZelAntStamp* part, uint32_t* color, int32_t* range) {
  clear(color, range);
  if (!part) return ZEL_ANT_NO_STAMP;
  if (color) *color = part->transparentColor;
  if (range) *range = part->transparentRange;
  return 0;
}

NV_ENTRY int32_t AntSetStampTransparent(ZelAntStamp* part, uint32_t color, int32_t range) {
  if (!part) return ZEL_ANT_NO_STAMP;
  part->transparentColor = color;
  part->transparentRange = range;
  return 0;
}

// Reads the file on each call and keeps nothing in the part, so the caller gets a bitmap to
// delete.
NV_ENTRY int32_t AntLoadStampBitmap(const ZelAntStamp* part, ZelBmpHandle** bitmap) {
  if (bitmap) *bitmap = nullptr;
  if (!part) return ZEL_ANT_NO_STAMP;
  return ZelBmpLoadBmpFile(bitmap, part->path);
}

// Writes over the part's own file. The record itself does not change, which is why it can be
// const.
NV_ENTRY int32_t AntSaveStampBitmap(const ZelAntStamp* part, ZelBmpHandle* bitmap) {
  if (!part) return ZEL_ANT_NO_STAMP;
  return ZelBmpSaveBmpFile(bitmap, part->path);
}

NV_ENTRY int32_t AntReplicateStamp(const ZelAntStamp* source, ZelAntStamp** out) {
  if (out) *out = nullptr;
  if (!source || !out) return ZEL_ANT_NO_STAMP;
  return plat::guardedEntry(ZEL_ANT_STAMP_FILE, [&]() -> int32_t {
    ZelBmpHandle* bitmap = nullptr;
    // Loading comes first, so a source whose bitmap cannot be read fails before a new file is
    // made. AntSnapshotStamp differs here: it copies the file without decoding it and accepts a
    // missing one.
    if (int32_t r = AntLoadStampBitmap(source, &bitmap); r != 0) return r;
    std::string path = zel::antfiles::makeFile(zel::antfiles::folderOf(source->path), zel::antfiles::kStampPrefix);
    int32_t r = path.empty() ? ZEL_ANT_STAMP_FILE : 0;
    ZelAntStamp* copy = nullptr;
    // At 400 x 400 dpi and 100 percent the box passes unchanged.
    if (r == 0 &&
        (r = AntCreateStampFromView(&copy, source->x, source->y, source->width, source->height, path.c_str(),
                                    source->transparentColor, source->transparentRange, 400, 400, 10000)) != 0)
      zel::antfiles::release(path);
    if (r == 0 && (r = AntSaveStampBitmap(copy, bitmap)) != 0) {
      // The part owns the new file by now, so freeing it releases both. Clearing the pointer makes
      // the caller receive null and not a freed record.
      AntFreeStamp(copy);
      copy = nullptr;
    }
    ZelBmpDeleteHandle(bitmap);
    *out = copy;
    return r;
  });
}

NV_ENTRY int32_t AntSnapshotStamp(const ZelAntStamp* source, ZelAntStamp** out) {
  if (out) *out = nullptr;
  if (!source || !out) return ZEL_ANT_NO_STAMP;
  return plat::guardedEntry(ZEL_ANT_STAMP_FILE, [&]() -> int32_t {
    ZelAntStamp* copy = nullptr;
    if (int32_t r = AntCreateStamp(&copy); r != 0) return r;
    std::string path = zel::antfiles::makeFile(zel::antfiles::folderOf(source->path), zel::antfiles::kStampPrefix);
    if (path.empty()) {
      // The new record has no path yet, so freeing it leaves the source's file alone.
      AntFreeStamp(copy);
      return ZEL_ANT_STAMP_FILE;
    }
    // A source file that is missing is no error: the snapshot is still made, with its new file
    // left as makeFile made it. Only a copy that fails stops it.
    if (exists(source->path) && zel::gen::copyFile(source->path, path) != 0) {
      // The file and the record are released separately, because the record does not hold the path
      // until the end.
      zel::antfiles::release(path);
      AntFreeStamp(copy);
      return ZEL_ANT_STAMP_FILE;
    }
    *copy = *source;
    // Must follow the copy of the record, which brought the source's path along. With that path
    // left in, freeing the snapshot would release the live stamp's file.
    plat::text::putTerminated(copy->path, path);
    *out = copy;
    return 0;
  });
}

NV_ENTRY int32_t AntTakeOverStamp(ZelAntStamp* target, ZelAntStamp* snapshot) {
  if (!target || !snapshot) return ZEL_ANT_NO_STAMP;
  // Taking over from itself would end by releasing the record still in use.
  if (target == snapshot) return 0;
  // Releases the target's old file before its path is overwritten; after the copy below nothing
  // would remember it. If this fails, the snapshot still owns its record and file.
  if (int32_t r = AntSetStampPath(target, snapshot->path); r != 0) return r;
  *target = *snapshot;
  // The file is the target's now: only the record goes.
  zel::block::release(snapshot);
  return 0;
}
