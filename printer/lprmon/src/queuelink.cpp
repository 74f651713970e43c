// queuelink: the LPR port monitor.  The spooler loads it through
// InitializeMonitorEx, which fills the thirteen-entry monitor table; jobs
// are spooled to a temporary file and sent to the LPD server when they end.
#include "lpr.h"
#include "monitor.h"

#include <plat/export.h>
#include <plat/registry.h>
#include <plat/socket.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_monitor.h>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace queuelink {
namespace {

constexpr int kAnswerRetryBox = 4;
// How often StartDocPort asks a queue that does not answer before it gives up.
constexpr int kQueueChecks = 3;

Settings settingsCopy() {
  std::lock_guard<std::recursive_mutex> g(lock());
  return settings();
}

int fail(uint32_t e) {
  setLastError(e);
  return 0;
}

// True once the job on the port was cancelled (its stop raised).
bool jobStopped(const plat::net::StopSignal* stop) { return stop && stop->raised(); }

// Copies `text` to the end of the free room of the buffer and gives its place.
char* packString(const std::string& text, uint8_t*& end) {
  end -= text.size() + 1;
  std::memcpy(end, text.c_str(), text.size() + 1);
  return reinterpret_cast<char*>(end);
}

int enumPortsEntry(const char* server, uint32_t level, uint8_t* buffer, uint32_t size, uint32_t* needed,
                   uint32_t* returned) {
  logf(1, "EnumPorts: server=%s level=%u size=%u", server ? server : "", level, size);
  if (level > 2) return fail(plat::spool::error::InvalidLevel);
  std::lock_guard<std::recursive_mutex> g(lock());
  const auto& list = ports();
  if (level == 0) {
    if (returned) *returned = static_cast<uint32_t>(list.size());
    if (needed) *needed = 0;
    return 1;
  }
  uint32_t total = 0;
  for (const Port* p : list) {
    total += level == 1 ? static_cast<uint32_t>(sizeof(NvPortInfo1) + p->name.size() + 1)
                        : static_cast<uint32_t>(sizeof(NvPortInfo2) + p->name.size() + 1 + p->description.size() + 1 +
                                                std::strlen(kMonitorName) + 1);
  }
  if (needed) *needed = total;
  if (returned) *returned = 0;
  if (!buffer || size < total) return fail(plat::spool::error::InsufficientBuffer);
  uint8_t* end = buffer + total;
  uint32_t count = 0;
  for (const Port* p : list) {
    if (level == 1) {
      auto* info = reinterpret_cast<NvPortInfo1*>(buffer) + count;
      info->pName = packString(p->name, end);
    } else {
      auto* info = reinterpret_cast<NvPortInfo2*>(buffer) + count;
      info->pPortName = packString(p->name, end);
      info->pMonitorName = packString(kMonitorName, end);
      info->pDescription = packString(p->description, end);
      info->fPortType = 1;
      info->Reserved = 0;
    }
    ++count;
  }
  if (returned) *returned = count;
  return 1;
}

int openPortEntry(const char* name, void** handle) {
  logf(1, "OpenPort: %s", name ? name : "");
  if (!name || !handle) return fail(plat::spool::error::InvalidParameter);
  std::lock_guard<std::recursive_mutex> g(lock());
  Port* p = findPort(name);
  if (!p) return fail(plat::spool::error::UnknownPort);
  if (p->spool.isOpen()) return fail(err::kBusy);
  *handle = p;
  return 1;
}

Port* portOf(void* handle) {
  auto* p = static_cast<Port*>(handle);
  return p && p->signature == kPortSignature ? p : nullptr;
}

// Removes the spool files that jobs which no longer run left in the
// temporary folder (a backend killed while its job went out never reaches
// EndDocPort).  A running job holds its spool file open sharing nothing, in
// this process or another, and such a file stays.
void dropLeftSpoolFiles(const std::string& folder) {
  for (const std::string& path : plat::file::removeLeftTemps(folder, "lpr"))
    logf(1, "StartDocPort: removed the left spool file %s", path.c_str());
}

int startDocPortEntry(void* handle, const char* printer, uint32_t jobId, uint32_t level, uint8_t*) {
  logf(1, "StartDocPort: printer=%s job=%u level=%u", printer ? printer : "", jobId, level);
  Port* p = portOf(handle);
  if (!p) return fail(plat::spool::error::InvalidParameter);
  std::string name;
  {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (p->spool.isOpen()) {
      logf(1, "StartDocPort: Now Use port.");
      return fail(err::kBusy);
    }
    name = p->name;
  }
  const Settings s = settingsCopy();
  if (s.lpdCheck == 1) {
    std::string host, queue;
    if (!splitPortName(name, host, queue)) return fail(plat::spool::error::UnknownPort);
    // A queue that stays unreachable ends the job instead of holding the
    // spooler's thread for ever.
    // The pause between checks ends at a cancel, and a cancelled job is
    // reported as cancelled, not as a queue that is not ready.
    const plat::net::StopSignal* stop = plat::spool::backend::jobStop();
    bool ready = false;
    for (int i = 0; i < kQueueChecks && !ready && !jobStopped(stop); ++i) {
      ready = lprCheck(host, queue, s, stop);
      if (!ready) {
        logf(1, "StartDocPort: Printer queue is Full.(%s)", name.c_str());
        if (i + 1 < kQueueChecks) pauseUnlessStopped(stop, std::chrono::milliseconds(500));
      }
    }
    if (!ready) return fail(jobStopped(stop) ? plat::spool::error::Cancelled : err::kNotReady);
  }
  std::lock_guard<std::recursive_mutex> g(lock());
  p->jobId = jobId;
  p->writeFailed = false;
  dropLeftSpoolFiles(tempFolder());
  std::string path;
  if (plat::file::createTemp(tempFolder(), "lpr", path, p->spool) != plat::file::Status::Ok) {
    logf(1, "StartDocPort: Can't create spool file in %s", tempFolder().c_str());
    p->spoolName.clear();
    return fail(plat::spool::error::WriteFault);
  }
  p->spoolName = path;
  return 1;
}

int writePortEntry(void* handle, const uint8_t* data, uint32_t size, uint32_t* written) {
  Port* p = portOf(handle);
  if (written) *written = 0;
  if (!p || (!data && size)) return fail(plat::spool::error::InvalidParameter);
  if (!p->spool.isOpen()) return fail(plat::spool::error::WriteFault);
  if (p->spool.write(data, size) == plat::file::Status::Ok) {
    if (written) *written = size;
    return 1;
  }
  logf(1, "WritePort: write failed, the job is dropped");
  p->spool.close();
  ::unlink(p->spoolName.c_str());
  p->spoolName.clear();
  p->writeFailed = true;
  return fail(plat::spool::error::WriteFault);
}

int readPortEntry(void*, uint8_t*, uint32_t, uint32_t* read) {
  if (read) *read = 0;
  return fail(plat::spool::error::InvalidParameter);
}

void dropSpool(Port* p) {
  if (p->spool.isOpen()) p->spool.close();
  if (!p->spoolName.empty()) ::unlink(p->spoolName.c_str());
  p->spoolName.clear();
}

int endDocPortEntry(void* handle) {
  Port* p = portOf(handle);
  if (!p) return fail(plat::spool::error::InvalidParameter);
  logf(1, "EndDocPort: %s job=%u", p->name.c_str(), p->jobId);
  if (p->writeFailed || !p->spool.isOpen()) {
    // A failed write removed the spool file: there is nothing to send.
    const bool failed = p->writeFailed;
    p->writeFailed = false;
    p->jobId = 0;
    return failed ? fail(plat::spool::error::WriteFault) : fail(plat::spool::error::InvalidParameter);
  }
  p->spool.sync();
  const uint32_t jobId = p->jobId;
  p->jobId = 0;
  std::string host, queue;
  splitPortName(p->name, host, queue);
  const plat::net::StopSignal* stop = plat::spool::backend::jobStop();
  for (;;) {
    // A cancelled job reaches the printer not at all, or (cancelled while
    // it goes out) so that the server drops it.
    if (jobStopped(stop)) {
      logf(1, "EndDocPort: job %u was cancelled and is not printed", jobId);
      dropSpool(p);
      return fail(plat::spool::error::Cancelled);
    }
    const Settings s = settingsCopy();
    Outcome outcome = Outcome::Failed;
    plat::net::Socket sock = getPrinterPort(host, s, stop);
    if (sock.valid()) {
      outcome = lprProcess(sock, queue, p->spool.fd(), p->spoolName, s, stop);
      sock.close();
    } else {
      logf(1, "EndDocPort: Can't connect to %s", host.c_str());
    }
    if (outcome == Outcome::Ok) {
      dropSpool(p);
      return 1;
    }
    if (jobStopped(stop)) continue;
    logf(1, "EndDocPort: job to %s failed", p->name.c_str());
    if (plat::spool::spoolerMessageBox("Network printer trouble.\n Cancel or Retry printing?", "QUEUELINK.DLL Error",
                                       0x5 | 0x30) != kAnswerRetryBox) {
      // Cancelled: the job is dropped and reported as cancelled, not printed.
      dropSpool(p);
      return fail(plat::spool::error::Cancelled);
    }
  }
}

int closePortEntry(void*) { return 1; }

int addPortEntry(const char* server, void* window, const char* monitor) {
  logf(1, "AddPort: server=%s monitor=%s", server ? server : "", monitor ? monitor : "");
  std::string name;
  if (!portNameDialog(window, name)) return fail(plat::spool::error::Cancelled);
  std::lock_guard<std::recursive_mutex> g(lock());
  plat::registry::Key key;
  if (plat::registry::Key::create(plat::registry::Hive::LocalMachine, std::string(kPortsKey) + "\\" + name, key) !=
      plat::registry::Result::Ok) {
    logf(1, "LprAddPort: Error AddPortRegs(%s)", name.c_str());
    return fail(plat::spool::error::InvalidParameter);
  }
  addPortToList(name);
  return 1;
}

int configurePortEntry(const char* server, void*, const char* port) {
  logf(1, "ConfigurePort: server=%s port=%s", server ? server : "", port ? port : "");
  std::lock_guard<std::recursive_mutex> g(lock());
  getRegList();
  return 1;
}

int deletePortEntry(const char* server, void*, const char* port) {
  logf(1, "DeletePort: server=%s port=%s", server ? server : "", port ? port : "");
  if (!port) return fail(plat::spool::error::UnknownPort);
  std::lock_guard<std::recursive_mutex> g(lock());
  Port* p = findPort(port);
  if (!p) return fail(plat::spool::error::UnknownPort);
  const std::string name = p->name;
  removePortFromList(name);
  plat::registry::Key ports;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, kPortsKey, ports) == plat::registry::Result::Ok) {
    ports.deleteTree(name);
  }
  return 1;
}

