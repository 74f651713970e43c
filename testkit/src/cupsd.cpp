/*
 * Runs a private cupsd for tests on a loopback port, with its configuration, spool, logs and
 * program links in one temporary folder. The constructor calls start, which builds the folder and
 * picks the port, and launch, which writes the configuration from the members, forks the daemon
 * and waits for an answer. restart and reachThroughSocket stop the daemon and call launch again on
 * the same folder and port. A launch that succeeds points this process's CUPS client at the
 * daemon; the destructor restores the earlier server. A separate helper writes blank raster files.
 */
#include <testkit/cupsd.h>
#include <testkit/ports.h>
#include <testkit/program_folder.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <cups/cups.h>
#include <cups/raster.h>
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace testkit {
namespace {

constexpr const char* kSystemServerBin = "/usr/lib/cups";
constexpr const char* kCupsd = "/usr/sbin/cupsd";
// The uid and gid that root becomes inside the daemon's user namespace.
constexpr unsigned kMappedId = 1000;

// Mirrors one folder level as symbolic links, leaving out dot entries and the one named by skip. A
// source that cannot be opened leaves the target folder empty, and a link that cannot be made is
// passed over.
void linkEntries(const std::string& from, const std::string& to, const char* skip) {
  ::mkdir(to.c_str(), 0755);
  if (DIR* d = ::opendir(from.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.' || (skip && std::strcmp(e->d_name, skip) == 0)) continue;
      ::symlink((from + "/" + e->d_name).c_str(), (to + "/" + e->d_name).c_str());
    }
    ::closedir(d);
  }
}

// Writes one line to a /proc file of the child (only before exec).
bool writeProc(const char* path, const char* text) {
  const int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  const auto n = static_cast<ssize_t>(std::strlen(text));
  // The kernel takes an id map in a single write, so a short write counts as failure and is not
  // continued.
  const bool ok = ::write(fd, text, static_cast<size_t>(n)) == n;
  ::close(fd);
  return ok;
}

// True when the daemon answers an IPP request.
bool answers(int port) {
  // The connect gives up after 1000 ms, so one probe of a silent port cannot use up the whole wait
  // in launch.
  http_t* http = httpConnect2("127.0.0.1", port, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
  if (!http) return false;
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ipp_t* response = cupsDoRequest(http, request, "/");
  // Any IPP response counts, even one that carries an error status. cupsDoRequest has already
  // freed the request, so only the response is deleted here.
  const bool ok = response != nullptr;
  ippDelete(response);
  httpClose(http);
  return ok;
}

// The end of the daemon's log without its lines about client connections,
// which at the debug level bury what the jobs and printers did.
std::string logTail(const std::string& text) {
  std::string kept;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // A last line without a newline runs to the end of the text, so the loop still moves forward
    // and ends.
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + at, end - at);
    if (line.find("] [Client ") == std::string_view::npos && line.find("cupsdSetBusyState") == std::string_view::npos)
      kept += line;
    at = end;
  }
  // The cut counts bytes, not lines: of 6500 kept bytes the first 500 go, and the result may begin
  // in the middle of a line.
  return kept.size() > 6000 ? kept.substr(kept.size() - 6000) : kept;
}

}  // namespace

// Each pair is a backend name and its program. The name becomes the file name under bin/backend,
// which CUPS matches with the scheme of a device URI.
std::vector<std::pair<std::string, std::string>> suiteBackends() {
  const std::string bin = buildProgramFolder();
  return {{"nvfax", bin + "/NvFaxBackend"}, {"norvalent", bin + "/NvSpoolBackend"}};
}

Cupsd::Cupsd(std::vector<std::pair<std::string, std::string>> backends, std::string suiteRoot, std::string logLevel,
             bool adminOpen)
    : logLevel_(std::move(logLevel)), adminOpen_(adminOpen) {
  // Remembered before launch overwrites the variable, with a flag of its own so that the
  // destructor can tell an empty value from an unset one.
  if (const char* prev = std::getenv("CUPS_SERVER")) {
    hadServer_ = true;
    previousServer_ = prev;
  }
  // A port taken between the probe and the daemon's bind gets another try.
  for (int attempt = 0; attempt < 3 && !running(); ++attempt) {
    // start makes a new folder on each attempt, so the one of the failed attempt has to go first;
    // the destructor knows only the last.
    if (!folder_.empty()) removeTree(folder_);
    start(backends, suiteRoot);
  }
}

