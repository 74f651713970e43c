#include <fcntl.h>
#include <plat/crash_point.h>
#include <plat/file.h>
#include <plat/folder_lock.h>
#include <plat/last_error.h>
#include <plat/regular_file.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <testkit/fixture.h>
#include <testkit/pipe_wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>

namespace {

namespace pf = plat::file;
using pf::Create;
using pf::Status;
using FileTest = testkit::SuiteRootTest;

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  return names;
}

// A child process that opens `path` with the given modes (or takes what
// `take` gives, nothing when that failed), tells the parent through a pipe
// whether it succeeded, and holds it until the parent closes its end.
class Holder {
 public:
  Holder(const std::string& path, unsigned access, unsigned share)
      : Holder([&] {
          auto f = std::make_shared<pf::File>();
          return f->open(path, access, share, Create::OpenExisting) == Status::Ok ? std::shared_ptr<void>(f) : nullptr;
        }) {}
  explicit Holder(const std::function<std::shared_ptr<void>()>& take) {
    int ready[2], release[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(release), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const std::shared_ptr<void> held = take();
      char ok = held ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(release[0], &c, 1);  // until the parent lets go
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = 0;
    EXPECT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    opened_ = ok == 'y';
  }
  ~Holder() { release(); }
  bool opened() const { return opened_; }
  void release() {
    if (pid_ <= 0) return;
    ::close(release_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  void kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(release_);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool opened_ = false;
};

// A byte-range write lock over the whole of `path`, for a Holder: how a
// network file system shows another computer's flock.
std::shared_ptr<void> lockWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  return std::shared_ptr<void>(new int(fd), [](int* held) {
    ::close(*held);
    delete held;
  });
}

struct ShareCase {
  unsigned firstAccess, firstShare, secondAccess, secondShare;
  Status expected;
};

TEST_F(FileTest, ShareModesDenyConflictingOpensAsWin32Does) {
  const std::string path = rootPath("shared.dat");
  ASSERT_TRUE(testkit::writeFile(path, "data"));
  using namespace plat::file;
  const ShareCase cases[] = {
      {kRead, kShareAll, kReadWrite, kShareAll, Status::Ok},
      {kRead, kShareRead, kRead, kShareAll, Status::Ok},  // a deny-write reader lets readers in
      {kRead, kShareRead, kWrite, kShareAll, Status::SharingViolation},
      {kRead, kShareRead, kRead, kShareRead, Status::Ok},
      {kWrite, kShareAll, kRead, kShareRead, Status::SharingViolation},  // refuses a writer already there
      {kReadWrite, kShareNone, kRead, kShareAll, Status::SharingViolation},
      {kRead, kShareNone, kRead, kShareAll, Status::SharingViolation},
      {kWrite, kShareWrite, kRead, kShareAll, Status::SharingViolation},
      {kWrite, kShareWrite, kWrite, kShareWrite, Status::Ok},
      {kRead, kShareWrite, kRead, kShareAll, Status::SharingViolation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/"
                                    << c.secondShare);
    File first, second;
    ASSERT_EQ(first.open(path, c.firstAccess, c.firstShare, Create::OpenExisting), Status::Ok);
    EXPECT_EQ(second.open(path, c.secondAccess, c.secondShare, Create::OpenExisting), c.expected);
    EXPECT_EQ(second.isOpen(), c.expected == Status::Ok);
    second.close();
    first.close();
    // Once both are gone, anything opens again.
    EXPECT_EQ(second.open(path, kReadWrite, kShareNone, Create::OpenExisting), Status::Ok);
  }
}

TEST_F(FileTest, OpensInAFolderByNameKeepTheShareModesOfPathOpens) {
  const std::string path = rootPath("in_folder.dat");
  ASSERT_TRUE(testkit::writeFile(path, "data"));
  using namespace plat::file;
  Folder folder;
  ASSERT_EQ(folder.open(rootPath("")), Status::Ok);
  File byName, byPath;
  char got[4] = {};
  ASSERT_EQ(byName.openIn(folder, "in_folder.dat", kRead, kShareRead, Create::OpenExisting), Status::Ok);
  EXPECT_EQ(byName.readAt(0, got, 4), Status::Ok);
  EXPECT_EQ(std::string(got, 4), "data");
  // Each denies what the other's share mode refuses, whichever way it was opened.
  EXPECT_EQ(byPath.open(path, kWrite, kShareAll, Create::OpenExisting), Status::SharingViolation);
  byName.close();
  ASSERT_EQ(byPath.open(path, kReadWrite, kShareNone, Create::OpenExisting), Status::Ok);
  EXPECT_EQ(byName.openIn(folder, "in_folder.dat", kRead, kShareAll, Create::OpenExisting), Status::SharingViolation);
  byPath.close();
  // Names with a folder in them, a missing file, a folder not open.
  EXPECT_EQ(byName.openIn(folder, "sub/in_folder.dat", kRead, kShareAll, Create::OpenExisting),
            Status::InvalidArgument);
  EXPECT_EQ(byName.openIn(folder, "missing.dat", kRead, kShareAll, Create::OpenExisting), Status::NotFound);
  EXPECT_EQ(byName.openIn(Folder(), "in_folder.dat", kRead, kShareAll, Create::OpenExisting), Status::InvalidArgument);
  EXPECT_FALSE(byName.isOpen());
  EXPECT_EQ(Folder().open(path), Status::NotFound);  // a file is no folder
}

TEST_F(FileTest, ShareModesHoldAcrossProcessesAndEndWithTheHolder) {
  const std::string path = rootPath("journal.log");
  ASSERT_TRUE(testkit::writeFile(path, "0123456789"));
  {
    Holder denyWrite(path, pf::kReadWrite, pf::kShareRead);
    ASSERT_TRUE(denyWrite.opened());
    pf::File f;
    EXPECT_EQ(f.open(path, pf::kWrite, pf::kShareAll, Create::OpenExisting), Status::SharingViolation);
    // A refused emptying open leaves the holder's file alone.
    EXPECT_EQ(f.open(path, pf::kReadWrite, pf::kShareAll, Create::Always), Status::SharingViolation);
    EXPECT_EQ(testkit::readFile(path), "0123456789");
    EXPECT_EQ(f.open(path, pf::kRead, pf::kShareAll, Create::OpenExisting), Status::Ok);
    f.close();
    denyWrite.release();
    EXPECT_EQ(f.open(path, pf::kWrite, pf::kShareAll, Create::OpenExisting), Status::Ok);
  }
  {
    // A holder that dies without closing frees the file.
    Holder exclusive(path, pf::kReadWrite, pf::kShareNone);
    ASSERT_TRUE(exclusive.opened());
    pf::File f;
    EXPECT_EQ(f.openRead(path), Status::SharingViolation);
    exclusive.kill();
    EXPECT_EQ(f.openRead(path), Status::Ok);
  }
  {
    // The child is refused while this process holds the file.
    pf::File mine;
    ASSERT_EQ(mine.open(path, pf::kRead, pf::kShareNone, Create::OpenExisting), Status::Ok);
    Holder reader(path, pf::kRead, pf::kShareAll);
    EXPECT_FALSE(reader.opened());
  }
}

TEST_F(FileTest, CreationDispositions) {
  const std::string path = rootPath("d.bin");
  pf::File f;
  EXPECT_EQ(f.open(path, pf::kRead, pf::kShareAll, Create::OpenExisting), Status::NotFound);
  EXPECT_EQ(f.open(path, pf::kReadWrite, pf::kShareAll, Create::TruncateExisting), Status::NotFound);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(f.open(path, pf::kReadWrite, pf::kShareAll, Create::New), Status::Ok);
  ASSERT_EQ(f.writeAt(0, "abc", 3), Status::Ok);
  f.close();
  EXPECT_EQ(f.open(path, pf::kReadWrite, pf::kShareAll, Create::New), Status::AlreadyExists);
  ASSERT_EQ(f.open(path, pf::kReadWrite, pf::kShareAll, Create::OpenAlways), Status::Ok);
  uint64_t size = 0;
  ASSERT_EQ(f.size(size), Status::Ok);
  EXPECT_EQ(size, 3u);
  ASSERT_EQ(f.open(path, pf::kReadWrite, pf::kShareAll, Create::Always), Status::Ok);
  ASSERT_EQ(f.size(size), Status::Ok);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(f.open(rootPath("missing/x.bin"), pf::kReadWrite, pf::kShareAll, Create::Always), Status::NotFound);
  EXPECT_EQ(f.open(root(), pf::kRead, pf::kShareAll, Create::OpenExisting), Status::IsDirectory);
  EXPECT_EQ(f.open("", pf::kRead, pf::kShareAll, Create::OpenExisting), Status::InvalidArgument);
}

// A GIF picture is told by its first six bytes, from a head already read
// or from the regular file at a path; a pipe is refused without a wait.
TEST_F(FileTest, AGifPictureIsToldByItsSignature) {
  const struct {
    std::string_view head;
    bool gif;
  } heads[] = {
      {"GIF87a\x01\x00", true}, {"GIF89a", true},  {"GIF88a", false},
      {"GIF8", false},          {"gif89a", false}, {"%PDF-1.4", false},
  };
  for (const auto& c : heads) {
    SCOPED_TRACE(std::string(c.head));
    EXPECT_EQ(pf::startsAsGif(std::span(reinterpret_cast<const uint8_t*>(c.head.data()), c.head.size())), c.gif);
    const std::string file = rootPath("picture.tif");
    ASSERT_TRUE(testkit::writeFile(file, std::string(c.head)));
    EXPECT_EQ(pf::startsAsGif(file), c.gif);
  }
  const std::string pipe = rootPath("pipe.gif");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_TRUE(testkit::endsWithoutWaitingOn(pipe, [&] { EXPECT_FALSE(pf::startsAsGif(pipe)); }));
  EXPECT_FALSE(pf::startsAsGif(rootPath("missing.gif")));
}

// A read that must have a regular file refuses a folder, a pipe or a
// device at once: the usual open of a pipe waits for a writer.
TEST_F(FileTest, AReadOfARegularFileRefusesPipesAndDevicesAtOnce) {
  const std::string plain = rootPath("a.pdf"), pipe = rootPath("pipe.pdf"), shortFile = rootPath("short.pdf");
  ASSERT_TRUE(testkit::writeFile(plain, "%PDF-1.4\n"));
  ASSERT_TRUE(testkit::writeFile(shortFile, "%PDF"));
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A socket bound at a path: its open fails (ENXIO) rather than waiting.
  const std::string socketPath = rootPath("socket.pdf");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int bound = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(bound, 0);
  ASSERT_EQ(::bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const struct {
    std::string path;
    Status status;
    bool pdf;
  } cases[] = {
      {plain, Status::Ok, true},
      {shortFile, Status::Ok, false},
      {rootPath("missing.pdf"), Status::NotFound, false},
      {root(), Status::IsDirectory, false},
      {pipe, Status::InvalidArgument, false},
      {"/dev/null", Status::InvalidArgument, false},
      {socketPath, Status::InvalidArgument, false},
      {"", Status::InvalidArgument, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    pf::File f;
    EXPECT_TRUE(testkit::endsWithoutWaitingOn(c.path, [&] {
      EXPECT_EQ(pf::openRegularRead(f, c.path), c.status);
      EXPECT_EQ(pf::startsAsPdf(c.path), c.pdf);
    }));
    EXPECT_EQ(f.isOpen(), c.status == Status::Ok);
  }
  // The file opened reads as any other open's.
  pf::File f;
  ASSERT_EQ(pf::openRegularRead(f, plain), Status::Ok);
  char head[9] = {};
  ASSERT_EQ(f.read(head, sizeof head), Status::Ok);
  EXPECT_EQ(std::string(head, sizeof head), "%PDF-1.4\n");
  EXPECT_EQ(f.read(head, 1), Status::EndOfFile);
  ::close(bound);
}

// A file another program holds a write lease on (a file server's
// delegation) is opened once the holder lets go, as the usual open waits:
// the open that must not wait on a pipe must not refuse it.
TEST_F(FileTest, AReadOfARegularFileWaitsForALeaseHolder) {
  const std::string path = rootPath("leased.pdf");
  ASSERT_TRUE(testkit::writeFile(path, "%PDF-1.4\n"));
  int ready[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    // Told of the break by SIGIO, blocked here so that it is only waited
    // for; lets go a moment after a reader asked.
    sigset_t io;
    ::sigemptyset(&io);
    ::sigaddset(&io, SIGIO);
    ::sigprocmask(SIG_BLOCK, &io, nullptr);
    const int fd = ::open(path.c_str(), O_RDONLY);
    const int error = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 0 : errno;
    (void)!::write(ready[1], &error, sizeof error);
    if (error != 0) ::_exit(0);
    const timespec bound{30, 0}, moment{0, 100 * 1000 * 1000};
    ::sigtimedwait(&io, nullptr, &bound);
    ::nanosleep(&moment, nullptr);
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::_exit(0);
  }
  ASSERT_GT(holder, 0);
  ::close(ready[1]);
  int error = -1;
  EXPECT_EQ(::read(ready[0], &error, sizeof error), static_cast<ssize_t>(sizeof error));
  ::close(ready[0]);
  pf::File f;
  const Status opened = error == 0 ? pf::openRegularRead(f, path) : Status::IoError;
  int status = 0;
  ::waitpid(holder, &status, 0);
  if (error == EINVAL) GTEST_SKIP() << "this file system gives no leases";
  ASSERT_EQ(error, 0) << std::strerror(error);
  ASSERT_EQ(opened, Status::Ok);
  char head[9] = {};
  ASSERT_EQ(f.read(head, sizeof head), Status::Ok);
  EXPECT_EQ(std::string(head, sizeof head), "%PDF-1.4\n");
}

// A reader that opens a file in the moment after an exclusive creator made
// it, and keeps it open, refuses the creator's share modes; the refused
// creation must not leave its empty file behind, or no later creation can
// succeed (a lock file made this way would be held for ever).
TEST_F(FileTest, ARefusedCreationLeavesNoFileBehind) {
  const std::string path = rootPath("lock.cfg");
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      pf::File r;
      if (r.open(path, pf::kRead, pf::kShareRead, Create::OpenExisting) == Status::Ok)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // holds the file a while, as a reader does
    }
  });
  int refused = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (refused < 3 && std::chrono::steady_clock::now() < until) {
    pf::File f;
    const Status s = f.open(path, pf::kReadWrite, pf::kShareNone, Create::New);
    if (s == Status::SharingViolation) {
      ++refused;
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    EXPECT_EQ(s, Status::Ok);  // AlreadyExists: a refused creation's file stayed
    if (s != Status::Ok) break;
    f.close();
    EXPECT_EQ(pf::remove(path), Status::Ok);
  }
  stop = true;
  reader.join();
}

TEST_F(FileTest, PositionedAndSequentialAccess) {
  pf::File f;
  ASSERT_EQ(f.create(rootPath("p.bin")), Status::Ok);
  const char a[] = "head", b[] = "-", c[] = "tail";
  iovec pieces[] = {{const_cast<char*>(a), 4}, {nullptr, 0}, {const_cast<char*>(b), 1}, {const_cast<char*>(c), 4}};
  ASSERT_EQ(f.writePiecesAt(2, pieces), Status::Ok);
  char buf[16] = {};
  ASSERT_EQ(f.readAt(0, buf, 11), Status::Ok);
  EXPECT_EQ(std::memcmp(buf, "\0\0head-tail", 11), 0);
  EXPECT_EQ(f.readAt(8, buf, 4), Status::EndOfFile);
  size_t got = 99;
  ASSERT_EQ(f.readSomeAt(8, buf, 4, got), Status::Ok);
  EXPECT_EQ(got, 3u);
  ASSERT_EQ(f.readSomeAt(50, buf, 4, got), Status::Ok);
  EXPECT_EQ(got, 0u);

  // The file position moves with sequential calls only.
  EXPECT_EQ(f.position(), 0u);
  ASSERT_EQ(f.seek(7), Status::Ok);
  ASSERT_EQ(f.write("T", 1), Status::Ok);
  EXPECT_EQ(f.position(), 8u);
  ASSERT_EQ(f.seek(6), Status::Ok);
  ASSERT_EQ(f.readSome(buf, 10, got), Status::Ok);
  EXPECT_EQ(std::string(buf, got), "-Tail");
  EXPECT_EQ(f.position(), 11u);
  ASSERT_EQ(f.seek(2), Status::Ok);
  ASSERT_EQ(f.read(buf, 4), Status::Ok);
  EXPECT_EQ(std::string(buf, 4), "head");
  EXPECT_EQ(f.read(buf, 10), Status::EndOfFile);
}

TEST_F(FileTest, GrowingAllocatesAndAFullDiskFailsTheCallNotAMapping) {
  const std::string path = rootPath("grow.bin");
  {
    pf::File f;
    ASSERT_EQ(f.create(path), Status::Ok);
    ASSERT_EQ(f.resize(1 << 20), Status::Ok);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 1 << 20);
    EXPECT_GE(st.st_blocks * 512, 1 << 20);  // real blocks, not a hole
    ASSERT_EQ(f.resize(10), Status::Ok);
  }
  // A child with a file size limit stands in for a full disk.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      64 * 1024, 64 * 1024
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    pf::File f;
    if (f.open(path, pf::kReadWrite, pf::kShareAll, Create::OpenExisting) != Status::Ok) ::_exit(1);
    if (f.resize(1 << 20) != Status::DiskFull) ::_exit(2);
    uint64_t size = 0;
    if (f.size(size) != Status::Ok || size != 10) ::_exit(3);
    // A write past the limit fails the same way, and leaves the reason as
    // the thread's last error.
    plat::SetLastError(0);
    const std::vector<char> block(128 * 1024, 'x');
    if (f.writeAt(0, block.data(), block.size()) != Status::DiskFull) ::_exit(4);
    if (plat::GetLastError() != plat::winerr::ERROR_DISK_FULL) ::_exit(5);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A user's file size limit is a full disk for the programs too: a write past
// it fails the call, and the process is not ended by SIGXFSZ on its way
// (the child leaves the signal as the library set it).
TEST_F(FileTest, AFileSizeLimitFailsTheWriteAndDoesNotEndTheProcess) {
  const std::string path = rootPath("limited.bin");
  pid_t pid = ::fork();
  if (pid == 0) {
    struct rlimit limit {
      16 * 1024, 16 * 1024
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    pf::File f;
    if (f.create(path) != Status::Ok) ::_exit(1);
    const std::vector<char> block(64 * 1024, 'x');
    if (f.writeAt(0, block.data(), block.size()) != Status::DiskFull) ::_exit(2);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FileTest, WritableMappingWritesThroughToTheFile) {
  const std::string path = rootPath("map.bin");
  pf::File f;
  ASSERT_EQ(f.create(path), Status::Ok);
  ASSERT_EQ(f.resize(8192), Status::Ok);
  pf::Mapping m;
  ASSERT_EQ(m.map(f, true), Status::Ok);
  ASSERT_EQ(m.size(), 8192u);
  std::memcpy(m.data() + 8000, "mapped", 6);
  ASSERT_EQ(m.flush(), Status::Ok);
  m.unmap();
  char buf[6];
  ASSERT_EQ(f.readAt(8000, buf, 6), Status::Ok);
  EXPECT_EQ(std::memcmp(buf, "mapped", 6), 0);

  pf::File empty;
  ASSERT_EQ(empty.create(rootPath("empty.bin")), Status::Ok);
  ASSERT_EQ(m.map(empty, false), Status::Ok);
  EXPECT_EQ(m.size(), 0u);
}

// A mapping kept after its file closed sees another process's writes, and
// tells when its path names another file or the file lost mapped bytes.
TEST_F(FileTest, AKeptMappingSeesOtherWritesAndTellsWhenItsFileIsReplacedOrCut) {
  const std::string path = rootPath("kept.bin");
  pf::Mapping m;
  {
    // Every sharing allowed: the share modes of the open stay while its
    // mapping lives.
    pf::File f;
    ASSERT_EQ(f.open(path, pf::kReadWrite, pf::kShareAll, Create::Always), Status::Ok);
    ASSERT_EQ(f.writeAt(0, "first", 5), Status::Ok);
    ASSERT_EQ(m.map(f, true), Status::Ok);
  }
  EXPECT_TRUE(m.stillMaps(path));
  const pid_t pid = ::fork();
  if (pid == 0) {
    pf::File w;
    _exit(w.open(path, pf::kWrite, pf::kShareAll, Create::OpenExisting) == Status::Ok &&
                  w.writeAt(0, "later", 5) == Status::Ok
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(std::memcmp(m.data(), "later", 5), 0);
  EXPECT_TRUE(m.stillMaps(path));

  const char grown[] = "grown file";
  ASSERT_EQ(pf::replaceContent(path, std::span(reinterpret_cast<const uint8_t*>(grown), sizeof grown)), Status::Ok);
  EXPECT_FALSE(m.stillMaps(path));
  EXPECT_FALSE(m.stillMaps(rootPath("missing.bin")));

  pf::File f;
  ASSERT_EQ(f.open(path, pf::kReadWrite, pf::kShareAll, Create::OpenExisting), Status::Ok);
  ASSERT_EQ(m.map(f, true), Status::Ok);
  EXPECT_TRUE(m.stillMaps(path));
  ASSERT_EQ(f.resize(4), Status::Ok);
  EXPECT_FALSE(m.stillMaps(path));
  m.unmap();
  EXPECT_FALSE(m.stillMaps(path));
}

TEST_F(FileTest, TemporaryFilesAreNewUniqueAndPrivate) {
  std::string p1, p2;
  pf::File a, b;
  ASSERT_EQ(pf::createTemp(root(), "FAX", p1, a), Status::Ok);
  ASSERT_EQ(pf::createTemp(root(), "FAX", p2, b), Status::Ok);
  EXPECT_NE(p1, p2);
  const std::string leaf = std::filesystem::path(p1).filename();
  EXPECT_EQ(leaf.size(), 3u + 8 + 4);
  EXPECT_EQ(leaf.substr(0, 3), "FAX");
  EXPECT_EQ(leaf.substr(11), ".tmp");
  struct stat st;
  ASSERT_EQ(::stat(p1.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No sharing while the creator holds it.
  pf::File other;
  EXPECT_EQ(other.openRead(p1), Status::SharingViolation);
  EXPECT_EQ(pf::createTemp(rootPath("absent"), "x", p1, a), Status::NotFound);
}

TEST_F(FileTest, AnUnnamedFileLeavesNothingUntilNamedLikeATemporary) {
  const std::string folder = rootPath("unnamed");
  std::filesystem::create_directories(folder);
  bool unsupported = true;
  const int fd = pf::createUnnamed(folder, 0640, unsupported);
  if (fd < 0 && unsupported) GTEST_SKIP() << "no unnamed files on this file system";
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "page", 4), 4);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::string named;
  ASSERT_EQ(pf::nameUnnamed(fd, folder, ".doc.", named), Status::Ok);
  ::close(fd);
  const std::string leaf = std::filesystem::path(named).filename();
  EXPECT_EQ(std::filesystem::path(named).parent_path(), folder);
  EXPECT_EQ(leaf.size(), 5u + 8 + 4);
  EXPECT_EQ(leaf.substr(0, 5), ".doc.");
  EXPECT_EQ(leaf.substr(13), ".tmp");
  EXPECT_EQ(pf::replacementTarget(leaf), "doc");
  std::vector<uint8_t> bytes;
  ASSERT_EQ(pf::readWhole(named, bytes), Status::Ok);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "page");
  struct stat st;
  ASSERT_EQ(::stat(named.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A folder that is not there: no file, and not for want of support.
  EXPECT_LT(pf::createUnnamed(rootPath("absent"), 0600, unsupported), 0);
  EXPECT_FALSE(unsupported);
}

TEST_F(FileTest, ReplaceAndRenameRules) {
  const std::string target = rootPath("book.tfb");
  ASSERT_TRUE(testkit::writeFile(target, "old"));
  const uint8_t fresh[] = {'n', 'e', 'w'};
  ASSERT_EQ(pf::replaceContent(target, fresh), Status::Ok);
  EXPECT_EQ(testkit::readFile(target), "new");
  // A failure leaves the target and no temporary behind.
  EXPECT_EQ(pf::replaceContent(rootPath("absent/book.tfb"), fresh), Status::NotFound);
  EXPECT_EQ(pf::replaceContentBy(target,
                                 [](pf::File& f) {
                                   EXPECT_EQ(f.writeAt(0, "half", 4), Status::Ok);
                                   return Status::DiskFull;
                                 }),
            Status::DiskFull);
  EXPECT_EQ(testkit::readFile(target), "new");
  EXPECT_EQ(namesIn(root()), std::vector<std::string>{"book.tfb"});
  // A file not there yet is made in one step.
  ASSERT_EQ(pf::replaceContent(rootPath("fresh.tfb"), fresh), Status::Ok);
  EXPECT_EQ(testkit::readFile(rootPath("fresh.tfb")), "new");
  EXPECT_EQ(namesIn(root()).size(), 2u);
  ASSERT_EQ(pf::remove(rootPath("fresh.tfb")), Status::Ok);
  // The temporary of a replacement names the file it was to replace; no
  // other name does.
  EXPECT_EQ(pf::replacementTarget(".book.tfb.00000000.tmp"), "book.tfb");
  for (const char* other : {"book.tfb", ".book.tfb.tmp", ".book.tfb.0000000G.tmp", "book.tfb.0000ABCD.tmp",
                            "..0000ABCD.tmp", ".book.tfb-0000ABCD.tmp", ".book.tfb.0000ABCD.txt"})
    EXPECT_EQ(pf::replacementTarget(other), "") << other;

  ASSERT_TRUE(testkit::writeFile(rootPath("a"), "A"));
  ASSERT_TRUE(testkit::writeFile(rootPath("b"), "B"));
  EXPECT_EQ(pf::renameNoReplace(rootPath("a"), rootPath("b")), Status::AlreadyExists);
  EXPECT_EQ(testkit::readFile(rootPath("b")), "B");
  EXPECT_EQ(pf::renameNoReplace(rootPath("a"), rootPath("c")), Status::Ok);
  EXPECT_EQ(testkit::readFile(rootPath("c")), "A");
  EXPECT_EQ(pf::replace(rootPath("c"), rootPath("b")), Status::Ok);
  EXPECT_EQ(testkit::readFile(rootPath("b")), "A");
  EXPECT_EQ(pf::remove(rootPath("c")), Status::NotFound);
  EXPECT_EQ(pf::remove(rootPath("b")), Status::Ok);

  // Across file systems (shared memory to the root) the move copies.
  const std::string elsewhere = "/dev/shm/norvalent-file-test-" + std::to_string(::getpid());
  ASSERT_TRUE(testkit::writeFile(elsewhere, "moved"));
  EXPECT_EQ(pf::replace(elsewhere, target), Status::Ok);
  EXPECT_EQ(testkit::readFile(target), "moved");
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  ASSERT_TRUE(testkit::writeFile(target, "new"));

  std::vector<uint8_t> bytes;
  ASSERT_EQ(pf::readWhole(target, bytes), Status::Ok);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
  EXPECT_EQ(pf::readWhole(rootPath("none"), bytes), Status::NotFound);
  // A bound below the file's size reads nothing; one at it reads it all.
  EXPECT_EQ(pf::readWhole(target, bytes, 2), Status::NoMemory);
  ASSERT_EQ(pf::readWhole(target, bytes, 3), Status::Ok);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
}

// What a child process, run as `work`, ended with: -1 when SIGKILL ended it.
int endOfChild(const std::function<int()>& work) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return 1;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// A file system without unnamed files, as this process sees it: a mount
// namespace of its own with nothing at /proc, so no unnamed file can be
// named.  False where the process may not make one.
bool withoutUnnamedFiles() {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

// A replacement killed at each of its steps, written unnamed and (where the
// test may hide /proc) named from the start: the file holds the old content
// or the new one whole, nothing but the replacement's own temporary is left
// beside it, and the next replacement of the file takes that away.
TEST_F(FileTest, AReplacementKilledAtAnyStepLeavesTheOldOrNewFileAndTheNextReplacementClearsUp) {
  const std::string target = rootPath("book.tfb"), temporary = ".book.tfb.00000000.tmp";
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named from the start" : "unnamed");
    bool unsupported = false;
    const int probe = pf::createUnnamed(root(), 0600, unsupported);
    if (probe >= 0) ::close(probe);
    if (!named && probe < 0) continue;
    if (named && endOfChild([] { return withoutUnnamedFiles() ? 0 : 1; }) != 0) continue;
    std::set<std::string> seen;
    for (int step = 1; step < 50; ++step) {
      ASSERT_TRUE(testkit::writeFile(target, "old"));
      const int ended = endOfChild([&] {
        if (named && !withoutUnnamedFiles()) return 3;
        ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
        plat::crashCountFromHere();
        const Status s = pf::replaceContentBy(target, [](pf::File& f) {
          if (Status w = f.write("new ", 4); w != Status::Ok) return w;
          return f.write("content", 7);
        });
        return s == Status::Ok ? 0 : 2;
      });
      const std::string now = testkit::readFile(target);
      std::vector<std::string> names = namesIn(root());
      std::erase(names, "book.tfb");
      EXPECT_TRUE(now == "old" || now == "new content") << "step " << step << ": " << now;
      if (ended != -1) {
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(now, "new content");
        EXPECT_TRUE(names.empty());
        break;
      }
      if (!names.empty()) {
        EXPECT_EQ(names, std::vector<std::string>{temporary}) << "step " << step;
        const std::string left = testkit::readFile(rootPath(temporary));
        // Unnamed, the temporary is named only once it is whole.
        if (!named) {
          EXPECT_EQ(left, "new content") << "step " << step;
        }
        seen.insert(left.empty() ? "empty" : "temporary");
      }
      seen.insert(now);
      const uint8_t again[] = {'o', 'l', 'd'};
      ASSERT_EQ(pf::replaceContent(target, again), Status::Ok);
      names = namesIn(root());
      std::erase(names, "book.tfb");
      // An empty file just made may be a writer's about to take it: it
      // stays (and the replacement went by another name).
      if (seen.contains("empty") && names == std::vector<std::string>{temporary}) {
        EXPECT_TRUE(testkit::readFile(rootPath(temporary)).empty());
        ASSERT_EQ(pf::remove(rootPath(temporary)), Status::Ok);
        names.clear();
      }
      EXPECT_TRUE(names.empty()) << "step " << step << " left " << names.front();
    }
    EXPECT_TRUE(seen.contains("old"));
    EXPECT_TRUE(seen.contains("temporary"));
  }
}

// The temporary of a running replacement is its writer's: another
// replacement of the file goes by another name, and it stays until its
// writer ends.
TEST_F(FileTest, ARunningReplacementsTemporaryIsLeftToIt) {
  const std::string target = rootPath("book.tfb"), temporary = rootPath(".book.tfb.00000000.tmp");
  ASSERT_TRUE(testkit::writeFile(target, "old"));
  ASSERT_TRUE(testkit::writeFile(temporary, "being written"));
  Holder writer(temporary, pf::kReadWrite, pf::kShareNone);
  ASSERT_TRUE(writer.opened());
  const uint8_t fresh[] = {'n', 'e', 'w'};
  ASSERT_EQ(pf::replaceContent(target, fresh), Status::Ok);
  EXPECT_EQ(testkit::readFile(target), "new");
  EXPECT_EQ(namesIn(root()).size(), 2u);
  EXPECT_FALSE(pf::removeLeftTemporary(temporary));
  EXPECT_EQ(testkit::readFile(temporary), "being written");
  writer.kill();
  EXPECT_TRUE(pf::removeLeftTemporary(temporary));
  EXPECT_EQ(namesIn(root()), std::vector<std::string>{"book.tfb"});
  // What is no plain file stays.
  std::filesystem::create_directory(temporary);
  EXPECT_FALSE(pf::removeLeftTemporary(temporary));
  EXPECT_TRUE(std::filesystem::is_directory(temporary));
}

// A folder held open stands for its running process.  A sweep elsewhere
// may hold a folder its maker has just made, for a moment: the maker waits
// for the lock instead of going on with its folder unheld.
TEST_F(FileTest, AFolderJustMadeIsHeldOnceASweepLetsItGo) {
  const std::string folder = rootPath("work");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const int sweep = pf::holdFolder(folder);
  ASSERT_GE(sweep, 0);
  // A folder another holds is not waited for unless the caller made it.
  EXPECT_EQ(pf::holdFolder(folder), -1);
  std::thread sweepEnds([sweep] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::close(sweep);
  });
  const int mine = pf::holdFolder(folder, true);
  sweepEnds.join();
  EXPECT_GE(mine, 0);
  EXPECT_EQ(pf::holdFolder(folder), -1);
  if (mine >= 0) ::close(mine);
  EXPECT_EQ(pf::holdFolder(rootPath("missing"), true), -1);
}

// What a sweep of ended folders removes: only unheld folders it is given
// the names of, with what is in them; never an empty one just made, a
// link, or anything when the file system shows no locks.
TEST_F(FileTest, EndedFoldersGoAndHeldOrNewOnesStay) {
  namespace fs = std::filesystem;
  const std::string base = rootPath("temp");
  const auto job = [](std::string_view name) { return name.starts_with("job"); };
  for (const char* name : {"job-mine", "job-held", "job-new", "other/page"})
    ASSERT_TRUE(fs::create_directories(base + "/" + name));
  for (const char* name : {"job-ended", "job-ended/page", "elsewhere"})
    ASSERT_TRUE(fs::create_directory(base + "/" + name));
  ASSERT_TRUE(testkit::writeFile(base + "/job-ended/page/1.tmp", "page"));
  ASSERT_TRUE(testkit::writeFile(base + "/job-mine/1.tmp", "page"));
  ASSERT_TRUE(testkit::writeFile(base + "/job-held/1.tmp", "page"));
  ASSERT_TRUE(testkit::writeFile(base + "/elsewhere/1.tmp", "page"));
  fs::create_directory_symlink(base + "/elsewhere", base + "/job-link");
  ASSERT_TRUE(testkit::writeFile(base + "/job-file", "a file"));

  // Unheld, the folder this process passes as its own shows no locks.
  pf::removeEndedFolders(base, base + "/job-mine", job);
  EXPECT_TRUE(fs::exists(base + "/job-ended/page/1.tmp"));

  const int mine = pf::holdFolder(base + "/job-mine"), held = pf::holdFolder(base + "/job-held");
  ASSERT_GE(mine, 0);
  ASSERT_GE(held, 0);
  pf::removeEndedFolders(base, base + "/job-mine", job);
  ::close(held);
  ::close(mine);
  EXPECT_FALSE(fs::exists(base + "/job-ended"));
  for (const char* kept :
       {"job-mine/1.tmp", "job-held/1.tmp", "job-new", "other/page", "job-link", "elsewhere/1.tmp", "job-file"})
    EXPECT_TRUE(fs::exists(base + "/" + kept)) << kept;
}

// A folder lock is held once made, or says it is not: a signal that stops
// its wait while another process holds the folder does not end the wait
// without the lock, and a folder that cannot be opened is not held.
TEST_F(FileTest, AFolderLockIsHeldOnceMadeOrSaysItIsNot) {
  const std::string folder = root();
  EXPECT_FALSE(plat::file::FolderLock(folder + "/missing").held());
  Holder holder([&] {
    auto lock = std::make_shared<plat::file::FolderLock>(folder);
    return lock->held() ? std::shared_ptr<void>(lock) : nullptr;
  });
  ASSERT_TRUE(holder.opened());
  struct sigaction interrupting = {}, previous = {};
  interrupting.sa_handler = [](int) {};  // no SA_RESTART: the wait is stopped
  ASSERT_EQ(::sigaction(SIGUSR1, &interrupting, &previous), 0);
  std::atomic<bool> made{false}, heldHere{false};
  std::atomic<pid_t> waiterId{0};
  std::thread waiter([&] {
    waiterId = ::gettid();
    const plat::file::FolderLock lock(folder);
    heldHere = lock.held();
    made = true;
  });
  // The waiter is signalled only once it is seen waiting in flock, and
  // until it has been stopped there a few times, however slowly it gets
  // there.
  const auto waitingInFlock = [&] {
    const pid_t id = waiterId;
    if (id == 0) return false;
    long call = -1;
    if (FILE* f = std::fopen(("/proc/self/task/" + std::to_string(id) + "/syscall").c_str(), "r")) {
      if (std::fscanf(f, "%ld", &call) != 1) call = -1;
      std::fclose(f);
    }
    return call == SYS_flock;
  };
  int stopped = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (stopped < 5 && !made && std::chrono::steady_clock::now() < until) {
    if (waitingInFlock()) {
      ::pthread_kill(waiter.native_handle(), SIGUSR1);
      ++stopped;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(made) << "the lock was made while another process held the folder";
  EXPECT_EQ(stopped, 5) << "the waiter was not seen waiting in flock";
  holder.release();
  waiter.join();
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_TRUE(heldHere);
}

// A write lock of another program over the whole file (one that keeps a
// document it has open locked, or a flock on a network file system) knows
// nothing of share modes: the open goes on without them, as a plain read
// of a document still open elsewhere must.  Between this system's own
// opens the share modes hold.
TEST_F(FileTest, AnOpenUnderAnotherProgramsWholeFileLockGoesOnWithoutShareModes) {
  const std::string path = rootPath("locked.dat");
  ASSERT_TRUE(testkit::writeFile(path, "content"));
  {
    Holder wholeFile([&] { return lockWholeFile(path); });
    ASSERT_TRUE(wholeFile.opened());
    pf::File f;
    EXPECT_EQ(f.open(path, pf::kRead, pf::kShareRead, Create::OpenExisting), Status::Ok);
  }
  pf::File first, second;
  ASSERT_EQ(first.open(path, pf::kRead, pf::kShareNone, Create::OpenExisting), Status::Ok);
  EXPECT_EQ(second.open(path, pf::kRead, pf::kShareRead, Create::OpenExisting), Status::SharingViolation);
}

// A sweep of a folder's left temporaries removes only this user's that no
// writer holds, by share modes or by a byte-range lock over the file, and
// one that no share mode holds only once it is older than the age given:
// another build's writer, or another program's, takes none.
TEST_F(FileTest, ASweepRemovesOnlyThisUsersTemporariesNoWriterHolds) {
  enum Hold { Free, ShareModes, ByteRange };
  const struct {
    const char* what;
    Hold hold;
    bool otherUser;
    int age;
    bool goes;
  } cases[] = {
      {"left, no age asked", Free, false, 0, true},
      {"unmarked and newer than the age", Free, false, 600, false},
      {"another user's", Free, true, 0, false},
      {"a writer's share modes", ShareModes, false, 0, false},
      {"a byte-range write lock over the file", ByteRange, false, 0, false},
  };
  int row = 0;
  for (const auto& c : cases) {
    const std::string folder = rootPath("sweep" + std::to_string(row++));
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/lpr0000ABCD.tmp";
    ASSERT_TRUE(testkit::writeFile(path, "spooled"));
    if (c.otherUser && (::geteuid() != 0 || ::chown(path.c_str(), 4242, 4242) != 0)) continue;
    std::optional<Holder> holder;
    if (c.hold == ShareModes) holder.emplace(path, pf::kReadWrite, pf::kShareNone);
    if (c.hold == ByteRange) holder.emplace([&] { return lockWholeFile(path); });
    if (holder) {
      ASSERT_TRUE(holder->opened()) << c.what;
    }
    const std::vector<std::string> removed = pf::removeLeftTemps(folder, "lpr", std::chrono::seconds(c.age));
    EXPECT_EQ(removed.size(), c.goes ? 1u : 0u) << c.what;
    EXPECT_EQ(std::filesystem::exists(path), !c.goes) << c.what;
  }
}

TEST_F(FileTest, TimesAndAttributesRoundTrip) {
  const std::string path = rootPath("attached.txt");
  ASSERT_TRUE(testkit::writeFile(path, "content"));
  const timespec written{1600000000, 0}, accessed{1610000000, 500};
  ASSERT_EQ(pf::setTimes(path, written, accessed), Status::Ok);
  pf::Times t;
  ASSERT_EQ(pf::times(path, t), Status::Ok);
  EXPECT_EQ(t.written.tv_sec, written.tv_sec);
  EXPECT_EQ(t.accessed.tv_sec, accessed.tv_sec);
  EXPECT_EQ(t.accessed.tv_nsec, accessed.tv_nsec);
  if (t.hasBirth) {
    EXPECT_GT(t.birth.tv_sec, 0);
  }
  // The creation time is the birth time, else the status change (setting
  // the times changed the status just now).
  EXPECT_GT(t.created().tv_sec, written.tv_sec);

  uint8_t attr = 0xFF;
  ASSERT_EQ(pf::attributes(path, attr), Status::Ok);
  EXPECT_EQ(attr, 0);
  // Read-only is the write permission; the other bits need an extended
  // attribute, which some file systems refuse.
  ASSERT_EQ(pf::setAttributes(path, pf::kAttrReadOnly | pf::kAttrArchive | pf::kAttrHidden), Status::Ok);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
  ASSERT_EQ(pf::attributes(path, attr), Status::Ok);
  EXPECT_TRUE(attr & pf::kAttrReadOnly);
  bool xattrs = (attr & pf::kAttrArchive) != 0;
  if (xattrs) {
    EXPECT_EQ(attr, pf::kAttrReadOnly | pf::kAttrArchive | pf::kAttrHidden);
  }
  ASSERT_EQ(pf::setAttributes(path, 0), Status::Ok);
  ASSERT_EQ(pf::attributes(path, attr), Status::Ok);
  EXPECT_EQ(attr, 0);
  EXPECT_EQ(pf::times(rootPath("none"), t), Status::NotFound);
  EXPECT_EQ(pf::setAttributes(rootPath("none"), 0), Status::NotFound);
}

}  // namespace
