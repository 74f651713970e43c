#pragma once
// The simulated device: the device's side of the link on a byte stream (a
// pseudo-terminal master).  It takes link frames, checks their checksum,
// answers ACK and, on BEL, the response frame; answers NAK to a damaged
// frame; answers a resent frame again without running its command twice;
// and follows a fault plan.  A firmware job sent to the port as a print job
// (firmware_job.h) is taken whole and noted as "firmware".  Commands run through a table of handlers; the
// session and capability answers come from a device profile.  Everything it
// does is kept in a record of its work.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

// ---- fault plan

// One rule: which frames, and what happens to them.
//   <selector> <action> [count] [milliseconds]
// selectors: "frame N" (the N-th new frame, from 1), "code N" (every frame of
// command code N), "code N from K" (the frames of code N from its K-th on),
// "any" (every frame).  Actions:
//   nak K          the first K copies of the frame are answered NAK
//   silent K       the first K copies get no answer at all
//   can            CAN CAN CAN in place of ACK
//   ack-only K     ACK, but the first K BELs get no answer
//   badsum K       the first K answers carry a wrong checksum
//   pieces K MS    the answer goes in K pieces, MS ms apart
//   late-ack MS    ACK only after MS ms
//   late-answer MS the answer only MS ms after BEL
//   unplug         the cable is removed when the frame arrives
//   enq            ENQ ENQ ENQ on the event channel when the frame arrives
//   direct         the answer at once, without ACK and BEL
//   error N        the command is not run: its answer carries the error
//                  bit and the device error code N (1033 a paper jam, 71
//                  no paper, 16 busy)
//   sleep MS       power save: the first such frame puts the device to
//                  sleep, and it stays silent to everything (frames, BEL)
//                  until MS ms later, when it is awake again
// Actions of the fax side, given with "code 9" (MemorySend) or "any", shape
// the transmissions of stored documents (fax_device.h):
//   takes MS       a transmission runs for MS ms
//   result N       it ends with the device's result word N (3: line busy)
//                  and no page sent
//   outcome-at-end while it runs, JobStatus reports result 0 and 0 pages
//   pages K        it stops part-way: K pages sent (with the result word
//                  of "result", else 0)
// Lines starting with '#' and empty lines are skipped.
struct FaultRule {
  // Number: the fax sent from memory whose dialled number holds `dialled`.
  enum class Select { Frame, Code, Any, Number } select = Select::Any;
  uint32_t which = 0;
  std::string dialled;
  uint32_t from = 1;  // Code: the first frame of that code it selects
  std::string action;
  uint32_t count = 1;
  uint32_t ms = 0;
};

struct FaultPlan {
  std::vector<FaultRule> rules;
  // Parses the text; false with `error` naming the line that is wrong.
  static bool parse(const std::string& text, FaultPlan& out, std::string& error);
  static bool load(const std::string& path, FaultPlan& out, std::string& error);
};

// The plan of a device that answers every frame at once, as it may when its
// answer is ready: no ACK, so no BEL after the port server's 200 ms pause.
// For the tests of what runs above the link, whose requests each cost it
// several frames; the link's own tests keep the ACK and the BEL.  Further
// rules go after it.
inline constexpr const char* kAnswerAtOnce = "any direct\n";

// ---- device profile

// What the device tells about itself.  An INI file:
//   [Device]   Name=..., BufferKilobytes=32, DownloadWords=1,0,0, Commands=1,2,3,...
//   [Extended] Items=<hex bytes of the item list>
struct DeviceProfile {
  std::string name = "Norvalent MFP simulator";
  uint16_t bufferKilobytes = 32;
  uint16_t downloadWords[3] = {1, 0, 0};
  std::vector<uint16_t> commands = {1,  2,  3,  4,  5,  7,  8,  9,  11, 13, 14, 15, 16,
                                    17, 18, 19, 20, 21, 22, 26, 27, 34, 37, 38, 39, 40};
  std::vector<uint8_t> extendedItems = {3, 1, 0, 1, 2, 2, 0};
  static bool load(const std::string& path, DeviceProfile& out, std::string& error);
  // The parameters of the LocalCapabilitiesRequest answer.
  std::vector<uint8_t> localCapabilities() const;
};

// ---- commands

struct Request {
  uint8_t sequence = 0;
  uint16_t code = 0;
  uint16_t flags = 0;
  uint16_t job = 0;
  std::vector<uint8_t> params;
};

