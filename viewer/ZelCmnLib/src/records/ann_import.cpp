// The viewer's annotation records from the file library's: an area into
// an annotation-info record, an item with its parts.  The records come
// from documents other users made: every size, count and slot is checked
// against its block before it is read, and a damaged item fails alone.
#include <fcntl.h>
#include <sys/stat.h>
#include <plat/export.h>
#include <unistd.h>
#include <zelcmn/ann_convert.h>
#include <zelcmn/annotation.h>
#include <zelcmn/annotation_parts.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "records/ann_convert.h"
#include "records/ant_block.h"
#include "records/ant_common.h"
#include "records/ant_files.h"
#include "records/ant_units.h"
#include "base/gen.h"

namespace zel::anncv {
namespace {

constexpr int32_t kBookmarkRead = 100;  // an area or item kind read as 12 (areas: 3)
// An item of this kind is renumbered to II_ITEM_ACTIVE by addItem before its kind is used.
constexpr int32_t kActiveRead = 101;
constexpr uint32_t kBookmarkArea = 3;

// The bytes a record may be read through: its own size, when its block
// holds it and it holds the record's head.
uint64_t readable(const void* record, uint64_t head) {
  // The block is measured before the record's first four bytes are read as its size, so a tiny
  // block is refused without touching it. A result of 0 means unreadable. With a head of 100 and a
  // block of 200, a stated size of 150 is returned, while 90 (shorter than the head) and 250 (past
  // the block) both give 0.
  uint64_t capacity = iiGlobalSize(const_cast<void*>(record));
  if (capacity < 4) return 0;
  uint32_t size = *static_cast<const uint32_t*>(record);
  if (size < head || size > capacity) return 0;
  return size;
}

// The fixed head is checked first, because the kind and text length may be read only once it is
// known to be there. The sum is made in 64 bits, so a length near the 32-bit limit cannot wrap
// around and pass.
bool soundText(const II_ANNOTEXT* t) {
  uint64_t size = readable(t, II_ANNOTEXT_TEXT);
  return size && iiIsTextPart(t->dwPartKind) && uint64_t(II_ANNOTEXT_TEXT) + t->dwTextLen <= size;
}
bool soundFigure(const II_ANNOFIG* g) { return readable(g, II_ANNOFIG_SIZE) && g->dwPartKind == II_PART_FIGURE; }
bool soundStamp(const II_ANNOSTAMP* s) {
  uint64_t size = readable(s, II_ANNOSTAMP_BITS);
  // At most 256 colours are let through because stampPart copies them into a table of exactly that
  // many entries.
  if (!size || s->dwPartKind != II_PART_STAMP || s->wNumColors > 256) return false;
  if (s->dwNumHPxl == 0 || s->dwNumVPxl == 0 || s->dwNumHPxl > 65535 || s->dwNumVPxl > 65535) return false;
  // The line length is worked out again from depth and width and must equal the stated one; a row
  // of 0 refuses the stamp. The pixel lines must fit in dwImgSize, and dwImgSize in the record, so
  // the bits can be handed on without another check.
  uint64_t row = gen::rowBytes(int32_t(s->dwBpp), s->dwNumHPxl);
  return row && s->dwLineBytes == row && s->dwNumLines == s->dwNumVPxl &&
         uint64_t(s->dwLineBytes) * s->dwNumLines <= s->dwImgSize &&
         uint64_t(II_ANNOSTAMP_BITS) + s->dwImgSize <= size;
}
bool soundFile(const II_ANNOFILE* f) {
  uint64_t size = readable(f, II_ANNOFILE_DATA);
  return size && f->dwPartKind == II_PART_FILE && uint64_t(II_ANNOFILE_DATA) + f->dwDataLen <= size;
}

// The slots of a record of `size` bytes whose slots start at `head`.
uint64_t slotsIn(uint64_t size, uint64_t head, uint32_t count) {
  // The stated count is cut to the slots that really fit behind the head. With room for three
  // slots, a count of 1000 gives 3 and a count of 2 gives 2.
  return size < head ? 0 : std::min<uint64_t>(count, (size - head) / II_MEMBLK_SIZE);
}

// Both axes get the same resolution at full zoom (10000), so a single length converts alike
// whichever way it points.
int32_t fromPixels(int32_t v, uint32_t res) { return units::fromView({v, 0}, {res, res, 10000}).x; }

// MulDiv(v, 72, res): rounded half away from zero.
int32_t points(int32_t v, uint32_t res) {
  // A resolution of 0 counts as 1 to keep the division valid. At 144 dpi a height of 1 is half a
  // point: (144 + 144) / 288 gives 1, and -1 gives -1 by the mirrored branch.
  int64_t r = std::max<int64_t>(res, 1), p = int64_t(v) * 72;
  return units::clamp32(p >= 0 ? (2 * p + r) / (2 * r) : -((-2 * p + r) / (2 * r)));
}

// Builds a text part from a checked record. On failure *out stays null and a part already made is
// freed, so the caller has nothing to clean up. The part keeps the record's own position; addItem
// later replaces it with the item's box.
int32_t textPart(ZelAntText** out, const II_ANNOTEXT* t, uint32_t xres, uint32_t yres) {
  *out = nullptr;
  // A damaged record gets ZEL_FLIB_NO_AREA, the one code on which the area import skips the item
  // and goes on.
  if (!soundText(t)) return ZEL_FLIB_NO_AREA;
  // The finer of the two resolutions serves for both font height and width.
  uint32_t res = std::max(xres, yres);
  ZelAntText* part = nullptr;
  if (AntCreateText(&part) != 0) return ZEL_ANT_TEXT_NO_MEMORY;
  part->x = t->lX, part->y = t->lY, part->width = t->lWidth, part->height = t->lHeight;
  part->textColor = fromBytes(t->byTextColor);
  part->backColor = fromBytes(t->byBackColor);
  // Lines travel as zero-separated text; the part takes 0x12 separators.
  std::string text(t->szText, t->dwTextLen);
  while (!text.empty() && text.back() == 0) text.pop_back();
  // Without this the C string passed to AntSetTextString would end at the first line. "one\0two"
  // becomes "one", 0x12, "two"; zeros at the end were dropped before, so they add no empty lines.
  std::replace(text.begin(), text.end(), '\0', '\x12');
  LOGFONTA lf{};
  lf.lfHeight = points(t->lfHeight, res), lf.lfWidth = points(t->lfWidth, res);
  lf.lfEscapement = t->lfEscapement, lf.lfOrientation = t->lfOrientation, lf.lfWeight = t->lfWeight;
  lf.lfItalic = t->lfItalic, lf.lfUnderline = t->lfUnderline, lf.lfStrikeOut = t->lfStrikeOut;
  lf.lfCharSet = t->lfCharSet, lf.lfOutPrecision = t->lfOutPrecision, lf.lfClipPrecision = t->lfClipPrecision;
  lf.lfQuality = t->lfQuality, lf.lfPitchAndFamily = t->lfPitchAndFamily;
  // At most one byte less than the field is copied into the zeroed structure, so the face name
  // stays terminated even when the record's name has no zero.
  std::memcpy(lf.lfFaceName, t->szFaceName, strnlen(t->szFaceName, sizeof lf.lfFaceName - 1));
  if (AntSetTextString(part, text.c_str()) != 0 || AntSetTextFont(part, &lf) != 0) {
    AntFreeText(part);
    return ZEL_ANT_TEXT_NO_MEMORY;
  }
  // The kind number itself is stored as the alignment; soundText has already limited it to the
  // text kinds.
  part->alignment = int32_t(t->dwPartKind);
  *out = part;
  return 0;
}

// Copies the figure with position, run and arrow sizes still in the record's units. addItem
// rescales them afterwards, since the resolution is not known here.
int32_t drawPart(ZelAntDraw** out, const II_ANNOFIG* g) {
  *out = nullptr;
  if (!soundFigure(g)) return ZEL_FLIB_NO_AREA;
  ZelAntDraw* part = nullptr;
  if (AntCreateDraw(&part) != 0) return ZEL_ANT_DRAW_NO_MEMORY;
  part->startX = g->lX, part->startY = g->lY, part->runX = g->lWidth, part->runY = g->lHeight;
  part->lineColor = fromBytes(g->byLineColor);
  part->lineStyle = g->lStyle;
  part->lineWeight = g->lLineWidth;
  part->fillColor = fromBytes(g->byFillColor);
  // One word packs four values: fill mode in bits 0-1, arrow style in bits 4-7, length in bits
  // 8-19 and half width in bits 20-31. For 0x00A01410 that is fill 0, style 0x10, length 20 and
  // half width 10.
  part->fillMode = int32_t(g->dwArrow & 0x3);
  part->arrowStyle = int32_t(g->dwArrow & 0xF0);
  part->arrowHalfWidth = int32_t(g->dwArrow >> 20 & 0xFFF);
  part->arrowLength = int32_t(g->dwArrow >> 8 & 0xFFF);
  *out = part;
  return 0;
}

// Writes the record's pixels to a new bitmap file and makes a part that points to it. The file is
// made first, so until the part exists a failure must release it directly; afterwards freeing the
// part does that.
int32_t stampPart(ZelAntStamp** out, const II_ANNOSTAMP* s) {
  *out = nullptr;
  if (!soundStamp(s)) return ZEL_FLIB_NO_AREA;
  std::string file = antfiles::makeFile(gen::userTempFolder(), antfiles::kStampPrefix);
  if (file.empty()) return ZEL_ANT_STAMP_FILE;
  ZelAntStamp* part = nullptr;
  if (AntCreateStamp(&part) != 0) {
    antfiles::release(file);
    return ZEL_ANT_STAMP_NO_MEMORY;
  }
  part->x = s->lX, part->y = s->lY, part->width = s->lWidth, part->height = s->lHeight;
  part->transparentColor = fromBytes(s->byTransColor);
  part->transparentRange = int32_t(s->dwTransFlag);
  AntSetStampPath(part, file.c_str());
  RGBQUAD table[256] = {};
  // The record stores red, green, blue, and RGBQUAD starts with blue, so the three bytes are taken
  // in reverse. Entries past wNumColors stay black.
  for (uint32_t i = 0; i < s->wNumColors; ++i)
    table[i] = RGBQUAD{s->byPalette[3 * i + 2], s->byPalette[3 * i + 1], s->byPalette[3 * i], 0};
  ZelBmpHandle* bmp = nullptr;
  // The product of line length and line count cannot overflow here: soundStamp compared it in 64
  // bits with the 32-bit dwImgSize.
  int32_t r = ZelBmpCreateHandle(&bmp, "", int32_t(s->dwImgType & 0xFFFF), int32_t(s->dwNumHPxl),
                                 int32_t(s->dwNumVPxl), int32_t(s->dwBpp), s->wNumColors, table, 400, 400,
                                 s->dwLineBytes * s->dwNumLines, s->byBits);
  if (!r) r = ZelBmpSaveBmpFile(bmp, file.c_str());
  ZelBmpDeleteHandle(bmp);
  if (r) {
    AntFreeStamp(part);  // deletes its file
    return r;
  }
  *out = part;
  return 0;
}

// The extension of the source file's name when it is a short plain one
// (".pdf"): letters and digits only, so that it can neither leave the
// folder nor make the copy run.
std::string plainExtension(std::string_view source) {
  // Both separators count, as the name may come from either kind of system: "C:\docs\a.PDF" gives
  // ".PDF".
  size_t slash = source.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? source : source.substr(slash + 1);
  size_t dot = name.rfind('.');
  // A name that only starts with a dot, or has two dots in a row before the extension, yields
  // none: ".pdf" and "a..pdf" both give "".
  if (dot == std::string_view::npos || dot == 0 || name[dot - 1] == '.') return {};
  std::string_view ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > 8) return {};
  for (char c : ext)
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  return "." + std::string(ext);
}

// The linked file's bytes in a new owner-only file of the folder, named
// "Ze..." with the source file's extension.
int32_t activePart(ZelAntActive** out, const std::string& folder, const char* title, const char* source,
                   const void* bytes, uint64_t size) {
  *out = nullptr;
  // makeFile reserves a unique name first; the extension is then put on by linking the same file
  // under a second name and dropping the first.
  std::string temp = antfiles::makeFile(folder, "Ze");
  if (temp.empty()) return ZEL_ACTIVE_NO_COPY;
  std::string base = temp;
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".tmp") == 0) base.resize(base.size() - 4);
  std::string extension = plainExtension(source);
  // Without a usable extension the file keeps its temporary name. Otherwise "Ze12.tmp" with source
  // "plan.pdf" becomes "Ze12.pdf".
  std::string target = extension.empty() ? temp : base + extension;
  if (target != temp) {
    // link() refuses an existing name: the copy is always a new file.
    if (::link(temp.c_str(), target.c_str()) != 0) {
      antfiles::release(temp);
      return ZEL_ACTIVE_NO_COPY;
    }
    // The old name goes and the new one is registered with antfiles, so that the file stays known
    // as the library's under the name the part will hold.
    antfiles::release(temp);
    antfiles::adopt(target);
  }
  // O_NOFOLLOW makes the open fail if the name has become a symbolic link, and the mode is set
  // before the first byte is written.
  int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  bool written = fd >= 0 && ::fchmod(fd, 0600) == 0;
  // A write may take fewer bytes than asked, so the loop goes on from where it stopped. A result
  // of 0 or less ends it as a failure, and a size of 0 leaves an empty file.
  for (uint64_t done = 0; written && done < size;) {
    ssize_t n = ::write(fd, static_cast<const char*>(bytes) + done, size - done);
    written = n > 0;
    if (written) done += uint64_t(n);
  }
  if (fd >= 0) ::close(fd);
  ZelAntActive* part = nullptr;
  // The target path is passed as null on purpose: with a path AntCreateActive would make a second
  // copy. The paths are filled in below instead.
  if (!written || AntCreateActive(&part, title, nullptr) != 0) {
    antfiles::release(target);
    // The flag tells the two failures apart: bytes not written, or no part for them. Either way
    // the new file is removed.
    return written ? ZEL_ACTIVE_NO_MEMORY : ZEL_ACTIVE_FILE;
  }
  // Once copyPath is set the part owns the file, and AntFreeActive removes it.
  putText(part->copyPath, target.c_str());
  putText(part->targetPath, source);
  *out = part;
  return 0;
}

