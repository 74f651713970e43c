#pragma once
// The simulated device's "@MFP" text commands, served on its direct
// channels of the data formats 14, 15 and 16 (channel code 0x80000000 with
// sub-kinds 1 to 3).  A command is one UEL-framed "@MFP" line, ending with a
// second UEL, or for a download with its lines up to the closing UEL (text)
// or with its DATALEN bytes (binary).  Every reply begins with the echo of
// the command's line; text replies end with a form feed, a binary upload
// carries "DATALEN=n" CR LF and the n bytes instead.  A reply is ready a set
// delay after its command is complete and is read in chunks of at most the
// device's buffer; a new command drops what is left of the previous reply.
//
// Each test sets what the device knows through `with`:
//   - idLines, statusLines, pageCountLines: the lines that follow the echo
//     of INFO ID, INFO STATUS and INFO PAGECOUNT, as they are sent (CR LF
//     after each line).  A fax-waiting or a power-save code is a status line
//     that the test writes ("CODE1=MF100").
//   - textObjects, binaryObjects: the objects of UPLOADDATA and
//     DOWNLOADDATA (names compared without regard to case); EXT=CFG and
//     EXT=BIN list them as "OBJ=<name> SIZE=<bytes>" lines, unless the test
//     sets textListLines or binaryListLines.  An object the device does not
//     have is answered "CODE=UNDEF".
//   - printLists: the lists LISTPRINT knows; printed records each print.
//   - objectCodes: an object or list name whose commands are answered with
//     this code, without data and without storing anything.
//   - replyDelayMs, chunkBytes: when a reply is ready and how much one read
//     gives (0: the device's buffer); rawReplies: bytes answered in place of
//     the device's own reply to a command line.
// A channel open that the device refuses with a chosen device status is set
// with refuseOpens.  Power save is the device's silence to the one-byte
// port read of the protocol library's power-save check (its default).
#include <devsim/device.h>
#include <devsim/fax_device.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace devsim {

// The code of a command the device does not understand.
inline constexpr const char* kMfpBadCommandCode = "M9999";

struct MfpDeviceState {
  std::string idLines = "\"NORVALENT MFP\"\r\n";
  std::string statusLines = "CODE=M1000\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n";
  std::string pageCountLines = "PAGECOUNT=0\r\n";
  std::map<std::string, std::string> textObjects;  // name -> lines, CR LF after each
  std::map<std::string, std::vector<uint8_t>> binaryObjects;
  std::string textListLines, binaryListLines;  // "" lists the objects
  std::set<std::string> printLists;
  std::map<std::string, std::string> objectCodes;
  uint32_t replyDelayMs = 0;
  size_t chunkBytes = 0;
  // A command's line -> the bytes answered as they stand, for replies a
  // sound device would not give.
  std::map<std::string, std::string> rawReplies;

  // What the device took: the line of every command in order, and the
  // lists printed.
  std::vector<std::string> commands;
  std::vector<std::string> printed;
};

class MfpDevice {
 public:
  MfpDevice(FaxDevice& fax, size_t bufferBytes) : fax_(fax), bufferBytes_(bufferBytes) {}

  template <class F>
  auto with(F&& f) {
    std::lock_guard<std::mutex> g(lock_);
    return f(state_);
  }

  // Channel opens answer the device error whose device status is `status`
  // (-1 to -4 for the busy printer, scanner, fax and device, -21 to -24 for
  // status, set-up in, set-up out and not supported), `times` times (0:
  // until allowOpens).
  void refuseOpens(int32_t status, uint32_t times = 0);
  void allowOpens();

  // Takes one block of a channel and gives the reply bytes ready for it.
  // False for channels of other data formats.
  bool serve(const Channel& channel, const std::vector<uint8_t>& block, std::vector<uint8_t>& reply);

 private:
  struct Exchange {
    std::string input;  // the command so far
    std::string output;  // the reply
    size_t given = 0;    // reply bytes read
    std::chrono::steady_clock::time_point readyAt;
  };

  struct Command {
    std::string line;  // after the UEL, without its CR LF
    std::vector<std::string> words;
    std::string body;  // a download's lines or bytes
    bool bad = false;  // a binary download without a readable DATALEN
  };

  // Takes a complete command out of `input`; false while it is not
  // complete.  Noise before a command is dropped.
  bool take(std::string& input, Command& command);
  std::string answer(const Command& command);

  FaxDevice& fax_;
  size_t bufferBytes_;
  std::mutex lock_;
  MfpDeviceState state_;
  std::map<const Channel*, Exchange> exchanges_;
};

// Serves the "@MFP" commands on the device's direct channels of the data
// formats 14 to 16; other channels go to the channel service that was
// there before.
std::shared_ptr<MfpDevice> ServeMfpDevice(FaxDevice& fax, const DeviceProfile& profile);

// The device error code that the protocol library reports as `status`; 0
// for a status no code gives.
uint16_t DeviceErrorForStatus(int32_t status);

}  // namespace devsim
