#include <plat/cmdline.h>
#include <plat/path.h>
#include <plat/ui/single_instance.h>

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat::ui {

namespace {

// A command line larger than this is refused: no program needs one.
constexpr quint32 kMaxCommandLine = 1 << 20;
constexpr char kReceipt = 'A';

uint64_t fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string safeName(std::string_view key) {
  std::string out;
  for (char c : key) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return out;
}

QByteArray frame(const std::string& line) {
  QByteArray data;
  quint32 n = quint32(line.size());
  for (int i = 0; i < 4; ++i) data.append(char((n >> (8 * i)) & 0xFF));
  data.append(line.data(), qsizetype(line.size()));
  return data;
}

}  // namespace

// The first instance's end of the hand-over: one message per connection,
// answered with a receipt.
struct SingleInstance::Server {
  QLocalServer server;
  std::function<void(const std::vector<std::string>&)> onCommandLine;

  void accept() {
    while (QLocalSocket* s = server.nextPendingConnection()) {
      QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] { read(s); });
      read(s);
    }
  }

  void read(QLocalSocket* s) {
    QByteArray data = s->peek(s->bytesAvailable());
    if (data.size() < 4) return;
    quint32 n = 0;
    for (int i = 0; i < 4; ++i) n |= quint32(uint8_t(data[i])) << (8 * i);
    if (n > kMaxCommandLine) {
      s->abort();
      return;
    }
    if (quint32(data.size()) < 4 + n) return;
    s->read(4 + n);
    std::string line = data.mid(4, qsizetype(n)).toStdString();
    s->write(&kReceipt, 1);
    s->flush();
    s->disconnectFromServer();
    if (onCommandLine) onCommandLine(cmdline::split(line));
  }
};

SingleInstance::SingleInstance(std::string key) {
  std::string root = path::suiteRoot();
  std::string name = safeName(key);
  lockFile_ = path::join(path::join(root, "run"), name + ".lock");
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(root)));
  serverName_ = "norvalent-" + std::string(hash) + "-" + name;
}

SingleInstance::~SingleInstance() {
  server_.reset();
  if (lockFd_ >= 0) ::close(lockFd_);
}

SingleInstance::Role SingleInstance::acquire() {
  if (lockFd_ >= 0) return Role::First;
  if (!path::ensureFolder(path::folderOf(lockFile_))) return Role::Failed;
  int fd = ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Role::Failed;
  // The lock goes with the process: an instance that crashed holds nothing.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lockFd_ = fd;
    return Role::First;
  }
  bool held = errno == EWOULDBLOCK;
  ::close(fd);
  return held ? Role::Later : Role::Failed;
}

bool SingleInstance::listen(std::function<void(const std::vector<std::string>&)> onCommandLine) {
  if (lockFd_ < 0) return false;
  server_ = std::make_unique<Server>();
  server_->onCommandLine = std::move(onCommandLine);
  // Only the user's own programs may hand command lines over.
  server_->server.setSocketOptions(QLocalServer::UserAccessOption);
  // We hold the lock, so a socket left by an instance that crashed is stale.
  QLocalServer::removeServer(QString::fromStdString(serverName_));
  if (!server_->server.listen(QString::fromStdString(serverName_))) {
    server_.reset();
    return false;
  }
  Server* s = server_.get();
  QObject::connect(&s->server, &QLocalServer::newConnection, &s->server, [s] { s->accept(); });
  return true;
}

bool SingleInstance::handOver(const std::vector<std::string>& args, int timeoutMs) {
  QByteArray message = frame(cmdline::join(args));
  QDeadlineTimer deadline(timeoutMs);
  // The first instance may hold the lock but not listen yet: try until the time is up.
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(serverName_));
    if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
      socket.write(message);
      if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())))) return false;
      while (socket.bytesAvailable() < 1 &&
             socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
      }
      char receipt = 0;
      return socket.read(&receipt, 1) == 1 && receipt == kReceipt;
    }
    QThread::msleep(20);
  }
  return false;
}

}  // namespace plat::ui