// The folder the files of imported parts go to: the record's own (its
// name) when it is one, else the user's temporary folder.
std::string partsFolder(const ZelAntInfo* info) {
  std::string name = info->name;
  std::error_code ec;
  // The error_code form does not throw; a name that cannot be examined just counts as no folder.
  if (!name.empty() && std::filesystem::is_directory(name, ec)) return name;
  return gen::userTempFolder();
}

// Borrowed pointers into the item's own sub-records, null where a type is absent. They are valid
// only while the item's blocks are.
struct Parts {
  const II_ANNOTEXT* text = nullptr;
  const II_ANNOFIG* figure = nullptr;
  const II_ANNOSTAMP* stamp = nullptr;
  const II_ANNOFILE* file = nullptr;
};

// The first sub-record of each type among the item's slots in use.
bool classify(const II_ANNOITEM* item, uint64_t size, Parts& p) {
  for (uint64_t i = 0; i < slotsIn(size, II_ANNOITEM_HEAD, item->dwNumParts); ++i) {
    auto* part = static_cast<const II_ANNOPART*>(childOf(item->Part[i]));
    if (!part || !readable(part, sizeof(II_ANNOPART))) continue;
    uint32_t type = part->dwPartKind;
    // A further sub-record of a type already found matches no branch and is ignored.
    if (iiIsTextPart(type) && !p.text) p.text = reinterpret_cast<const II_ANNOTEXT*>(part);
    else if (type == II_PART_FIGURE && !p.figure) p.figure = reinterpret_cast<const II_ANNOFIG*>(part);
    else if (type == II_PART_STAMP && !p.stamp) p.stamp = reinterpret_cast<const II_ANNOSTAMP*>(part);
    else if (type == II_PART_FILE && !p.file) p.file = reinterpret_cast<const II_ANNOFILE*>(part);
  }
  return true;
}

