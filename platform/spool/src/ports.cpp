// Monitors, ports, the port output of the backend and its message boxes.
#include "internal.h"
#include "job_notes.h"

#include <plat/file.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/port.h>
#include <plat/socket.h>
#include <plat/spool_backend.h>
#include <plat/spool_job_end.h>
#include <plat/spool_monitor.h>
#include <plat/write_back.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

namespace plat::spool {
namespace {

using registry::Hive;
using registry::Key;
using registry::Result;

// A loaded monitor plug-in.
struct Monitor {
  plat::Library library;
  NvMonitorTable table{};
  NvMonitorLastErrorFn lastError = nullptr;
  uint32_t error() const { return lastError ? lastError() : error::NotSupported; }
};

uint32_t loadMonitor(std::string_view name, Monitor& out) {
  Key key;
  if (Key::open(Hive::LocalMachine, detail::monitorKey(name), key) != Result::Ok) return error::UnknownPort;
  std::string driver;
  if (key.queryString("Driver", driver) != Result::Ok || driver.empty()) return error::NotSupported;
  out.library = plat::Library::load(driver);
  if (!out.library) return error::FileNotFound;
  auto init = out.library.function<NvInitializeMonitorExFn>("InitializeMonitorEx");
  out.lastError = out.library.function<NvMonitorLastErrorFn>("NvMonitorLastError");
  if (!init) return error::NotSupported;
  const std::string root = detail::monitorKey(name);
  if (!init(root.c_str(), &out.table)) return error::NotSupported;
  return error::Ok;
}

std::vector<std::string> monitorNames() {
  std::vector<std::string> names;
  Key key;
  if (Key::open(Hive::LocalMachine, std::string(detail::kPrintKey) + "\\Monitors", key) == Result::Ok)
    key.subKeys(names);
  for (auto& n : names) n = detail::nameOfKey(n);
  if (std::find(names.begin(), names.end(), kLocalMonitor) == names.end()) names.insert(names.begin(), kLocalMonitor);
  return names;
}

// The monitor that owns a port, "" when none does.
std::string monitorOfPort(std::string_view port) {
  for (const auto& m : monitorNames()) {
    Key key;
    if (Key::open(Hive::LocalMachine, detail::monitorKey(m) + "\\Ports\\" + detail::keyName(port), key) == Result::Ok) {
      return m;
    }
  }
  return {};
}

class FilePort : public detail::PortOutput {
 public:
  // The disk's writes of the file start each time this much more is
  // written, so that the sync at the close finds little left to write.
  static constexpr uint64_t kWriteBackStep = 1 << 20;

  explicit FilePort(plat::file::File file) : file_(std::move(file)) {}
  ~FilePort() override { close(); }
  uint32_t write(const void* data, uint32_t size, uint32_t* written) override {
    const bool ok = file_.write(data, size) == plat::file::Status::Ok;
    if (written) *written = ok ? size : 0;
    if (ok && (unstarted_ += size) >= kWriteBackStep) {
      plat::file::startWriteBack(file_.fd());
      unstarted_ = 0;
    }
    return ok ? error::Ok : error::WriteFault;
  }
  uint32_t close() override {
    if (!file_.isOpen()) return error::Ok;
    const bool synced = file_.sync() == plat::file::Status::Ok;
    const bool closed = file_.close() == plat::file::Status::Ok;
    return synced && closed ? error::Ok : error::WriteFault;
  }

 private:
  plat::file::File file_;
  uint64_t unstarted_ = 0;  // bytes written since the last write-back began
};

std::atomic<bool> gStopWrites{false};
// Set while the process is the CUPS backend, whose standard error CUPS reads.
std::atomic<bool> gInBackend{false};
// Raised with gStopWrites, for the waits of port monitors (made by enterBackend).
std::atomic<plat::net::StopSignal*> gJobStop{nullptr};
// The job the backend sends (noteJobSending), whose message note keeps what
// its boxes said once CUPS clears the state message of a completed job.
struct BackendJob {
  uint32_t id = 0;
  detail::JobMark mark;
};
BackendJob gBackendJob;

// A local port that names a device ("COM1:", "LPT1:"): the job's bytes go
// to the device unchanged.  The device is not shared; a job that finds it
// held (the port controller ending, another job) waits for it a while, as
// the spooler waits for a busy port.  The device job stream is followed as
// it goes out, so that a job cut off midway is ended on the device before
// the port is let go: the device then drops it and takes the next job whole.
class DevicePort : public detail::PortOutput {
 public:
  static constexpr std::chrono::seconds kBusyWait{30};
  // A write waits this long at a time for the device, so that a stop asked
  // meanwhile is seen; without one it waits for as long as the device takes.
  static constexpr uint32_t kWriteStepMs = 200;
  // How long the device may take the end of a cut job.
  static constexpr uint32_t kEndingWaitMs = 10000;
  // How long the device may take nothing of a job before the user is told.
  static constexpr std::chrono::seconds kSilentTell{15};
  // A note beyond this (a damaged one) is not believed further.
  static constexpr uint64_t kMostOwed = uint64_t{1} << 30;

