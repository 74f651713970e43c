/*
 * Reads a finished job file into a list of pages and prints it again, working out page order and
 * copies itself. KVS_DllCall drives this: it opens the file, lets readJob build the Job, hands
 * that to printJob, then closes the file and deletes it on request. A Job holds file offsets
 * instead of page data, so the same file must stay open until printJob returns. The caller starts
 * the document beforehand and ends it afterwards. Inside, 0 means success and a kErr code failure;
 * KVS_DllCall turns this into 1 or 0 and stores the code through its error pointer.
 */
#include "rewriter.h"

#include <jobstream/jobstream.h>
#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/spool.h>

#include <cstring>

namespace rewriter {
namespace {

namespace js = jobstream;

// One item of the job file, with the data of short records.
struct FileItem {
  js::Item::Kind kind;
  uint64_t offset;
  uint32_t size;
  uint8_t letter;
  // Counts the letter as well as the data, so 2 means one data byte and 3 a 16-bit word.
  uint16_t length;
  std::vector<uint8_t> data;  // records up to 40 data bytes
};

// Lists the whole file in file order, reading 64 KiB at a time. Larger records keep just their
// offset and size, so bulk page data does not pile up in memory.
int scanFile(const plat::file::File& file, std::vector<FileItem>& items) {
  js::Reader reader;
  std::vector<uint8_t> buf(65536);
  uint64_t at = 0;
  auto drain = [&] {
    while (auto item = reader.next()) {
      FileItem f{item->kind, item->offset, item->size, item->letter, item->length, {}};
      if (item->kind == js::Item::Kind::Record && item->data.size() <= 40)
        f.data.assign(item->data.begin(), item->data.end());
      items.push_back(std::move(f));
    }
  };
  for (;;) {
    size_t n = 0;
    if (file.readSomeAt(at, buf.data(), buf.size(), n) != plat::file::Status::Ok) return kErrRead;
    if (n == 0) break;
    at += n;
    reader.feed(std::span<const uint8_t>(buf.data(), n));
    drain();
  }
  // The reader may hold back an item until it knows that no more bytes follow, so it is drained
  // once more after finish.
  reader.finish();
  drain();
  return 0;
}

bool isRecord(const FileItem& f, uint8_t letter) { return f.kind == js::Item::Kind::Record && f.letter == letter; }
uint16_t word(const FileItem& f) { return plat::bytes::le16(f.data.data()); }

// A record of the wrong length sets the fixed default for c, t, s, o, d, u and v, but leaves w, x,
// B and A as they were. When a letter comes twice, the later record wins.
void readSetting(const FileItem& f, JobSettings& s) {
  const bool byte = f.length == 2, u16 = f.length == 3;
  switch (f.letter) {
    case 'c': s.c = byte ? f.data[0] : 1; break;
    case 't': s.t = u16 ? word(f) : 0; break;
    case 's': s.s = u16 ? word(f) : 0; break;
    case 'o': s.o = byte ? f.data[0] : 1; break;
    case 'd': s.d = byte ? f.data[0] : 1; break;
    case 'u': s.u = byte ? f.data[0] : 0; break;
    case 'v': s.v = byte ? f.data[0] : 0; break;
    case 'w':
      if (byte) {
        s.w = f.data[0];
        s.hasW = true;
      }
      break;
    case 'x':
      if (byte) {
        s.x = f.data[0];
        s.hasX = true;
      }
      break;
    case 'B':
      if (byte) {
        s.B = f.data[0];
        s.hasB = true;
      }
      break;
    case 'A':
      // The job text holds at most 32 bytes; a longer record is not carried.
      if (f.length >= 1 && f.length - 1u <= kMaxJobText) {
        s.A = f.data;
        s.hasA = true;
      }
      break;
    default: break;
  }
}

enum Seen : unsigned {
  SeenJ = 1,
  SeenA = 2,
  SeenB = 4,
  SeenK = 8,
  SeenL = 16,
  SeenM = 32,
  SeenSmallM = 64,
  SeenG = 128
};
// The seven low bits, 127 together. SeenG is left out because a page without a g record simply
// gets 0.
constexpr unsigned kFirstPageNeeds = SeenJ | SeenA | SeenB | SeenK | SeenL | SeenM | SeenSmallM;

// A record of the wrong length still marks its attribute as seen, so the page gets the default
// given here and not the previous page's value.
bool readAttribute(const FileItem& f, PageEntry& p, unsigned& seen) {
  const bool byte = f.length == 2, u16 = f.length == 3;
  switch (f.letter) {
    case 'j':
      p.j = byte ? f.data[0] : 8;
      seen |= SeenJ;
      return true;
    case 'a':
      p.a = u16 ? word(f) : 0;
      seen |= SeenA;
      return true;
    case 'b':
      p.b = u16 ? word(f) : 0;
      seen |= SeenB;
      return true;
    case 'k':
      p.k = byte ? f.data[0] : 20;
      seen |= SeenK;
      return true;
    case 'l':
      p.l = byte ? f.data[0] : 128;
      seen |= SeenL;
      return true;
    case 'M':
      p.M = byte ? f.data[0] : 0;
      seen |= SeenM;
      return true;
    case 'm':
      p.m = byte ? f.data[0] : 1;
      seen |= SeenSmallM;
      return true;
    case 'g':
      p.g = f.length == 5 ? plat::bytes::le32(f.data.data()) : 0;
      seen |= SeenG;
      return true;
    default: return false;
  }
}

void inherit(PageEntry& p, const PageEntry& prev, unsigned seen) {
  if (!(seen & SeenJ)) p.j = prev.j;
  if (!(seen & SeenA)) p.a = prev.a;
  if (!(seen & SeenB)) p.b = prev.b;
  if (!(seen & SeenK)) p.k = prev.k;
  if (!(seen & SeenL)) p.l = prev.l;
  if (!(seen & SeenM)) p.M = prev.M;
  if (!(seen & SeenSmallM)) p.m = prev.m;
}

// Writes through the printer; false on a failed write.
struct Writer {
  plat::spool::Handle printer;
  bool put(const uint8_t* data, size_t size) {
    uint32_t written = 0;
    return plat::spool::writePrinter(printer, data, static_cast<uint32_t>(size), &written) == 0 && written == size;
  }
  bool put(const std::vector<uint8_t>& bytes) { return put(bytes.data(), bytes.size()); }
};

// Writes just the attributes that differ from prev, or all seven when prev is null. If k alone
// changed, the block is a single k record.
void attributeBlock(const PageEntry& p, const PageEntry* prev, std::vector<uint8_t>& out) {
  if (!prev || prev->j != p.j) js::appendByteRecord(out, 'j', p.j);
  if (!prev || prev->a != p.a) js::appendWordRecord(out, 'a', p.a);
  if (!prev || prev->b != p.b) js::appendWordRecord(out, 'b', p.b);
  if (!prev || prev->k != p.k) js::appendByteRecord(out, 'k', p.k);
  if (!prev || prev->l != p.l) js::appendByteRecord(out, 'l', p.l);
  if (!prev || prev->M != p.M) js::appendByteRecord(out, 'M', p.M);
  if (!prev || prev->m != p.m) js::appendByteRecord(out, 'm', p.m);
}

// Writes bytes of the job file, read whole into one buffer and written in
// one call.
bool copyRange(Writer& w, const plat::file::File& file, uint64_t start, uint64_t end) {
  // Without this check a reversed range would wrap to a huge buffer size.
  if (end <= start) return true;
  std::vector<uint8_t> buf(static_cast<size_t>(end - start));
  return file.readAt(start, buf.data(), buf.size()) == plat::file::Status::Ok && w.put(buf);
}

}  // namespace

// Needs the job start, an escape at byte 3 and the letter c at byte 6; bytes 4 and 5 are not
// compared. DrvSplWritePrinter therefore waits for seven stored bytes before it asks.
bool looksRendered(const uint8_t* data, size_t size) {
  return size >= 7 && std::memcmp(data, js::kJobStart, 3) == 0 && data[3] == js::kEsc && data[6] == 'c';
}

// Goes over the items twice: first for the settings, which count only ahead of the first page
// data, then for the pages. The first page must bring all its attributes, and later pages take the
// ones they lack from the page before. A file without a job end is malformed.
int readJob(const plat::file::File& file, Job& job) {
  job = Job{};
  std::vector<FileItem> items;
  if (int err = scanFile(file, items)) return err;
  if (items.empty() || items[0].kind != js::Item::Kind::JobStart) return kErrMalformed;

  // Job pass: the job-level records up to the first page data.
  size_t i = 1;
  for (; i < items.size(); ++i) {
    const FileItem& f = items[i];
    if (f.kind == js::Item::Kind::Text) {
      job.headerText.emplace_back(f.offset, f.offset + f.size);
      continue;
    }
    if (f.kind != js::Item::Kind::Record || isRecord(f, 'h') || isRecord(f, 'q')) break;
    readSetting(f, job.settings);
  }

  // Page pass.
  PageEntry cur;
  unsigned seen = 0;
  bool ended = false;
  std::vector<std::pair<uint64_t, uint64_t>> pendingText;
  for (i = 1; i < items.size() && !ended; ++i) {
    const FileItem& f = items[i];
    if (f.kind == js::Item::Kind::JobEnd) {
      ended = true;
      break;
    }
    if (f.kind == js::Item::Kind::Text) {
      // Text ahead of the first page is already in headerText; keeping it here too would print it
      // twice.
      if (!job.pages.empty()) pendingText.emplace_back(f.offset, f.offset + f.size);
      continue;
    }
    if (f.kind != js::Item::Kind::Record) continue;
    if (!isRecord(f, 'h') && !isRecord(f, 'q')) {
      readAttribute(f, cur, seen);
      continue;
    }
    // The page's data: h records, then q, then an optional f.
    cur.start = f.offset;
    size_t k = i;
    bool closed = false;
    for (; k < items.size(); ++k) {
      const FileItem& d = items[k];
      // Text between the data records lies inside the page's range and is copied along with it.
      if (d.kind == js::Item::Kind::Text) continue;
      if (d.kind != js::Item::Kind::Record) return kErrMalformed;
      if (d.letter == 'h') continue;
      if (d.letter == 'f') {
        cur.end = d.offset + d.size;
        closed = true;
        break;
      }
      if (d.letter == 'q') {
        cur.end = d.offset + d.size;
        if (k + 1 < items.size() && isRecord(items[k + 1], 'f')) {
          ++k;
          cur.end = items[k].offset + items[k].size;
        }
        closed = true;
        break;
      }
      return kErrMalformed;
    }
    if (!closed) return kErrMalformed;
    i = k;
    if (job.pages.empty()) {
      if ((seen & kFirstPageNeeds) != kFirstPageNeeds) return kErrMalformed;
    } else {
      inherit(cur, job.pages.back(), seen);
    }
    // Unlike the other attributes, g is not inherited, and cur still holds the previous page's
    // value.
    if (!(seen & SeenG)) cur.g = 0;
    cur.text = std::move(pendingText);
    pendingText.clear();
    // Checked before pages are paired below, so the limit counts single pages.
    if (job.pages.size() >= kMaxPages) return kErrTooManyPages;
    job.pages.push_back(std::move(cur));
    cur = job.pages.back();
    cur.text.clear();
    seen = 0;
  }
  if (!ended) return kErrMalformed;
  // The break on the job end left i at that item, so the increment starts right behind it.
  // Whatever follows is kept, of any kind.
  for (++i; i < items.size(); ++i) job.trailerText.emplace_back(items[i].offset, items[i].offset + items[i].size);

  if (job.settings.u != 0) {
    std::vector<PageEntry> units;
    // Joins pages in twos, so that reversing and copying move both together. Five pages give three
    // units, the last holding one page. A unit's range also takes in the bytes between its two
    // pages.
    for (size_t p = 0; p < job.pages.size(); p += 2) {
      PageEntry unit = job.pages[p];
      if (p + 1 < job.pages.size()) unit.end = job.pages[p + 1].end;
      units.push_back(std::move(unit));
    }
    job.pages = std::move(units);
  }
  return 0;
}

// Sends the whole job as a single spooler page. On success that page and the document stay open
// for the caller to end.
int printJob(plat::spool::Handle printer, const plat::file::File& file, const Job& job) {
  if (plat::spool::startPagePrinter(printer) != 0) {
    plat::spool::endDocPrinter(printer);
    return kErrWrite;
  }
  Writer w{printer};
  const JobSettings& s = job.settings;
  std::vector<uint8_t> header(js::kJobStart, js::kJobStart + 3);
  js::appendByteRecord(header, 'c', s.c);
  js::appendWordRecord(header, 't', s.t);
  js::appendWordRecord(header, 's', s.s);
  // The copies are written out one by one below, so the header asks for one.
  js::appendByteRecord(header, 'o', 1);
  js::appendByteRecord(header, 'd', s.d);
  js::appendByteRecord(header, 'u', s.u);
  js::appendByteRecord(header, 'v', s.v);
  if (s.hasW) js::appendByteRecord(header, 'w', s.w);
  if (s.hasX) js::appendByteRecord(header, 'x', s.x);
  if (s.hasB) js::appendByteRecord(header, 'B', s.B);
  if (s.hasA) js::appendRecord(header, 'A', s.A);
  if (!w.put(header)) return kErrWrite;
  for (const auto& [from, to] : job.headerText) {
    if (!copyRange(w, file, from, to)) return kErrWrite;
  }

  const size_t n = job.pages.size();
  const unsigned copies = s.o == 0 ? 1 : s.o;
  const bool reverse = s.t == 1, collate = s.s == 1;
  // With three pages in reverse, steps 0, 1, 2 give pages 2, 1, 0.
  auto pageAt = [&](size_t step) { return reverse ? n - 1 - step : step; };
  const PageEntry* last = nullptr;
  // Text goes after the attributes and before the p record, so pending bytes are flushed ahead of
  // the first text range. It is repeated with each copy of the page.
  auto writePage = [&](const PageEntry& p, bool withAttributes) {
    std::vector<uint8_t> bytes;
    if (withAttributes) attributeBlock(p, last, bytes);
    for (const auto& [from, to] : p.text) {
      if (!w.put(bytes)) return false;
      bytes.clear();
      if (!copyRange(w, file, from, to)) return false;
    }
    js::appendRecord(bytes, 'p', {});
    if (p.g != 0) {
      uint8_t g[4];
      plat::bytes::putLe32(g, p.g);
      js::appendRecord(bytes, 'g', g);
    }
    if (!w.put(bytes) || !copyRange(w, file, p.start, p.end)) return false;
    last = &p;
    return true;
  };
  auto startPass = [&] {
    std::vector<uint8_t> bytes;
    // With no pages there is no first page to describe, and a reversed pageAt(0) would wrap.
    if (n > 0) {
      attributeBlock(job.pages[pageAt(0)], nullptr, bytes);
      last = &job.pages[pageAt(0)];
    }
    js::appendRecord(bytes, 'C', {});
    return w.put(bytes);
  };
  auto endPass = [&] {
    std::vector<uint8_t> bytes;
    js::appendRecord(bytes, 'D', {});
    return w.put(bytes);
  };
  // Two pages in three copies come out as 1 2 1 2 1 2 when collated, with a C and D pair around
  // each pass, and otherwise as 1 1 1 2 2 2 in one pass.
  const unsigned passes = collate ? copies : 1;
  const unsigned repeats = collate ? 1 : copies;
  for (unsigned pass = 0; pass < passes; ++pass) {
    if (!startPass()) return kErrWrite;
    for (size_t step = 0; step < n; ++step) {
      const PageEntry& p = job.pages[pageAt(step)];
      for (unsigned r = 0; r < repeats; ++r) {
        // The first page's attributes already went out in startPass, and a repeat has the same
        // ones as the page just written.
        if (!writePage(p, step > 0 && r == 0)) return kErrWrite;
      }
    }
    if (!endPass()) return kErrWrite;
  }
  if (!w.put(js::kJobEnd, 3)) return kErrWrite;
  for (const auto& [from, to] : job.trailerText) {
    if (!copyRange(w, file, from, to)) return kErrWrite;
  }
  return 0;
}

}  // namespace rewriter