// Finds the text that stands in for a linked file. The first II_PART_TEXT decides: if it is
// damaged the result is null, and later slots are not tried.
const II_ANNOTEXT* companionText(const II_ANNOITEM* companion) {
  uint64_t size = readable(companion, II_ANNOITEM_HEAD);
  if (!size) return nullptr;
  for (uint64_t i = 0; i < slotsIn(size, II_ANNOITEM_HEAD, companion->dwNumParts); ++i) {
    auto* part = static_cast<const II_ANNOPART*>(childOf(companion->Part[i]));
    if (part && readable(part, sizeof(II_ANNOPART)) && part->dwPartKind == II_PART_TEXT) {
      auto* t = reinterpret_cast<const II_ANNOTEXT*>(part);
      return soundText(t) ? t : nullptr;
    }
  }
  return nullptr;
}

// Converts one item in stages: correct its frame, build its parts, build the item, fit the parts
// to it, append it. Until the item takes the parts, every failure has to free them here.
int32_t addItem(ZelAntInfo* info, II_ANNOITEM* item, II_ANNOITEM* companion) {
  if (!info) return ZEL_INFO_NONE;
  uint64_t size = readable(item, II_ANNOITEM_HEAD);
  if (!size) return ZEL_FLIB_NO_AREA;
  // One resolution, the finer one, is used for both axes in all conversions below.
  uint32_t res = std::max(info->xres, info->yres);
  int32_t ax = 0, ay = 0, areaWidth = 0, areaHeight = 0;
  AntGetAreaOrigin(info, &ax, &ay, res, res, 10000);
  AntGetAreaSize(info, &areaWidth, &areaHeight, res, res, 10000);
  areaWidth = std::max(areaWidth, 1), areaHeight = std::max(areaHeight, 1);
  // The kind is changed in the caller's record, not in a copy, so the caller sees the new number
  // afterwards.
  if (item->dwItemKind == uint32_t(kBookmarkRead)) item->dwItemKind = II_ITEM_BOOKMARK;
  if (item->dwItemKind == uint32_t(kActiveRead)) item->dwItemKind = II_ITEM_ACTIVE;
  int32_t kind = int32_t(item->dwItemKind);
  if (kind == ZEL_ANT_BOOKMARK) {
    // A bookmark's area may have no size: the 1 put in above for an empty side goes back to 0.
    if (areaWidth == 1) areaWidth = 0;
    if (areaHeight == 1) areaHeight = 0;
  }
  Parts p;
  classify(item, size, p);
  // A file carried by the item itself wins; the companion is looked at only when there is none.
  const II_ANNOTEXT* linkText = p.file || !companion ? nullptr : companionText(companion);

  Rect f{item->lX, item->lY, item->lWidth, item->lHeight};
  if (kind == ZEL_ANT_LINE && p.figure && soundFigure(p.figure)) {
    // A line's frame in the file also covers its arrowhead or thickness, which must come off to
    // get the line itself. With an arrow, the sign of the run on each axis picks whether offset a
    // or b moves the corner, and the frame shrinks by the distance between the two.
    if (p.figure->dwArrow & 0xF0) {
      int32_t a[2] = {}, b[2] = {};
      lineDrawOffsets(*p.figure, a, b);
      int32_t cx = p.figure->lWidth < 0 ? b[0] : a[0], cy = p.figure->lHeight < 0 ? b[1] : a[1];
      f.x -= cx, f.width -= std::abs(a[0] - b[0]);
      f.y -= cy, f.height -= std::abs(b[1] - a[1]);
    } else if (p.figure->lLineWidth > 0) {
      // For a thickness of 4 the border is 3: a frame at x 10 with width 50 becomes x 13 with
      // width 44.
      int32_t w = p.figure->lLineWidth, border = w / 2 + 1;
      f.x += border, f.y += border, f.width -= w + 2, f.height -= w + 2;
    }
  }
  // Kept from before fromFile, which also takes the rotation and the area: the line's run below is
  // built from the file's own measure.
  int32_t lineWidth = f.width, lineHeight = f.height;
  Rect r = fromFile(f, int32_t(item->dwRotation), ax, ay, areaWidth, areaHeight);

  ZelAntText* text = nullptr;
  ZelAntDraw* draw = nullptr;
  ZelAntStamp* stamp = nullptr;
  ZelAntActive* active = nullptr;
  // Parts not made yet are still null, so this one clean-up serves every failure up to the point
  // where the item takes them.
  auto drop = [&] { AntFreeText(text), AntFreeDraw(draw), AntFreeStamp(stamp), AntFreeActive(active); };
  int32_t e = 0;
  // Each step runs only while no error is set, so the first failure is the one reported.
  if (p.text) e = textPart(&text, p.text, info->xres, info->yres);
  if (!e && p.figure) e = drawPart(&draw, p.figure);
  if (!e && p.stamp) e = stampPart(&stamp, p.stamp);
  if (!e && p.file) {
    e = soundFile(p.file) ? activePart(&active, partsFolder(info), p.file->szName, p.file->szFileName, p.file->byData,
                                       p.file->dwDataLen)
                          : ZEL_FLIB_NO_AREA;
  } else if (!e && linkText) {
    // In the companion's text record the face name holds the source file's name and the text holds
    // the file's bytes. The name may fill its field without a zero, hence the bounded length.
    std::string source(linkText->szFaceName, strnlen(linkText->szFaceName, sizeof linkText->szFaceName));
    e = activePart(&active, partsFolder(info), "", source.c_str(), linkText->szText, linkText->dwTextLen);
  }
  if (e) {
    drop();
    return e;
  }
  // One byte longer than the field and zeroed, so the title ends properly even when the record
  // fills every byte.
  char title[sizeof item->szItemText + 1] = {};
  std::memcpy(title, item->szItemText, sizeof item->szItemText);
  ZelAntItem* made = nullptr;
  e = AntBuildItem(&made, int32_t(item->dwAttr1), int32_t(item->dwAttr2), kind, int32_t(item->dwLayer), r.x, r.y,
                   r.height, r.width, title, nullptr, nullptr, nullptr, nullptr, res, res, areaWidth, areaHeight,
                   10000, nullptr);
  if (e) {
    drop();
    return e;
  }
  made->rotation = int32_t(item->dwRotation);
  // Parts are placed relative to their item, so the box starts at 0, 0. It replaces the positions
  // that the part builders copied from the record.
  Rect box{0, 0, made->width, made->height};
  if (text) {
    text->x = box.x, text->y = box.y, text->width = box.width, text->height = box.height;
  }
  if (draw) {
    if (kind == ZEL_ANT_LINE) {
      // A line drawn backwards starts at the far side and runs in the negative direction: a record
      // width below 0 with a line width of 120 gives start 120 and run -120.
      Rect run{p.figure->lWidth < 0 ? lineWidth : 0, p.figure->lHeight < 0 ? lineHeight : 0,
               p.figure->lWidth < 0 ? -lineWidth : lineWidth, p.figure->lHeight < 0 ? -lineHeight : lineHeight};
      AntSetDrawStartFromView(draw, run.x, run.y, res, res, 10000);
      AntSetDrawRunFromView(draw, run.width, run.height, res, res, 10000);
    } else {
      draw->startX = 0, draw->startY = 0, draw->runX = box.width, draw->runY = box.height;
    }
    // Only now are the arrow sizes, unpacked from the record as pixels, turned into the part's
    // units.
    draw->arrowHalfWidth = fromPixels(draw->arrowHalfWidth, res);
    draw->arrowLength = fromPixels(draw->arrowLength, res);
  }
  if (stamp) {
    stamp->x = box.x, stamp->y = box.y, stamp->width = box.width, stamp->height = box.height;
  }
  // From here the parts belong to the item, so a failed append goes through AntFreeItem and no
  // longer through drop.
  made->text = text, made->draw = draw, made->stamp = stamp, made->active = active;
  if ((e = AntAppendItem(info, made)) != 0) {
    AntFreeItem(made);
    return e;
  }
  return 0;
}

}  // namespace
}  // namespace zel::anncv