bool Cupsd::start(const std::vector<std::pair<std::string, std::string>>& backends, const std::string& suiteRoot) {
  folder_ = makeTemporaryFolder("norvalent-cupsd-");
  if (folder_.empty()) {
    failure_ = "no folder for the daemon";
    return false;
  }
  ::chmod(folder_.c_str(), 0755);
  for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd"}) {
    ::mkdir((folder_ + "/" + sub).c_str(), 0755);
  }
  ::chmod((folder_ + "/spool/tmp").c_str(), 01777);
  // "backend" is skipped so that bin/backend becomes a real folder. As a link to the system's
  // folder it would send the links made below into that folder.
  linkEntries(kSystemServerBin, folder_ + "/bin", "backend");
  linkEntries(std::string(kSystemServerBin) + "/backend", folder_ + "/bin/backend", nullptr);
  // symlink does not replace an existing entry, so a name that a system backend already has keeps
  // the system's program.
  for (const auto& [name, program] : backends) {
    ::symlink(program.c_str(), (folder_ + "/bin/backend/" + name).c_str());
  }
  port_ = freeLoopbackPort();
  suiteRoot_ = suiteRoot;
  return launch();
}

// Folder and port stay the same, so the next daemon finds the state that the last one stored, and
// clients keep their address. Only the administration policy changes.
bool Cupsd::restart(bool adminOpen) {
  stop();
  adminOpen_ = adminOpen;
  return launch();
}

bool Cupsd::reachThroughSocket() {
  stop();
  // Stays set, so the configuration of later launches lists the socket too.
  socket_ = true;
  if (!launch()) return false;
  // Comes after launch, which points the client at the TCP port. A later restart therefore
  // switches the client back to TCP.
  const std::string socket = folder_ + "/cups.sock";
  ::setenv("CUPS_SERVER", socket.c_str(), 1);
  cupsSetServer(socket.c_str());
  // The host:port name given in launch also changed the default port of libcups; this puts back
  // the standard IPP port.
  ippSetPort(631);
  return true;
}

