#include <gtest/gtest.h>
#include <jobstream/jobstream.h>

#include <string>

namespace {

using Kind = jobstream::Item::Kind;

struct Seen {
  Kind kind;
  uint8_t letter;
  std::string data;
  uint64_t offset;
  bool operator==(const Seen&) const = default;
};

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// Feeds the stream in pieces of `piece` bytes and collects the items, text
// pieces joined.
std::vector<Seen> readAll(const std::vector<uint8_t>& stream, size_t piece,
                          std::initializer_list<uint8_t> resync = {}) {
  jobstream::Reader reader(resync);
  std::vector<Seen> seen;
  auto drain = [&] {
    while (auto item = reader.next()) {
      std::string data(item->data.begin(), item->data.end());
      if (item->kind == Kind::Text && !seen.empty() && seen.back().kind == Kind::Text &&
          seen.back().offset + seen.back().data.size() == item->offset) {
        seen.back().data += data;
      } else {
        seen.push_back({item->kind, item->letter, data, item->offset});
      }
    }
  };
  for (size_t at = 0; at < stream.size(); at += piece) {
    const size_t n = std::min(piece, stream.size() - at);
    reader.feed(std::span<const uint8_t>(stream.data() + at, n));
    drain();
  }
  reader.finish();
  drain();
  return seen;
}

TEST(JobStreamReader, RecordsSplitAnywhereAndTextBetweenThem) {
  std::vector<uint8_t> s(jobstream::kJobStart, jobstream::kJobStart + 3);
  jobstream::appendByteRecord(s, 'c', 1);
  const std::string pjl = "\x1B%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\n";
  s.insert(s.end(), pjl.begin(), pjl.end());
  jobstream::appendRecord(s, 'h', bytesOf(std::string(300, 'x')));
  s.insert(s.end(), {'%', '%', '\n'});
  jobstream::appendRecord(s, 'q', {});
  s.insert(s.end(), jobstream::kJobEnd, jobstream::kJobEnd + 3);
  const std::string tail = "\x1B%-12345X";
  s.insert(s.end(), tail.begin(), tail.end());

  const std::vector<Seen> expected = {
      {Kind::JobStart, 0, "", 0},
      {Kind::Record, 'c', "\x01", 3},
      {Kind::Text, 0, pjl, 8},
      {Kind::Record, 'h', std::string(300, 'x'), 8 + pjl.size()},
      {Kind::Text, 0, "%%\n", 8 + pjl.size() + 304},
      {Kind::Record, 'q', "", 8 + pjl.size() + 307},
      {Kind::JobEnd, 0, "", 8 + pjl.size() + 311},
      {Kind::Text, 0, tail, 8 + pjl.size() + 314},
  };
  for (size_t piece : {1, 2, 3, 7, 64, 4096}) EXPECT_EQ(readAll(s, piece), expected) << piece;
}

TEST(JobStreamReader, CutRecordAtTheEndIsTextAndResyncLettersReadNoLength) {
  std::vector<uint8_t> s(jobstream::kJobStart, jobstream::kJobStart + 3);
  s.insert(s.end(), {0x1B, 0x10, 0x00, 'h', 1, 2});
  auto seen = readAll(s, 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].kind, Kind::Text);
  EXPECT_EQ(seen[1].data.size(), 6u);

  std::vector<uint8_t> r = {0x1B, 0x40, 0x00, 'r', 'a', 'b', 0x1B, 2, 0, 'j', 0x10};
  seen = readAll(r, 3, {'r'});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].letter, 'r');
  EXPECT_EQ(seen[1], (Seen{Kind::Text, 0, "ab", 4}));
  EXPECT_EQ(seen[2], (Seen{Kind::Record, 'j', "\x10", 6}));
}

}  // namespace