  uint32_t open(std::string_view port) {
    const auto deadline = std::chrono::steady_clock::now() + kBusyWait;
    while (!port_.open(port)) {
      const uint32_t e = port_.lastError();
      if (e == plat::port::ERROR_SHARING_VIOLATION && std::chrono::steady_clock::now() <= deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        continue;
      }
      // Only a known cause gets its own code: the backend tells the user
      // what to do by it.
      return e == plat::port::ERROR_SHARING_VIOLATION ? error::SharingViolation
             : e == plat::port::ERROR_FILE_NOT_FOUND  ? error::FileNotFound
             : e == plat::port::ERROR_ACCESS_DENIED   ? error::AccessDenied
                                                      : error::WriteFault;
    }
    portName_ = std::string(port);
    // Without a suite root there is no note (never one where the backend
    // was started): a cut job is then not ended by the next one.
    const std::string notes = plat::path::suiteFolder("ports");
    notePath_ = notes.empty() ? "" : plat::path::join(notes, detail::keyName(port) + ".cut");
    endLeftJob();
    waitInSteps(kWriteStepMs);
    return error::Ok;
  }
  ~DevicePort() override { close(); }
  uint32_t write(const void* data, uint32_t size, uint32_t* written) override {
    const bool ok = send(data, size, written, true);
    return ok ? error::Ok : error::WriteFault;
  }
  backend::CutJobEnd endCutJob() override {
    if (!port_.isOpen() || !job_.open()) return backend::CutJobEnd::None;
    // A device that did not take the ending within its wait is not waited
    // for again when the close asks once more: a cancel on a silent device
    // would keep the backend twice as long for nothing.  The note stays, so
    // the next job on the port ends this one first.
    if (endingRefused_) return backend::CutJobEnd::NotTaken;
    if (sendEnding(job_.ending())) return backend::CutJobEnd::Ended;
    endingRefused_ = true;
    return backend::CutJobEnd::NotTaken;
  }
  uint32_t close() override {
    if (!port_.isOpen()) return error::Ok;
    // A job end the device did not take is owed to it still: the note stays
    // for the next job on the port.
    if (endCutJob() != backend::CutJobEnd::NotTaken) dropNote();
    note_.close();
    return port_.close() ? error::Ok : error::WriteFault;
  }

