#include "porter_fixture.h"

#include <devsim/fax_services.h>

#include <testkit/entered_job.h>

#include <mfp/settings.h>

#include <plat/db.h>
#include <plat/file.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace porter::testing {

namespace {

// The folder of the test programs: this program's own.
std::string testDir() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  const std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.find_last_of('/'));
}

}  // namespace

std::string PorterTest::testDirectory() { return testDir(); }

void PorterTest::SetUp() {
  SuiteRootTest::SetUp();
  options.numbers["Command Timer"] = 2;
  options.faults = devsim::kAnswerAtOnce;
  peers = rootPath("peers");
  peerLog = rootPath("peers.txt");
  askedFile = rootPath("asked.txt");
  ::mkdir(peers.c_str(), 0755);
  for (const char* name : {"Herald", "Paperdesk", "ScanApp", "xdg-open"})
    ASSERT_EQ(::symlink((testDir() + "/porter_peer").c_str(), (peers + "/" + name).c_str()), 0) << name;
}

void PorterTest::TearDown() {
  if (HasFailure() && std::getenv("PORTER_SHOW_LOG") != nullptr) std::fprintf(stderr, "%s\n", log().c_str());
  // A port the server found locked: who holds the device's terminal.
  if (HasFailure())
    if (const std::string holders = chain.holders(); !holders.empty())
      std::fprintf(stderr, "The device's terminal is held by:\n%s", holders.c_str());
  for (plat::process::Process& p : started)
    if (p.running()) {
      p.terminate(9);
      p.wait(5000);
    }
  started.clear();
  chain.stop();
  journal = ledger::testing::Journal();
  SuiteRootTest::TearDown();
}

void PorterTest::ready(const std::map<std::string, uint32_t>& mfpNumbers) {
  ASSERT_TRUE(chain.start(root(), options)) << chain.error();
  for (const auto& [name, value] : mfpNumbers) setNumber(name, value);
  std::string why;
  ASSERT_TRUE(journal.load(why)) << why;
  outFolder = chain.outFolder + "/";
}

void PorterTest::setNumber(const std::string& name, uint32_t value) {
  ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, chain.installed.mfpSubkey, name, value)) << name;
}

void PorterTest::setText(const std::string& key, const std::string& name, const std::string& value) {
  plat::registry::Key k;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, key, k), plat::registry::Result::Ok);
  ASSERT_TRUE(mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, key, name, value.c_str(),
                                  static_cast<uint32_t>(value.size())))
      << name;
}

void PorterTest::privateConfig(const std::vector<std::string>& lines) {
  const std::string path = chain.folder("PtlCtrl.cfg");
  std::ifstream in(path);
  std::string text;
  std::vector<bool> used(lines.size(), false);
  for (std::string l; std::getline(in, l);) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (l.rfind(lines[i].substr(0, lines[i].find('=') + 1), 0) == 0) {
        l = lines[i];
        used[i] = true;
      }
    text += l + "\n";
  }
  // Keys the file lacks go into [DisplayItem].
  std::string added;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!used[i]) added += lines[i] + "\n";
  const size_t section = text.find("[DisplayItem]\n");
  if (section != std::string::npos) text.insert(section + 14, added);
  in.close();
  ASSERT_EQ(::unlink(path.c_str()), 0);
  std::ofstream(path) << text;
}

void PorterTest::holdSampleFax() {
  const std::string sample = rootPath("SampleFax.tif");
  ASSERT_TRUE(testkit::runTool({chain.folder("SampleFax"), sample}).ok());
  std::vector<uint8_t> bytes;
  ASSERT_EQ(plat::file::readWhole(sample, bytes), plat::file::Status::Ok);
  devsim::WaitingDocument fax;
  std::string error;
  ASSERT_TRUE(devsim::WaitingFaxFromTiff(bytes, fax, error)) << error;
  fax.remote = "Norvalent";
  dev([&](devsim::FaxState& s) {
    s.receiveJob = 0x51;
    s.waiting[0x100] = fax;
  });
}

std::string PorterTest::lpd(int port, const std::string& bytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char buffer[256];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return answer;
}

