#pragma once
// Hand-made device job streams and a compact reading of rewritten ones.
#include <jobstream/jobstream.h>

#include <string>
#include <vector>

namespace jobtest {

struct PageSpec {
  uint8_t k = 20;  // paper code; changing it shows the attribute diffs
};

struct JobSpec {
  int copies = 1;
  int t = 0, s = 0, u = 0;
  std::vector<PageSpec> pages{PageSpec{}};
  bool withM = true;
  std::string jobText;      // the A record when not empty
  std::string headerText;   // PJL between the job records
  std::string trailerText;  // after the job end
  bool withW = false;
};

inline JobSpec jobOf(int copies, int t, int s, int u, std::vector<PageSpec> pages) {
  JobSpec spec;
  spec.copies = copies;
  spec.t = t;
  spec.s = s;
  spec.u = u;
  spec.pages = std::move(pages);
  return spec;
}

inline std::vector<uint8_t> buildJob(const JobSpec& spec) {
  namespace js = jobstream;
  std::vector<uint8_t> s(js::kJobStart, js::kJobStart + 3);
  js::appendByteRecord(s, 'c', 1);
  js::appendByteRecord(s, 'j', 0x10);
  s.insert(s.end(), spec.headerText.begin(), spec.headerText.end());
  js::appendWordRecord(s, 'a', 600);
  js::appendWordRecord(s, 'b', 600);
  js::appendByteRecord(s, 'k', spec.pages.empty() ? 20 : spec.pages[0].k);
  js::appendByteRecord(s, 'l', 0x80);
  if (spec.copies != 1) js::appendByteRecord(s, 'o', static_cast<uint8_t>(spec.copies));
  js::appendWordRecord(s, 't', static_cast<uint16_t>(spec.t));
  js::appendWordRecord(s, 's', static_cast<uint16_t>(spec.s));
  if (spec.u) js::appendByteRecord(s, 'u', static_cast<uint8_t>(spec.u));
  if (spec.withW) js::appendByteRecord(s, 'w', 5);
  if (!spec.jobText.empty()) js::appendRecord(s, 'A', std::vector<uint8_t>(spec.jobText.begin(), spec.jobText.end()));
  js::appendByteRecord(s, 'd', 3);
  js::appendByteRecord(s, 'm', 1);
  if (spec.withM) js::appendByteRecord(s, 'M', 0);
  for (size_t i = 0; i < spec.pages.size(); ++i) {
    if (i == 0) js::appendRecord(s, 'C', {});
    if (i > 0 && spec.pages[i].k != spec.pages[i - 1].k) js::appendByteRecord(s, 'k', spec.pages[i].k);
    js::appendRecord(s, 'p', {});
    js::appendRecord(s, 'g', {0xC0, 0x06, 0x10, 0x00});
    const auto id = static_cast<uint8_t>('0' + i % 10);
    js::appendRecord(s, 'h', {js::kBlockFirst, id, id});
    js::appendRecord(s, 'h', {js::kBlockLast, id});
    js::appendRecord(s, 'q', {});
  }
  js::appendRecord(s, 'D', {});
  s.insert(s.end(), js::kJobEnd, js::kJobEnd + 3);
  s.insert(s.end(), spec.trailerText.begin(), spec.trailerText.end());
  return s;
}

// The rewritten job as tokens after its header: attribute letters, C and D,
// a page's id for each first image block, "$" for the job end, text as
// "[text]".
inline std::string tokens(const std::vector<uint8_t>& stream, std::string* header = nullptr) {
  jobstream::Reader reader;
  reader.feed(stream);
  reader.finish();
  std::string out;
  bool inHeader = true;
  while (auto item = reader.next()) {
    using Kind = jobstream::Item::Kind;
    if (item->kind == Kind::JobEnd) out += '$';
    if (item->kind == Kind::Text) out += "[" + std::string(item->data.begin(), item->data.end()) + "]";
    if (item->kind != Kind::Record) continue;
    const char l = static_cast<char>(item->letter);
    if (inHeader && std::string("ctsoduvwxBA").find(l) != std::string::npos) {
      if (header) {
        *header += l;
        if (item->length == 2) *header += std::to_string(item->data[0]);
      }
      continue;
    }
    inHeader = false;
    if (std::string("jabklMmCD").find(l) != std::string::npos) out += l;
    if (l == 'h' && (item->data[0] & jobstream::kBlockFirst)) out += static_cast<char>(item->data[1]);
  }
  return out;
}

}  // namespace jobtest