 private:
  // A writer killed inside a job cannot end it; its note beside the port
  // (in the suite root's "ports" folder) says how many zeros at most the
  // device may still be owed, so that the next job on the port ends it
  // first.  The note is brought up to date before each write that changes it.
  void endLeftJob() {
    std::vector<uint8_t> text;
    if (plat::file::readWhole(notePath_, text) != plat::file::Status::Ok || text.size() != 8) return;
    uint64_t owed = 0;
    for (int i = 0; i < 8; ++i) owed |= uint64_t{text[i]} << (8 * i);
    std::vector<uint8_t> ending(static_cast<size_t>(std::min<uint64_t>(owed, kMostOwed)), 0);
    ending.insert(ending.end(), {0x1B, 0, 0});
    if (sendEnding(ending)) {
      plat::file::remove(notePath_);
      std::fprintf(stderr, "INFO: The job before on this port was cut off; the device was told to drop it.\n");
    } else {
      std::fprintf(stderr, "INFO: The job before on this port was cut off, and the device did not take its end.\n");
    }
    std::fflush(stderr);
  }
  // A job's ending, given the time the device may take it, then writes back
  // at their own pace; true when the device took all of it.
  bool sendEnding(const std::vector<uint8_t>& ending) {
    waitInSteps(kEndingWaitMs);
    uint32_t n = 0;
    const bool ok = send(ending.data(), static_cast<uint32_t>(ending.size()), &n, false) && n == ending.size();
    waitInSteps(kWriteStepMs);
    return ok;
  }
  void writeNote(uint64_t owed) {
    if (notePath_.empty()) return;
    if (!note_.isOpen()) {
      plat::path::ensureFolder(plat::path::folderOf(notePath_));
      if (note_.open(notePath_, plat::file::kWrite, plat::file::kShareRead, plat::file::Create::Always) !=
          plat::file::Status::Ok)
        return;
    } else if (noted_ == owed) {
      return;
    }
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(owed >> (8 * i));
    if (note_.writeAt(0, bytes, sizeof bytes) == plat::file::Status::Ok) noted_ = owed;
    else noted_.reset();
  }
  void dropNote() {
    if (!note_.isOpen()) return;
    noted_.reset();
    note_.close();
    plat::file::remove(notePath_);
  }
  // Before `size` bytes go out: the most the device may be owed once it
  // took any part of them, noted while a job is open.
  void noteBefore(const uint8_t* data, uint32_t size) {
    bool open = false;
    const uint64_t most = job_.mostOwed(data, size, open);
    if (open) writeNote(most);
  }

  void waitInSteps(uint32_t ms) {
    plat::port::CommTimeouts t;
    port_.getTimeouts(t);
    t.WriteTotalTimeoutMultiplier = 0;
    t.WriteTotalTimeoutConstant = ms;
    port_.setTimeouts(t);
  }
  // Writes until all is taken, the port fails, or (when `stoppable`) a stop
  // was asked; every byte the device took is followed.
  bool send(const void* data, uint32_t size, uint32_t* written, bool stoppable) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    bool ok = true;
    auto lastTaken = std::chrono::steady_clock::now();
    while (done < size) {
      uint32_t n = 0;
      if (stoppable) noteBefore(p + done, size - done);
      ok = port_.write(p + done, size - done, n);
      job_.feed(p + done, n);
      done += n;
      if (stoppable) tellSilence(n > 0, lastTaken);
      // A stop asked ends a stoppable send; any other send ends only when
      // the device takes nothing.
      if (!ok || (stoppable ? done < size && gStopWrites.load() : n == 0)) break;
    }
    if (written) *written = done;
    return ok && done == size;
  }

  // A device that takes nothing of the job for a while is told of in the
  // job's and the printer's state (switched off, offline, out of paper,
  // busy): the job waits on, and the user knows why it does not print.
  // Once the device takes data again, that is told too.
  void tellSilence(bool taken, std::chrono::steady_clock::time_point& lastTaken) {
    const auto now = std::chrono::steady_clock::now();
    if (taken) {
      lastTaken = now;
      if (!toldSilent_) return;
      toldSilent_ = false;
      if (!gInBackend) return;
      std::fprintf(stderr, "STATE: -offline-report\nINFO: The device on the port %s takes the job again.\n",
                   portName_.c_str());
      std::fflush(stderr);
      return;
    }
    if (toldSilent_ || now - lastTaken < kSilentTell) return;
    toldSilent_ = true;
    if (!gInBackend) return;
    std::fprintf(stderr,
                 "STATE: +offline-report\nINFO: The device on the port %s has taken nothing of the job for %lld "
                 "seconds: it may be switched off, offline, out of paper or busy. The job goes on when the device "
                 "takes it.\n",
                 portName_.c_str(), static_cast<long long>(kSilentTell.count()));
    std::fflush(stderr);
  }

  plat::port::SerialPort port_;
  std::string portName_;
  bool toldSilent_ = false;
  bool endingRefused_ = false;  // the device did not take the cut job's ending in its time
  JobStreamEnd job_;
  std::string notePath_;
  plat::file::File note_;
  std::optional<uint64_t> noted_;  // what the open note says, when its write went through
};

class MonitorPort : public detail::PortOutput {
 public:
  MonitorPort(std::unique_ptr<Monitor> monitor, void* handle) : monitor_(std::move(monitor)), handle_(handle) {}
  ~MonitorPort() override { close(); }
  uint32_t write(const void* data, uint32_t size, uint32_t* written) override {
    uint32_t done = 0;
    const auto* p = static_cast<const uint8_t*>(data);
    while (done < size) {
      uint32_t n = 0;
      if (!monitor_->table.WritePort(handle_, p + done, size - done, &n) || n == 0) {
        if (written) *written = done;
        return monitor_->error();
      }
      done += n;
    }
    if (written) *written = done;
    return error::Ok;
  }
  uint32_t close() override {
    if (!handle_) return error::Ok;
    const bool ended = monitor_->table.EndDocPort(handle_);
    monitor_->table.ClosePort(handle_);
    handle_ = nullptr;
    return ended ? error::Ok : monitor_->error();
  }