NV_ENTRY int32_t ZelFLib5AddItemByAnnItemInfo(ZelAntInfo* info, II_ANNOITEM* item, II_ANNOITEM* companion) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&] { return zel::anncv::addItem(info, item, companion); });
}

// Builds the info for one area, then adds its items, each paired with the companion's item in the
// same slot. *out is set only when the whole loop has passed.
NV_ENTRY int32_t ZelFLib5CreateAntInfoByAnnGrpInfo(ZelAntInfo** out, II_ANNOAREA* area, II_ANNOAREA* companion,
                                                   int32_t expectedKind, uint32_t xres, uint32_t yres) {
  return plat::guardedEntry(ZEL_INFO_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_INFO_NONE;
    *out = nullptr;
    uint64_t size = zel::anncv::readable(area, II_ANNOAREA_HEAD);
    if (!size) return ZEL_FLIB_NO_AREA;
    if (area->dwAreaKind == uint32_t(zel::anncv::kBookmarkRead)) area->dwAreaKind = zel::anncv::kBookmarkArea;
    // An area of another kind is no error: the result is 0 with *out null, so callers must look at
    // both. The renumbering above comes first, so 100 compares as 3.
    if (int32_t(area->dwAreaKind) != expectedKind) return 0;
    uint32_t res = std::max(xres, yres);
    ZelAntInfo* info = nullptr;
    std::string folder = zel::gen::userTempFolder();
    if (int32_t r = AntBuildInfo(&info, nullptr, int32_t(area->dwAreaKind), folder.c_str(), area->lX, area->lY,
                                 area->lWidth, area->lHeight, res, res, 10000))
      return r;
    // The true resolutions are stored before the loop because addItem reads them from the info.
    info->xres = xres, info->yres = yres;
    uint64_t companionSize = zel::anncv::readable(companion, II_ANNOAREA_HEAD);
    // A missing or damaged companion counts as having no slots, and the items are then imported
    // without partners.
    uint64_t companions = companionSize ? zel::anncv::slotsIn(companionSize, II_ANNOAREA_HEAD, companion->dwNumItems) : 0;
    for (uint64_t i = 0; i < zel::anncv::slotsIn(size, II_ANNOAREA_HEAD, area->dwNumItems); ++i) {
      auto* item = static_cast<II_ANNOITEM*>(zel::anncv::childOf(area->Item[i]));
      if (!item) continue;
      auto* partner = i < companions ? static_cast<II_ANNOITEM*>(zel::anncv::childOf(companion->Item[i])) : nullptr;
      // A damaged item is left out; the others of the page still load.
      int32_t r = zel::anncv::addItem(info, item, partner);
      // This also covers an item with one damaged part: addItem has freed what it built, and the
      // item is dropped whole.
      if (r == ZEL_FLIB_NO_AREA) continue;
      // Other errors, such as lack of memory, give up the area and free the items already added.
      if (r) {
        AntFreeInfo(info);
        return r;
      }
    }
    *out = info;
    return 0;
  });
}