bool Cupsd::launch() {
  const std::string& suiteRoot = suiteRoot_;
  const bool asRoot = ::geteuid() == 0;
  const unsigned uid = asRoot ? kMappedId : ::getuid();
  const unsigned gid = asRoot ? kMappedId : ::getgid();
  {
    // The streams live in a block of their own, so both files are flushed and closed before the
    // daemon is started to read them.
    std::ofstream conf(folder_ + "/cupsd.conf");
    // Without adminOpen_, adding or deleting printers and classes needs Basic authentication as a
    // member of @SYSTEM. The Limit All section covers the other operations, and with adminOpen_
    // those four as well.
    conf << "LogLevel " << logLevel_ << "\nLogTimeFormat usecs\n"
         << "Listen 127.0.0.1:" << port_ << "\n"
         << (socket_ ? "Listen " + folder_ + "/cups.sock\n" : "")
         << "Browsing Off\nBrowseLocalProtocols none\nDefaultAuthType None\nDefaultEncryption Never\n"
         << "WebInterface No\nErrorPolicy abort-job\nJobRetryLimit 0\nPreserveJobHistory Yes\n"
         << "PreserveJobFiles No\nMaxLogSize 0\nDirtyCleanInterval 0\n"
         << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         << "<Policy default>\n"
         << (adminOpen_ ? ""
                        : "  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class "
                          "CUPS-Delete-Class>\n    AuthType Basic\n    Require user @SYSTEM\n"
                          "    Order deny,allow\n    Allow all\n  </Limit>\n")
         << "  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n";
    std::ofstream files(folder_ + "/cups-files.conf");
    files << "ServerRoot " << folder_ << "\n"
          << "ServerBin " << folder_ << "/bin\n"
          << "RequestRoot " << folder_ << "/spool\n"
          << "TempDir " << folder_ << "/spool/tmp\n"
          << "CacheDir " << folder_ << "/cache\n"
          << "StateDir " << folder_ << "/state\n"
          << "AccessLog " << folder_ << "/log/access_log\n"
          << "ErrorLog " << folder_ << "/log/error_log\n"
          << "PageLog " << folder_ << "/log/page_log\n"
          << "Printcap " << folder_ << "/printcap\n"
          << (suiteRoot.empty() ? "" : "SetEnv NORVALENT_ROOT " + suiteRoot + "\n") << "PassEnv NORVALENT_RASTERISERS\n"
          << "FileDevice Yes\nSandboxing Relaxed\n"
          << "User " << uid << "\nGroup " << gid << "\nSystemGroup root\n";
  }
  const std::string confPath = folder_ + "/cupsd.conf";
  const std::string filesPath = folder_ + "/cups-files.conf";
  // Reads "1000 0 1": id 1000 inside the namespace is id 0 outside, for a range of one id. The
  // same text serves users and groups. It is built before the fork, so the child only passes
  // pointers on.
  const std::string uidMap = std::to_string(kMappedId) + " 0 1\n";

  const pid_t pid = ::fork();
  if (pid < 0) {
    failure_ = "fork failed";
    return false;
  }
  if (pid == 0) {
    // The order matters: the maps belong to the new namespace, and the kernel refuses the group
    // map there until setgroups is denied.
    if (asRoot) {
      // cupsd as root would start its children as root; inside the
      // namespace root is an ordinary user.
      if (::unshare(CLONE_NEWUSER) != 0 || !writeProc("/proc/self/setgroups", "deny") ||
          !writeProc("/proc/self/uid_map", uidMap.c_str()) || !writeProc("/proc/self/gid_map", uidMap.c_str())) {
        ::_exit(126);
      }
    }
    // The daemon ends with a test process that dies, and holds none of its
    // output, so that a runner waiting for that output is not kept waiting.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::execl(kCupsd, kCupsd, "-f", "-c", confPath.c_str(), "-s", filesPath.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  pid_ = pid;
  int status = 0;
  bool ended = false;
  const bool answered = waitUntil(
      [&] {
        // The exit is checked before the port, so a daemon that ends early is reported within
        // about one polling step and not after 20 seconds.
        ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
        return ended || answers(port_);
      },
      std::chrono::seconds(20), std::chrono::milliseconds(50));
  if (ended) {
    // waitpid has reaped the child and the system may reuse its number, so it must not be
    // signalled later.
    pid_ = -1;
    // 126 and 127 are the exits of the child's own code before cupsd runs. A death by signal
    // becomes -1 and falls to the last case, which prints the raw wait status: an exit code of 1
    // shows there as 256.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    failure_ = code == 126   ? std::string("cupsd could not enter a user namespace")
               : code == 127 ? std::string("cupsd could not be started: ") + kCupsd
                             : "cupsd ended at once (status " + std::to_string(status) + "): " + logTail(errorLog());
    return false;
  }
  if (answered) {
    // The environment variable reaches programs that tests start later; cupsSetServer changes the
    // setting libcups holds in this thread.
    const std::string server = "127.0.0.1:" + std::to_string(port_);
    ::setenv("CUPS_SERVER", server.c_str(), 1);
    cupsSetServer(server.c_str());
    cupsSetEncryption(HTTP_ENCRYPTION_NEVER);
    return true;
  }
  failure_ = "cupsd did not answer: " + logTail(errorLog());
  stop();
  return false;
}

std::string Cupsd::errorLog() const { return readFile(folder_ + "/log/error_log"); }

void Cupsd::stop() { stopServerProcess(pid_); }

// The daemon is stopped first, so that it no longer writes to the folder while the log is read and
// the tree removed.
Cupsd::~Cupsd() {
  stop();
  if (!folder_.empty()) {
    // A failed test shows what the daemon logged; the folder goes in any case.
    if (::testing::Test::HasFailure()) std::fprintf(stderr, "cupsd error_log:\n%s\n", logTail(errorLog()).c_str());
    removeTree(folder_);
  }
  if (hadServer_) {
    ::setenv("CUPS_SERVER", previousServer_.c_str(), 1);
    cupsSetServer(previousServer_.c_str());
  } else {
    ::unsetenv("CUPS_SERVER");
    // Null drops the name set by launch, so libcups looks up its default server again.
    cupsSetServer(nullptr);
  }
}

// Writes one all-white grey page. A lineBytes of 0 derives the line length; any other value is
// used as it is, so a caller can ask for padded lines. A failure returns false and may leave a
// partial file.
bool writeBlankRaster(const std::string& path, uint32_t width, uint32_t height, uint32_t bits, uint32_t lineBytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_COMPRESSED);
  cups_page_header2_t h{};
  h.HWResolution[0] = h.HWResolution[1] = 200;
  h.cupsWidth = width;
  h.cupsHeight = height;
  h.cupsBitsPerColor = h.cupsBitsPerPixel = bits;
  // Rounds up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2. The product is taken in 64
  // bits so that a large width does not wrap.
  h.cupsBytesPerLine = lineBytes != 0 ? lineBytes : static_cast<uint32_t>((uint64_t{width} * bits + 7) / 8);
  h.cupsColorSpace = CUPS_CSPACE_W;
  h.cupsNumColors = 1;
  // In the W colour space the highest value is white, hence set bits.
  std::vector<uint8_t> white(h.cupsBytesPerLine, 0xFF);
  bool ok = raster != nullptr && cupsRasterWriteHeader2(raster, &h) != 0;
  for (uint32_t y = 0; ok && y < h.cupsHeight; ++y)
    ok = cupsRasterWritePixels(raster, white.data(), h.cupsBytesPerLine) == h.cupsBytesPerLine;
  // cupsRasterClose leaves the descriptor open, so it is closed separately.
  if (raster) cupsRasterClose(raster);
  ::close(fd);
  return ok;
}

}  // namespace testkit