 private:
  std::unique_ptr<Monitor> monitor_;
  void* handle_;
};

std::atomic<bool> gCancelled{false};
std::atomic<int> gRetries{0};

}  // namespace

namespace detail {

std::string jobNotesFolder() { return plat::path::suiteFolder("jobs"); }

namespace {
std::string jobNoteFile(uint32_t jobId, std::string_view kind) {
  const std::string folder = jobNotesFolder();
  return folder.empty() ? "" : plat::path::join(folder, std::to_string(jobId) + std::string(kind));
}
}  // namespace

std::string jobNotePath(uint32_t jobId) { return jobNoteFile(jobId, ".sending"); }

std::string jobMessagePath(uint32_t jobId) { return jobNoteFile(jobId, ".notes"); }

std::unique_ptr<PortOutput> openPort(std::string_view printer, std::string_view port, uint32_t jobId,
                                     std::string_view docName, uint32_t& err) {
  const std::string monitor = monitorOfPort(port);
  if (monitor.empty()) {
    err = error::UnknownPort;
    return nullptr;
  }
  if (monitor == kLocalMonitor) {
    // A local port is a file, or a device port by its name.
    if (!port.empty() && port.front() != '/' && !plat::port::nativeDevice(port).empty()) {
      auto device = std::make_unique<DevicePort>();
      err = device->open(port);
      return err == error::Ok ? std::move(device) : nullptr;
    }
    if (port.empty() || port.front() != '/') {
      err = error::NotSupported;
      return nullptr;
    }
    plat::file::File file;
    const plat::file::Status st =
        file.open(std::string(port), plat::file::kWrite, plat::file::kShareRead, plat::file::Create::Always);
    if (st != plat::file::Status::Ok) {
      err = st == plat::file::Status::AccessDenied       ? error::AccessDenied
            : st == plat::file::Status::SharingViolation ? error::SharingViolation
            : st == plat::file::Status::NotFound         ? error::FileNotFound
                                                         : error::WriteFault;
      return nullptr;
    }
    err = error::Ok;
    return std::make_unique<FilePort>(std::move(file));
  }
  auto m = std::make_unique<Monitor>();
  if ((err = loadMonitor(monitor, *m)) != error::Ok) return nullptr;
  void* handle = nullptr;
  if (!m->table.OpenPort || !m->table.OpenPort(std::string(port).c_str(), &handle)) {
    err = m->error();
    return nullptr;
  }
  const std::string doc(docName), printerName(printer);
  NvDocInfo1 info{doc.c_str(), nullptr, "RAW"};
  if (!m->table.StartDocPort(handle, printerName.c_str(), jobId, 1, reinterpret_cast<uint8_t*>(&info))) {
    err = m->error();
    m->table.ClosePort(handle);
    return nullptr;
  }
  err = error::Ok;
  return std::make_unique<MonitorPort>(std::move(m), handle);
}

}  // namespace detail

uint32_t addMonitor(std::string_view name, std::string_view library) {
  if (name.empty() || name.find('\\') != std::string_view::npos) return error::InvalidParameter;
  Key key;
  if (Key::create(Hive::LocalMachine, detail::monitorKey(name), key) != Result::Ok) return error::AccessDenied;
  key.setString("Driver", library);
  Key ports;
  key.createSubKey("Ports", ports);
  return error::Ok;
}

uint32_t enumPorts(uint32_t level, std::vector<PortInfo>& out) {
  out.clear();
  if (level != 1 && level != 2) return error::InvalidLevel;
  for (const auto& m : monitorNames()) {
    Key key;
    std::vector<std::string> names;
    if (Key::open(Hive::LocalMachine, detail::monitorKey(m) + "\\Ports", key) == Result::Ok) key.subKeys(names);
    for (const auto& n : names) {
      PortInfo info;
      info.name = detail::nameOfKey(n);
      if (level == 2) {
        Key portKey;
        key.openSubKey(n, portKey);
        info.monitorName = m;
        if (portKey.queryString("Description", info.description) != Result::Ok) info.description = m;
      }
      out.push_back(std::move(info));
    }
  }
  return error::Ok;
}