// Makes a text part on its own; with no item to fit it to, it keeps the record's position and
// size.
NV_ENTRY int32_t ZelFLib5CreateAntTextInfoByAnnTxtInfo(ZelAntText** out, const II_ANNOTEXT* text, uint32_t xres,
                                                       uint32_t yres) {
  return plat::guardedEntry(ZEL_ANT_TEXT_NO_MEMORY, [&] {
    return out ? zel::anncv::textPart(out, text, xres, yres) : ZEL_ANT_TEXT_NO_MEMORY;
  });
}

// The arrow sizes stay in the record's pixels here, as only addItem converts them.
NV_ENTRY int32_t ZelFLib5CreateDrawInfoByAnnFigInfo(ZelAntDraw** out, const II_ANNOFIG* figure) {
  return plat::guardedEntry(ZEL_ANT_DRAW_NO_MEMORY,
                            [&] { return out ? zel::anncv::drawPart(out, figure) : ZEL_ANT_DRAW_NO_MEMORY; });
}

// The new part comes with a bitmap file of its own in the user's temporary folder, which lasts
// until the part is freed.
NV_ENTRY int32_t ZelFLib5CreateStampInfoByAnnStampInfo(ZelAntStamp** out, const II_ANNOSTAMP* stamp) {
  return plat::guardedEntry(ZEL_ANT_STAMP_NO_MEMORY,
                            [&] { return out ? zel::anncv::stampPart(out, stamp) : ZEL_ANT_STAMP_NO_MEMORY; });
}
