// A port monitor plug-in for tests: its ports are subkeys of its registry
// root whose value "Target" names the file that receives their jobs.
#include <plat/export.h>
#include <plat/registry.h>
#include <plat/spool_monitor.h>

#include <cstdio>
#include <string>

namespace {

// Writes print jobs to plain files through a table of port functions. InitializeMonitorEx stores
// the registry root here and fills that table, so it has to run before the functions that look up
// ports. A job then passes through openPort, startDocPort, writePort, endDocPort and closePort,
// with one heap-allocated TestPort as the handle between them.
std::string gRoot;
// openPort and deletePort set this when their registry work fails; a later success does not clear
// it, so read it right after a failure.
uint32_t gLastError = 0;

struct TestPort {
  std::string target;
  FILE* file = nullptr;
};

int enumPorts(const char*, uint32_t, uint8_t*, uint32_t, uint32_t* needed, uint32_t* returned) {
  *needed = 0;
  *returned = 0;
  return 1;
}

int openPort(const char* name, void** handle) {
  plat::registry::Key key;
  std::string target;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, gRoot + "\\Ports\\" + name, key) !=
          plat::registry::Result::Ok ||
      key.queryString("Target", target) != plat::registry::Result::Ok) {
    gLastError = 1796;
    return 0;
  }
  *handle = new TestPort{target, nullptr};
  return 1;
}

int startDocPort(void* handle, const char*, uint32_t, uint32_t, uint8_t*) {
  auto* p = static_cast<TestPort*>(handle);
  // Mode "wb" empties the target first, so a new job replaces the output of the one before.
  p->file = std::fopen(p->target.c_str(), "wb");
  return p->file ? 1 : 0;
}

int writePort(void* handle, const uint8_t* data, uint32_t size, uint32_t* written) {
  auto* p = static_cast<TestPort*>(handle);
  *written = static_cast<uint32_t>(std::fwrite(data, 1, size, p->file));
  return *written == size;
}

int endDocPort(void* handle) {
  auto* p = static_cast<TestPort*>(handle);
  // fclose writes out what is still buffered, so a full disk may show up only here; with no file
  // open the result is 0.
  const bool ok = p->file && std::fclose(p->file) == 0;
  p->file = nullptr;
  return ok;
}

int closePort(void* handle) {
  delete static_cast<TestPort*>(handle);
  return 1;
}

// Adds the port "TEST1:" writing to <root of the suite>/test1.out.
int addPort(const char*, void*, const char*) {
  plat::registry::Key key;
  if (plat::registry::Key::create(plat::registry::Hive::LocalMachine, gRoot + "\\Ports\\TEST1:", key) !=
      plat::registry::Result::Ok) {
    return 0;
  }
  // Without the variable the target is /tmp/test1.out.
  const char* root = std::getenv("NORVALENT_ROOT");
  key.setString("Target", std::string(root ? root : "/tmp") + "/test1.out");
  return 1;
}

int configurePort(const char*, void*, const char*) { return 1; }

int deletePort(const char*, void*, const char* name) {
  plat::registry::Key ports;
  // The parent key is opened because deleteTree takes the port's name below it.
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, gRoot + "\\Ports", ports) !=
          plat::registry::Result::Ok ||
      ports.deleteTree(name) != plat::registry::Result::Ok) {
    gLastError = 1796;
    return 0;
  }
  return 1;
}

}  // namespace

NV_ENTRY int InitializeMonitorEx(const char* root, NvMonitorTable* table) {
  gRoot = root;
  *table = NvMonitorTable{};
  table->EnumPorts = enumPorts;
  table->OpenPort = openPort;
  table->StartDocPort = startDocPort;
  table->WritePort = writePort;
  table->EndDocPort = endDocPort;
  table->ClosePort = closePort;
  table->AddPort = addPort;
  table->ConfigurePort = configurePort;
  table->DeletePort = deletePort;
  return 1;
}

NV_ENTRY uint32_t NvMonitorLastError() { return gLastError; }