uint32_t addPort(std::string_view monitor, std::string_view name) {
  if (monitor == kLocalMonitor) {
    if (name.empty() || name.find('\\') != std::string_view::npos) return error::InvalidParameter;
    if (!monitorOfPort(name).empty()) return error::AlreadyExists;
    Key key;
    const std::string path = detail::monitorKey(kLocalMonitor) + "\\Ports\\" + detail::keyName(name);
    if (Key::create(Hive::LocalMachine, path, key) != Result::Ok) return error::AccessDenied;
    key.setString("Description", kLocalMonitor);
    return error::Ok;
  }
  Monitor m;
  if (uint32_t err = loadMonitor(monitor, m)) return err;
  const std::string mon(monitor);
  if (!m.table.AddPort || !m.table.AddPort(nullptr, nullptr, mon.c_str())) return m.error();
  return error::Ok;
}

uint32_t configurePort(std::string_view name) {
  const std::string monitor = monitorOfPort(name);
  if (monitor.empty()) return error::UnknownPort;
  if (monitor == kLocalMonitor) return error::Ok;  // a file port has nothing to configure
  Monitor m;
  if (uint32_t err = loadMonitor(monitor, m)) return err;
  const std::string port(name);
  if (!m.table.ConfigurePort || !m.table.ConfigurePort(nullptr, nullptr, port.c_str())) return m.error();
  return error::Ok;
}

uint32_t deletePort(std::string_view name) {
  const std::string monitor = monitorOfPort(name);
  if (monitor.empty()) return error::UnknownPort;
  if (monitor == kLocalMonitor) {
    Key ports;
    if (Key::open(Hive::LocalMachine, detail::monitorKey(kLocalMonitor) + "\\Ports", ports) != Result::Ok) {
      return error::UnknownPort;
    }
    return ports.deleteTree(detail::keyName(name)) == Result::Ok ? error::Ok : error::AccessDenied;
  }
  Monitor m;
  if (uint32_t err = loadMonitor(monitor, m)) return err;
  const std::string port(name);
  if (!m.table.DeletePort || !m.table.DeletePort(nullptr, nullptr, port.c_str())) return m.error();
  return error::Ok;
}

int spoolerMessageBox(std::string_view text, std::string_view caption, unsigned style) {
  std::string line(caption);
  if (!line.empty() && !text.empty()) line += ": ";
  line += text;
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::fprintf(stderr, "%s%s\n", gInBackend ? "INFO: " : "", line.c_str());
  std::fflush(stderr);
  int answer = 1;  // OK
  switch (style & 0xF) {
    case 0x1: answer = 2; break;                       // OK/Cancel: Cancel
    case 0x2: answer = gRetries++ < 3 ? 4 : 3; break;  // Abort/Retry/Ignore: Retry, then Abort
    case 0x3: answer = 2; break;                       // Yes/No/Cancel: Cancel
    case 0x4: answer = 7; break;                       // Yes/No: No
    case 0x5: answer = gRetries++ < 3 ? 4 : 2; break;  // Retry/Cancel: Retry, then Cancel
    default: break;
  }
  // A box that only tells, or one whose answer cancels the job, gives the
  // job's lasting words: they go into the job's message note (its queue, a
  // line, the words), which getJob reads for a job CUPS completed without
  // its state message.  A question answered so that the job goes on
  // (Retry, No) was the job's state only while it was asked.
  const bool cancels = answer == 2 || answer == 3;
  // (No note without a suite root: its path would be a relative one.)
  if (const std::string path = gInBackend && gBackendJob.id != 0 && ((style & 0xF) == 0 || cancels)
                                   ? detail::jobMessagePath(gBackendJob.id)
                                   : "";
      !path.empty()) {
    // The run's words follow those the note already holds of this job.
    detail::JobNote note{gBackendJob.mark, {}, {}};
    if (const std::optional<detail::JobNote> kept = detail::readJobNote(path);
        kept && detail::noteIsOf(*kept, 0, gBackendJob.mark, 0)) {
      note.document = kept->document;
      note.run = kept->run;
    }
    note.run += (note.run.empty() ? "" : " ") + line;
    detail::writeJobNote(path, note);
  }
  if (cancels) gCancelled = true;
  return answer;
}

