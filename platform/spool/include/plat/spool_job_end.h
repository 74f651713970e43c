#pragma once
// Follows the device job stream as it goes out to a device port, so that a
// job cut off in the middle (cancelled, its data ended early, a write that
// failed) can still be ended on the device (header-only).
//
// The device reads a job from its start (ESC ' 1) record by record (ESC,
// 16-bit length, the length's bytes) to its end (ESC 00 00), job-control
// text between records (PJL after its universal exit ESC %-12345X, SIC
// commands ESC [ K) skipped as text; a firmware
// job's "h" record is followed by the file's bytes, as many as the record's
// "@RQTN FILE SIZE=" names.  A device that was left inside a record waits
// for the rest of it and takes the next job's first bytes as that rest, so
// the next job prints damaged or not at all.  `ending()` gives the bytes
// that bring the device to the job end: the rest of the record (or file)
// as zero bytes, then the job end.  A job so ended has no document end (D)
// before its job end, which is how the device knows it from a whole one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace plat::spool {

class JobStreamEnd {
 public:
  // Takes bytes that reached the device, in order.
  void feed(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size;) {
      switch (state_) {
        case State::Outside: {
          const uint8_t b = data[i++];
          static constexpr uint8_t kStart[3] = {kEsc, '\'', '1'};
          if (b == kStart[matched_]) {
            if (++matched_ == 3) enter(State::Between);
          } else {
            matched_ = b == kEsc ? 1 : 0;
          }
          break;
        }
        case State::Between:
          if (data[i++] == kEsc) enter(State::Header);
          break;
        case State::Header: {
          // ESC %-12345X (the universal exit of PJL) and ESC [ K (a SIC
          // command) are job-control text inside the job, not records.
          pend_.push_back(data[i++]);
          const std::string_view got(reinterpret_cast<const char*>(pend_.data()), pend_.size());
          if (got == kUel || got == kSic) {
            enter(State::Between);
          } else if (!(kUel.substr(0, got.size()) == got || kSic.substr(0, got.size()) == got) && got.size() >= 2) {
            // A record: its length, and what came after it is its body.
            const std::vector<uint8_t> after(pend_.begin() + 2, pend_.end());
            const uint32_t length = pend_[0] | uint32_t{pend_[1]} << 8;
            if (length == 0) {
              enter(State::Outside);
            } else {
              enter(State::Record);
              left_ = length;
              head_.clear();
            }
            feed(after.data(), after.size());
          }
          break;
        }
        case State::Record: {
          const size_t n = static_cast<size_t>(std::min<uint64_t>(left_, size - i));
          // The start of each record is kept, enough to know a firmware
          // header; a firmware header is kept whole for its file size.
          const size_t first = std::min(n, kHeadKept - std::min(kHeadKept, head_.size()));
          head_.insert(head_.end(), data + i, data + i + first);
          if (firmwareHead()) head_.insert(head_.end(), data + i + first, data + i + n);
          i += n;
          left_ -= n;
          if (left_ == 0) {
            const uint64_t file = firmwareFileSize();
            if (file > 0) {
              left_ = file;
              enter(State::File);
            } else {
              enter(State::Between);
            }
          }
          break;
        }
        case State::File: {
          const size_t n = static_cast<size_t>(std::min<uint64_t>(left_, size - i));
          i += n;
          left_ -= n;
          if (left_ == 0) enter(State::Between);
          break;
        }
      }
    }
  }

  // True while the device holds a job begun and not ended, or the ESC '
  // that begins a job start (a lone ESC outside a job may begin anything).
  bool open() const { return state_ != State::Outside || matched_ >= 2; }

  // How many zero bytes at most bring a device that has taken what was fed
  // to a point where ESC 00 00 ends its job: the rest of its record or
  // file, or of the record an unfinished header would begin.  Zeros beyond
  // what it owes are bytes between records, which the device skips, so an
  // ending of this many zeros and the job end also serves a device that
  // took less than was fed, up to an earlier point whose debt is no more.
  uint64_t owed() const {
    switch (state_) {
      case State::Outside:
      case State::Between: return 0;
      case State::Header:
        if (pend_.empty()) return 2;
        if (pend_.size() == 1) return pend_[0] + 1u;
        return (pend_[0] | uint32_t{pend_[1]} << 8) + 1u;
      case State::Record: return left_ + firmwareFileSize();
      case State::File: return left_;
    }
    return 0;
  }

  // The most `owed()` comes to at any point of taking `data` after what was
  // fed (this point included); `open` tells whether a job is open at any
  // of them.  Inside a record or file the debt only falls, so those bytes
  // are passed over in one step.
  uint64_t mostOwed(const uint8_t* data, size_t size, bool& open) const {
    JobStreamEnd ahead = *this;
    open = ahead.open();
    uint64_t most = ahead.owed();
    for (size_t i = 0; i < size;) {
      size_t step = 1;
      if (ahead.state_ == State::File ||
          (ahead.state_ == State::Record && ahead.head_.size() >= kHeadKept && !ahead.firmwareHead()))
        step = static_cast<size_t>(std::min<uint64_t>(ahead.left_, size - i));
      ahead.feed(data + i, step);
      i += step;
      open = open || ahead.open();
      most = std::max(most, ahead.owed());
    }
    return most;
  }

  // The bytes that end the job the device is inside of; empty when none is
  // open.  Feeding them brings the follower back outside a job.
  std::vector<uint8_t> ending() const {
    std::vector<uint8_t> out;
    switch (state_) {
      case State::Outside:
        if (matched_ < 2) return out;
        // ESC ' of a job start: its last byte, and an empty job.
        out.push_back('1');
        break;
      case State::Between: break;
      case State::Header: {
        const std::string_view got(reinterpret_cast<const char*>(pend_.data()), pend_.size());
        if (got.empty()) return {0, 0};  // ESC 00 00 is the job end itself
        if (kUel.substr(0, got.size()) == got) {
          out.insert(out.end(), kUel.begin() + static_cast<std::ptrdiff_t>(got.size()), kUel.end());
        } else if (kSic.substr(0, got.size()) == got) {
          out.insert(out.end(), kSic.begin() + static_cast<std::ptrdiff_t>(got.size()), kSic.end());
        } else {
          // One length byte: the high byte, then a record of zeros that long.
          if (pend_[0] == 0) return {0};
          out.push_back(0);
          out.insert(out.end(), pend_[0], 0);
        }
        break;
      }
      case State::Record:
        out.insert(out.end(), static_cast<size_t>(left_), 0);
        // A firmware header cut after its file size: a device that reads
        // the size waits for that many bytes; zeros also pass as bytes
        // between records to one that drops the damaged header.
        out.insert(out.end(), static_cast<size_t>(firmwareFileSize()), 0);
        break;
      case State::File: out.insert(out.end(), static_cast<size_t>(left_), 0); break;
    }
    out.insert(out.end(), {kEsc, 0, 0});
    return out;
  }

 private:
  enum class State { Outside, Between, Header, Record, File };
  static constexpr uint8_t kEsc = 0x1B;
  static constexpr size_t kHeadKept = 18;
  static constexpr std::string_view kName = "h\x02@RQTN FILE NAME=";
  static constexpr std::string_view kSize = "@RQTN FILE SIZE=";
  static constexpr std::string_view kUel = "%-12345X", kSic = "[K";

  void enter(State s) {
    state_ = s;
    matched_ = 0;
    pend_.clear();
  }
  bool firmwareHead() const {
    return head_.size() >= kName.size() && std::memcmp(head_.data(), kName.data(), kName.size()) == 0;
  }
  // The file size a firmware header names (as far as it came); 0 for any
  // other record.
  uint64_t firmwareFileSize() const {
    if (!firmwareHead()) return 0;
    const uint8_t* end = head_.data() + head_.size();
    const auto* name = static_cast<const uint8_t*>(
        std::memchr(head_.data() + kName.size(), 0, head_.size() - kName.size()));
    if (!name || static_cast<size_t>(end - name) < 1 + kSize.size()) return 0;
    const uint8_t* at = name + 1;
    if (std::memcmp(at, kSize.data(), kSize.size()) != 0) return 0;
    at += kSize.size();
    // Size bytes that did not go out are the zeros the ending gives them.
    uint64_t size = 0;
    for (int i = 0; i < 4 && at + i < end; ++i) size |= uint64_t{at[i]} << (8 * i);
    return size;
  }

  State state_ = State::Outside;
  int matched_ = 0;      // Outside: bytes of a job start matched so far
  std::vector<uint8_t> pend_;  // Header: the bytes after the ESC, until they tell what follows
  uint64_t left_ = 0;    // Record, File: bytes still owed
  std::vector<uint8_t> head_;
};

}  // namespace plat::spool