struct Reply {
  uint16_t flags = 0;
  uint16_t job = 0;
  std::vector<uint8_t> params;
  // An answer with the error bit and the device error code.
  static Reply error(uint16_t code, uint16_t job = 0);
};

class Device;
using Handler = std::function<Reply(Device& device, const Request& request)>;

// ---- the record

struct WorkEntry {
  std::string what;  // "frame", "ack", "nak", "can", "bel", "answer", "run", "silent", "unplug", "enq", "noise"
  uint8_t sequence = 0;
  uint16_t code = 0;
  uint32_t detail = 0;  // copy number, length, ...
  std::string text;     // what else it has to tell ("firmware": the job)
  std::string line() const;
};

// ---- the device

class Device {
 public:
  // `data` is the link's file descriptor (not owned); `events` the event
  // channel's (-1: none).
  Device(DeviceProfile profile, FaultPlan plan);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  void setHandler(uint16_t code, Handler handler);
  // The handler of `code` (empty when none), for one that takes over only
  // part of a command's work.
  Handler handler(uint16_t code) const;

  // Serves the link on its own thread until stop() or an unplug.
  void start(int dataFd, int eventFd = -1);
  void stop();
  // Called (on the device's thread) when a fault plan removes the cable.
  void onUnplug(std::function<void()> hook) { unplugHook_ = std::move(hook); }

  // Serves one stream in the calling thread until it ends or stop().
  void serve(int dataFd, int eventFd = -1);
  // The device's parallel cable (`fd`, not owned), served on a thread of its
  // own until stop(): it takes print jobs only (firmware jobs).
  void startParallel(int fd);

  // Sends ENQ ENQ ENQ (the scan button) on the event channel.
  bool sendEnq();

  std::vector<WorkEntry> record() const;
  // How many times the command of `code` ran.
  size_t runs(uint16_t code) const;
  // Writes the record into `path` (emptied first) and appends every later
  // entry as it is noted, before the bytes it stands for go out: a client
  // that has its answer finds the command in the file.  False when the file
  // cannot be made.
  bool setRecordFile(const std::string& path);

  const DeviceProfile& profile() const { return profile_; }
  const FaultPlan& plan() const { return plan_; }
  bool sessionOpen() const { return sessionOpen_; }
  void setSessionOpen(bool open) { sessionOpen_ = open; }

 private:
  void handleFrame(const std::vector<uint8_t>& frame);
  void handleBel(uint8_t sequence);
  bool writeAll(const uint8_t* data, size_t size);
  void note(std::string what, uint8_t sequence = 0, uint16_t code = 0, uint32_t detail = 0, std::string text = {});
  // Takes a firmware job at the start of `in`; false while it is incomplete.
  bool takeFirmwareJob(std::vector<uint8_t>& in);
  // Drops the bytes of a frame that stopped arriving (no byte for the stale
  // frame time), noting them as noise.
  void dropStaleFrame(std::vector<uint8_t>& in, std::chrono::steady_clock::time_point lastByte);
  void serveParallel(int fd);
  void appendToRecordFile(const WorkEntry& e) const;  // under recordLock_
  std::vector<const FaultRule*> rulesFor(uint16_t code) const;
  void installDefaultHandlers();

  DeviceProfile profile_;
  FaultPlan plan_;
  std::map<uint16_t, Handler> handlers_;
  std::function<void()> unplugHook_;
  int dataFd_ = -1;
  int eventFd_ = -1;
  std::thread thread_, parallelThread_;
  std::atomic<bool> stopping_{false};
  bool sessionOpen_ = false;

  // The frame last taken and its answer.
  std::vector<uint8_t> lastFrame_;
  uint32_t frameIndex_ = 0;
  std::map<uint16_t, uint32_t> codeFrames_;  // new frames of each code so far
  uint32_t copies_ = 0;       // copies of the last frame seen
  uint32_t answersSent_ = 0;  // answers of the last frame sent
  uint32_t belsSeen_ = 0;
  bool pending_ = false;   // an answer waits for BEL
  bool executed_ = false;  // the last frame's command ran
  std::atomic<bool> unplugged_{false};
  bool slept_ = false;  // a sleep rule has put the device to sleep once
  std::chrono::steady_clock::time_point wakeAt_{};
  std::vector<uint8_t> answer_;
  uint8_t answerSequence_ = 0;

  mutable std::mutex recordLock_;
  std::vector<WorkEntry> record_;
  int recordFd_ = -1;  // the record file, appended to under the lock
};

}  // namespace devsim