int getPrinterDataFromPortEntry(void*, uint32_t controlId, const char* value, const char*, uint32_t inSize, char*,
                                uint32_t outSize, uint32_t*) {
  logf(1, "GetPrinterDataFromPort: control=%u value=%s in=%u out=%u", controlId, value ? value : "", inSize, outSize);
  return 1;
}

int setPortTimeOutsEntry(void*, void*, uint32_t reserved) {
  logf(1, "SetPortTimeOuts: reserved=%u", reserved);
  return 1;
}

}  // namespace
}  // namespace queuelink

NV_ENTRY int InitializeMonitorEx(const char* registryRoot, NvMonitorTable* table) {
  return plat::guardedEntry(0, [&] {
    std::fputs("Called Initialize Monitor\n", stderr);
    if (!table) return queuelink::fail(plat::spool::error::InvalidParameter);
    std::lock_guard<std::recursive_mutex> g(queuelink::lock());
    queuelink::getRegList();
    queuelink::logf(1, "IniMonEx: Version=%s RegRt=%s", queuelink::kVersion, registryRoot ? registryRoot : "");
    *table = NvMonitorTable{};
    table->EnumPorts = [](const char* a, uint32_t b, uint8_t* c, uint32_t d, uint32_t* e, uint32_t* f) {
      return plat::guardedEntry(0, [&] { return queuelink::enumPortsEntry(a, b, c, d, e, f); });
    };
    table->OpenPort = [](const char* a, void** b) {
      return plat::guardedEntry(0, [&] { return queuelink::openPortEntry(a, b); });
    };
    table->OpenPortEx = nullptr;
    table->StartDocPort = [](void* a, const char* b, uint32_t c, uint32_t d, uint8_t* e) {
      return plat::guardedEntry(0, [&] { return queuelink::startDocPortEntry(a, b, c, d, e); });
    };
    table->WritePort = [](void* a, const uint8_t* b, uint32_t c, uint32_t* d) {
      return plat::guardedEntry(0, [&] { return queuelink::writePortEntry(a, b, c, d); });
    };
    table->ReadPort = [](void* a, uint8_t* b, uint32_t c, uint32_t* d) {
      return plat::guardedEntry(0, [&] { return queuelink::readPortEntry(a, b, c, d); });
    };
    table->EndDocPort = [](void* a) { return plat::guardedEntry(0, [&] { return queuelink::endDocPortEntry(a); }); };
    table->ClosePort = [](void* a) { return plat::guardedEntry(0, [&] { return queuelink::closePortEntry(a); }); };
    table->AddPort = [](const char* a, void* b, const char* c) {
      return plat::guardedEntry(0, [&] { return queuelink::addPortEntry(a, b, c); });
    };
    table->ConfigurePort = [](const char* a, void* b, const char* c) {
      return plat::guardedEntry(0, [&] { return queuelink::configurePortEntry(a, b, c); });
    };
    table->DeletePort = [](const char* a, void* b, const char* c) {
      return plat::guardedEntry(0, [&] { return queuelink::deletePortEntry(a, b, c); });
    };
    table->GetPrinterDataFromPort = [](void* a, uint32_t b, const char* c, const char* d, uint32_t e, char* f,
                                       uint32_t g2, uint32_t* h) {
      return plat::guardedEntry(0, [&] { return queuelink::getPrinterDataFromPortEntry(a, b, c, d, e, f, g2, h); });
    };
    table->SetPortTimeOuts = [](void* a, void* b, uint32_t c) {
      return plat::guardedEntry(0, [&] { return queuelink::setPortTimeOutsEntry(a, b, c); });
    };
    return 1;
  });
}

NV_ENTRY uint32_t NvMonitorLastError() {
  return plat::guardedEntry(0u, [] { return queuelink::lastError(); });
}

// Win32 calls this on process attach and detach; nothing is kept per
// thread here, so it only answers TRUE.
NV_ENTRY int DllEntryPoint(void*, uint32_t, void*) { return 1; }