namespace backend {

std::string printerOfQueue(std::string_view queue) {
  Key printers;
  std::vector<std::string> names;
  if (Key::open(Hive::LocalMachine, std::string(detail::kPrintKey) + "\\Printers", printers) != Result::Ok) return {};
  printers.subKeys(names);
  for (const auto& n : names) {
    Key key;
    std::string q;
    if (printers.openSubKey(n, key) == Result::Ok && key.queryString("Queue", q) == Result::Ok && q == queue) {
      return detail::nameOfKey(n);
    }
  }
  return {};
}

uint32_t openPortOutput(std::string_view printer, std::string_view port, uint32_t jobId, std::string_view docName,
                        Handle& out) {
  out = nullptr;
  uint32_t err = error::Ok;
  auto output = detail::openPort(printer, port, jobId, docName, err);
  if (!output) return err;
  auto object = std::make_unique<detail::PrinterObject>();
  object->name = std::string(printer);
  object->suite = true;
  object->port = std::move(output);
  object->portJobId = jobId;
  object->portDocument = std::string(docName);
  object->docStarted = true;
  out = detail::registerHandle(std::move(object));
  return error::Ok;
}

CutJobEnd endCutJob(Handle out) {
  detail::PrinterObject* p = detail::lookup(out);
  return p && p->port ? p->port->endCutJob() : CutJobEnd::None;
}

void stopWrites() {
  gStopWrites.store(true, std::memory_order_relaxed);
  if (plat::net::StopSignal* stop = gJobStop.load()) stop->raise();
}

const plat::net::StopSignal* jobStop() { return gJobStop.load(); }

void enterBackend(uint32_t) {
  // A fresh signal for the job; the one before (a test's earlier job) goes.
  delete gJobStop.exchange(new plat::net::StopSignal);
  gStopWrites = false;
  gInBackend = true;
  gCancelled = false;
  gRetries = 0;
}

bool cancelRequested() { return gCancelled; }

void noteJobSending(uint32_t jobId, std::string_view queue, long long created) {
  gBackendJob = {jobId, {std::string(queue), created, detail::backendServerPort()}};
  const std::string path = detail::jobNotePath(jobId);
  if (path.empty()) return;
  plat::path::ensureFolder(plat::path::folderOf(path));
  plat::file::File note;
  const std::string text = detail::noteContent({gBackendJob.mark, {}, {}});
  if (note.open(path, plat::file::kWrite, plat::file::kShareRead, plat::file::Create::Always) == plat::file::Status::Ok)
    note.write(text.data(), static_cast<uint32_t>(text.size()));
  // A run starts: the job's message note keeps the document's words and
  // loses what an earlier run's boxes said (the job was restarted, or
  // resumed after a cut); a note of another job of this number goes,
  // unless it is another server's, which only that server judges.
  const std::string messages = detail::jobMessagePath(jobId);
  struct stat st {};
  std::optional<detail::JobNote> kept = detail::readJobNote(messages);
  if (!kept || ::stat(messages.c_str(), &st) != 0) return;
  if (!detail::noteIsOf(*kept, st.st_mtime, gBackendJob.mark, static_cast<time_t>(created))) {
    if (!detail::namesOtherServer(*kept, gBackendJob.mark.port)) plat::file::remove(messages);
  } else if (!kept->run.empty()) {
    kept->run.clear();
    if (kept->document.empty()) plat::file::remove(messages);
    else detail::writeJobNote(messages, *kept);
  }
}

void dropJobNote(uint32_t jobId) {
  if (const std::string path = detail::jobNotePath(jobId); !path.empty()) plat::file::remove(path);
}

std::string uriOfPort(std::string_view port) { return std::string(kScheme) + ":/" + detail::percentEncoded(port); }

std::string portOfUri(std::string_view uri) {
  const std::string prefix = std::string(kScheme) + ":/";
  if (uri.substr(0, prefix.size()) != prefix) return {};
  return detail::percentDecoded(withoutSuiteRoot(uri).substr(prefix.size()));
}

}  // namespace backend
}  // namespace plat::spool
