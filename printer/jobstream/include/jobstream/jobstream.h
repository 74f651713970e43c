#pragma once
// The device job stream: a job start (1B 27 31), records of ESC, a u16
// little-endian length that counts the letter and the data, the letter and
// the data, and a job end (1B 00 00).  Bytes between records that do not
// begin a record are text (PostScript and PJL) and belong to no record.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace jobstream {

inline constexpr uint8_t kEsc = 0x1B;
inline constexpr uint8_t kJobStart[3] = {0x1B, 0x27, 0x31};
inline constexpr uint8_t kJobEnd[3] = {0x1B, 0x00, 0x00};
// The letter of the pseudo record that sets the compression code.
inline constexpr uint8_t kPseudoCompression = 0x99;
// The largest data of one record (the length field counts the letter too).
inline constexpr size_t kMaxRecordData = 0xFFFE;

// Record letters the suite writes or reads.
namespace letter {
inline constexpr uint8_t JobKind = 'c', ColourMode = 'j', Copies = 'o', Compression = 'd';
inline constexpr uint8_t FeedDirection = 'm', SheetOrientation = 'M', PaperSource = 'l';
inline constexpr uint8_t FirstPage = 'C', PageStart = 'p', ImageSize = 'g', ImageBlock = 'h';
inline constexpr uint8_t PageEnd = 'q', DocumentEnd = 'D', ReverseOrder = 't', Collate = 's';
inline constexpr uint8_t PairedPages = 'u', JobText = 'A', ResolutionX = 'a', ResolutionY = 'b';
inline constexpr uint8_t Paper = 'k', PageDataEnd = 'f', Leave = 'r', PageCodes = 'z';
}  // namespace letter

// Flags of an image block.
inline constexpr uint8_t kBlockFirst = 0x02;
inline constexpr uint8_t kBlockLast = 0x01;

// Writes a hex template ("1B02006D01") into bytes: two characters a byte,
// high digit first.  Stops at the end of the text or at a pair whose first
// character is below '0' or above 7F (so trailing blanks end it); the second
// character is not checked (a non-digit there counts as its code minus 37
// hexadecimal, as the letters A to F do); an odd last character is dropped.
// Returns the number of bytes appended.
size_t appendHex(std::string_view templ, std::vector<uint8_t>& out);

// The compression code a template sets when its letter (characters 7 and 8)
// is the pseudo record 99: the byte of characters 9 and 10.
std::optional<uint8_t> pseudoCompression(std::string_view templ);

// Appends one record; false (nothing appended) when the data is too long.
bool appendRecord(std::vector<uint8_t>& out, uint8_t letter, std::span<const uint8_t> data);
bool appendRecord(std::vector<uint8_t>& out, uint8_t letter, std::initializer_list<uint8_t> data);
// Records of one byte and of one u16.
void appendByteRecord(std::vector<uint8_t>& out, uint8_t letter, uint8_t value);
void appendWordRecord(std::vector<uint8_t>& out, uint8_t letter, uint16_t value);

// The security-print PIN record: the ESC byte from characters 1 and 2 of the
// password template, the PIN length plus one, the letter from characters 7
// and 8, the PIN characters.  False (nothing appended) when the template is
// shorter than 8 characters or the PIN longer than 24.
bool appendPinRecord(std::string_view passwordTemplate, std::string_view pin, std::vector<uint8_t>& out);

// One item of a stream, as the reader finds it.
struct Item {
  enum class Kind { JobStart, Record, JobEnd, Text };
  Kind kind = Kind::Text;
  uint64_t offset = 0;            // of its first byte in the whole stream
  uint32_t size = 0;              // bytes of the item in the stream (header included)
  uint8_t letter = 0;             // records
  uint16_t length = 0;            // records: the length field
  std::span<const uint8_t> data;  // records: length - 1 bytes; text: the bytes
};

// Reads a stream that arrives in pieces.  Records split across pieces wait
// for the rest; bytes that begin no record come out as text.  Job-control
// escapes that share the ESC byte (the universal exit "ESC %-12345X" and the
// "ESC [ K" commands) are text too.  Spans stay valid until the next feed().
class Reader {
 public:
  // Letters after which the reader searches for the next ESC without
  // reading a length (the capture printer's "r").
  explicit Reader(std::initializer_list<uint8_t> resyncLetters = {});

  void feed(std::span<const uint8_t> bytes);
  // Marks the end of the stream: what is left comes out as text.
  void finish() { finished_ = true; }
  // The next item, or nothing when more bytes are needed.
  std::optional<Item> next();

  uint64_t consumed() const { return base_ + pos_; }
  bool jobStarted() const { return started_; }
  bool jobEnded() const { return ended_; }

 private:
  std::optional<Item> text(size_t end);

  std::vector<uint8_t> buf_;
  size_t pos_ = 0;     // first unread byte of buf_
  uint64_t base_ = 0;  // stream offset of buf_[0]
  bool started_ = false;
  bool ended_ = false;
  bool finished_ = false;
  std::vector<uint8_t> resync_;
};

}  // namespace jobstream
