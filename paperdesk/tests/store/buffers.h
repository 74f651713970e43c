#pragma once
// A spy on the bound image file library that records its page calls and
// fails the ones a test names.
#include <paperdesk/app.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pdk_writer.h"

namespace pdtest {

// Records the page calls of the bound image file library while it lives
// and fails the n-th page write (ScribeWriteFile or ScribeExWriteFile
// counted together) or deletion it is told to.
class ScribeSpy {
 public:
  struct Call {
    char kind;  // 'o' open for writing, 'r' read, 'w' write, 'x' copy from a page file, 'd' delete
    uint32_t page;
    uint8_t flags;
  };
  explicit ScribeSpy(paperdesk::CPaperdeskApp& app) : app_(app) {
    active() = this;
    auto& e = app_.scribe.entries;
    using paperdesk::ScribeEntry;
    saved_ = e;
    e[size_t(ScribeEntry::ScribeOpenFile)] = reinterpret_cast<void*>(&open);
    e[size_t(ScribeEntry::ScribeReadFile)] = reinterpret_cast<void*>(&read);
    e[size_t(ScribeEntry::ScribeWriteFile)] = reinterpret_cast<void*>(&write);
    e[size_t(ScribeEntry::ScribeExWriteFile)] = reinterpret_cast<void*>(&exWrite);
    e[size_t(ScribeEntry::ScribeDeleteFile)] = reinterpret_cast<void*>(&remove);
  }
  ~ScribeSpy() {
    app_.scribe.entries = saved_;
    active() = nullptr;
  }
  ScribeSpy(const ScribeSpy&) = delete;
  ScribeSpy& operator=(const ScribeSpy&) = delete;

  std::vector<Call> calls;
  int failWriteAt = 0, failDeleteAt = 0;
  bool failDeletes = false;  // every delete, as on a full disk
  int writes = 0, deletes = 0;

  // The pages of the calls of one kind, in order.
  std::vector<uint32_t> pages(char kind) const {
    std::vector<uint32_t> out;
    for (const Call& c : calls)
      if (c.kind == kind) out.push_back(c.page);
    return out;
  }
  std::vector<uint8_t> readFlags() const {
    std::vector<uint8_t> out;
    for (const Call& c : calls)
      if (c.kind == 'r') out.push_back(c.flags);
    return out;
  }

 private:
  static ScribeSpy*& active() {
    static ScribeSpy* spy = nullptr;
    return spy;
  }
  template <class F>
  static F real(paperdesk::ScribeEntry e) {
    return reinterpret_cast<F>(active()->saved_[size_t(e)]);
  }
  static int8_t open(ScribeOpenParam* p) {
    using paperdesk::ScribeEntry;
    const int8_t e = real<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(p);
    if (e >= 0) active()->pageOf_[e] = p->dwPgNo;
    if (p->byAType == FIAT_WRITE) active()->calls.push_back({'o', p->dwPgNo, 0});
    return e;
  }
  static uint32_t read(int8_t e, ScribeAccessParam* a) {
    using paperdesk::ScribeEntry;
    active()->calls.push_back({'r', active()->pageOf_[e], a->byAcsFlg});
    return real<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeReadFile)(e, a);
  }
  static uint32_t write(int8_t e, ScribeAccessParam* a) {
    using paperdesk::ScribeEntry;
    ScribeSpy& s = *active();
    s.calls.push_back({'w', s.pageOf_[e], a->byAcsFlg});
    if (++s.writes == s.failWriteAt) return 0;
    return real<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeWriteFile)(e, a);
  }
  static uint32_t exWrite(ScribeExWriteParam* p) {
    using paperdesk::ScribeEntry;
    ScribeSpy& s = *active();
    s.calls.push_back({'x', p->dwPgNo, 0});
    if (++s.writes == s.failWriteAt) return 0;
    return real<uint32_t (*)(ScribeExWriteParam*)>(ScribeEntry::ScribeExWriteFile)(p);
  }
  static uint32_t remove(int8_t e) {
    using paperdesk::ScribeEntry;
    ScribeSpy& s = *active();
    s.calls.push_back({'d', s.pageOf_[e], 0});
    if (++s.deletes == s.failDeleteAt || s.failDeletes) return real<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile)(e) * 0;
    return real<uint32_t (*)(int8_t)>(ScribeEntry::ScribeDeleteFile)(e);
  }

  paperdesk::CPaperdeskApp& app_;
  std::array<void*, paperdesk::BoundLibrary<paperdesk::ScribeEntry>::kCount> saved_{};
  std::map<int, uint32_t> pageOf_;
};

}  // namespace pdtest