int KVS_Initiarize(int*) { return 1; }

int KVS_PrintDelete(const char* path, int* error) {
  const plat::file::Status st = plat::file::remove(path);
  if (st == plat::file::Status::Ok) return 1;
  if (st == plat::file::Status::NotFound) *error = rewriter::kErrTooFewArguments;
  else if (st == plat::file::Status::AccessDenied || st == plat::file::Status::IoError) *error = rewriter::kErrRead;
  return 0;
}

// Ends the page, then the document, then closes the handle and clears it, so a second call does
// nothing.
int KVS_EndFunction(plat::spool::Handle* printer, bool closePrinter) {
  if (closePrinter && printer && *printer) {
    plat::spool::endPagePrinter(*printer);
    plat::spool::endDocPrinter(*printer);
    plat::spool::closePrinter(*printer);
    *printer = nullptr;
  }
  return 1;
}

// Returns 1 only if reading, printing, closing and any requested delete all succeed. On success
// the error is not written, so callers set it to 0 first.
int KVS_DllCall(const char* path, plat::spool::Handle* printer, const int* deleteFile, int* error) {
  rewriter::Job job;
  plat::file::File file;
  if (file.openRead(path) != plat::file::Status::Ok) {
    *error = rewriter::kErrOpen;
    if (*deleteFile == 1) KVS_PrintDelete(path, error);
    return 0;
  }
  int err = 0;
  KVS_Initiarize(&err);
  err = rewriter::readJob(file, job);
  if (err == 0) err = rewriter::printJob(*printer, file, job);
  if (file.close() != plat::file::Status::Ok) {
    plat::spool::spoolerMessageBox("", "ファイルハンドル開放に失敗しました", 0);
    // An earlier error is kept, as it tells more than the failed close.
    if (err == 0) err = rewriter::kErrRead;
  }
  int ok = err == 0 ? 1 : 0;
  if (!ok) *error = err;
  if (*deleteFile == 1 && !KVS_PrintDelete(path, error)) ok = 0;
  return ok;
}