void PorterTest::start(plat::process::Process& out, const std::vector<std::string>& args, const std::string& program,
                       const std::vector<std::string>& env) {
  std::vector<std::string> argv = {program == "Porter" ? chain.folder("Porter") : testDir() + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  plat::process::StartOptions o;
  o.currentFolder = chain.installed.folder;
  // The port controller finds the notice in its program folder before
  // PATH: the installed folder, whose link to the real notice gives way to
  // the stand-in.
  const std::string notice = chain.installed.folder + "/Herald";
  ::unlink(notice.c_str());
  ASSERT_EQ(::symlink((testDir() + "/porter_peer").c_str(), notice.c_str()), 0);
  std::vector<std::string> e;
  const auto overridden = [&env](const std::string& line) {
    for (const std::string& mine : env)
      if (line.rfind(mine.substr(0, mine.find('=') + 1), 0) == 0) return true;
    return false;
  };
  for (const std::string& line : plat::process::currentEnvironment())
    if (overridden(line)) continue;
    else if (line.rfind("PATH=", 0) == 0) e.push_back("PATH=" + peers + ":" + line.substr(5));
    else if (line.rfind("NORVALENT_PROGRAM_DIR=", 0) == 0) e.push_back("NORVALENT_PROGRAM_DIR=" + chain.installed.folder);
    else e.push_back(line);
  e.push_back("PORTER_PEER_LOG=" + peerLog);
  e.push_back("PORTER_TEST_ASKED=" + askedFile);
  e.insert(e.end(), env.begin(), env.end());
  o.environment = e;
  ASSERT_EQ(plat::process::Process::start(argv, o, out), plat::ipc::Result::Ok);
}

uint32_t PorterTest::runToEnd(const std::vector<std::string>& args, const std::string& program,
                              const std::vector<std::string>& env) {
  plat::process::Process p;
  start(p, args, program, env);
  if (p.wait(20000).status != plat::ipc::WaitResult::Signalled) {
    p.terminate(9);
    ADD_FAILURE() << "did not end";
    return 9999;
  }
  return p.exitCode();
}

plat::message::HWND PorterTest::window() {
  plat::message::HWND w = 0;
  testkit::waitUntil([&] { return (w = plat::message::findWindow("cPorter", nullptr)) != 0; });
  return w;
}

bool PorterTest::gone(plat::process::Process& p, uint32_t ms) {
  return p.wait(ms).status == plat::ipc::WaitResult::Signalled;
}

void PorterTest::startOneJobWith(const std::string& faults) {
  options.faults = std::string(devsim::kAnswerAtOnce) + faults;
  ASSERT_NO_FATAL_FAILURE(ready(
      {{"Output Timer", 1}, {"End Timer", 1}, {"Receive Notice", 1}, {"Send Tries", 3}, {"Send Retry Interval", 1}}));
  ASSERT_EQ(enterJob(), 1);
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
}

int32_t PorterTest::enterJob(const std::string& number) {
  return ledger::testing::EnterSampleJob(journal, outFolder, chain.installed.folder, number);
}

std::string PorterTest::sendRows(const std::string& columns) {
  std::string out;
  plat::db::Database db;
  plat::db::OpenOptions o;
  o.access = plat::db::Access::ReadOnly;
  if (plat::db::Database::open(outFolder + "SndLogbook.mdb", db, o) != plat::db::Result::Ok) return "no journal";
  db.forEach("SELECT " + columns + " FROM T_OutLog ORDER BY RecId", {}, [&](const std::vector<plat::db::Value>& v) {
    if (!out.empty()) out += ";";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? " " : "") + v[i].asText();
    return true;
  });
  return out;
}

bool PorterTest::rowsBecome(const std::string& columns, const std::string& want, int seconds) {
  return testkit::waitUntil([&] { return sendRows(columns) == want; }, std::chrono::seconds(seconds),
                            std::chrono::milliseconds(50));
}

std::vector<std::string> PorterTest::peerLines() {
  std::vector<std::string> lines;
  std::ifstream in(peerLog);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<std::string> PorterTest::peerLinesOnce(size_t count, int seconds) {
  testkit::waitUntil([&] { return peerLines().size() >= count; }, std::chrono::seconds(seconds));
  return peerLines();
}

std::vector<std::string> PorterTest::askedBoxes() {
  std::vector<std::string> lines;
  std::ifstream in(askedFile);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace porter::testing
