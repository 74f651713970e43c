// The server's settings and published ports in the registry, the shared
// secret, and the check of the paths clients name.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>

#include <plat/path.h>
#include <plat/registry.h>

#include "gatedb/server.h"

namespace gatedb {

namespace {

namespace reg = plat::registry;

// A value that is missing or cannot be read gives the fallback. The callers pass the setting's
// present value, so the defaults in ServerSettings stand.
uint32_t dwordOr(const reg::Key& key, const char* name, uint32_t fallback) {
  uint32_t v = 0;
  return key.queryDword(name, v) == reg::Result::Ok ? v : fallback;
}

// Writes the high half of each byte first: 0xA7 becomes "a7", and 32 bytes become 64 characters.
std::string hexOf(const uint8_t* data, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

// Resolves symbolic links and gives an empty text when the folder does not exist, which
// resolveDataPath treats as a refusal.
std::string realFolder(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return {};
  return buffer;
}

// A common prefix is not enough, as it must end at a separator: "/data/a/b" is below "/data/a",
// but "/data/ab" is not. An empty outer folder, one that could not be resolved, contains nothing.
bool below(const std::string& inner, const std::string& outer) {
  if (outer.empty() || inner.size() < outer.size() || inner.compare(0, outer.size(), outer) != 0) return false;
  return inner.size() == outer.size() || inner[outer.size()] == '/' || outer == "/";
}

bool hasDataExtension(const std::string& name) {
  // A name that is nothing but an extension is refused. The case of the extension does not matter,
  // so "A.GWD" passes.
  if (name.size() <= 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".gwd" || ext == ".gwl";
}

// True when a part of the path between separators is "." or "..".
bool hasDotPart(const std::string& path, const char* separators) {
  size_t from = 0;
  // The equal sign lets the loop end cleanly on an empty last part after a closing separator.
  // Whole parts are compared, so "a..b" passes while "a/.." does not.
  while (from <= path.size()) {
    size_t to = path.find_first_of(separators, from);
    if (to == std::string::npos) to = path.size();
    std::string part = path.substr(from, to - from);
    if (part == ".." || part == ".") return true;
    from = to + 1;
  }
  return false;
}

}  // namespace

bool loadServerSettings(ServerSettings& out) {
  reg::Key key;
  if (reg::Key::create(reg::Hive::LocalMachine, kServerKey, key) != reg::Result::Ok) return false;
  std::string text;
  if (key.queryString("ListenAddress", text) == reg::Result::Ok) out.listenAddress = text;
  out.requestPort = static_cast<uint16_t>(dwordOr(key, "RequestPort", out.requestPort));
  out.replyPort = static_cast<uint16_t>(dwordOr(key, "ReplyPort", out.replyPort));
  out.maxRecords = dwordOr(key, "MaxRecords", out.maxRecords);
  out.handshakeTimeoutMs = static_cast<int>(dwordOr(key, "HandshakeTimeout", out.handshakeTimeoutMs));
  out.requestTimeoutMs = static_cast<int>(dwordOr(key, "RequestTimeout", out.requestTimeoutMs));
  std::vector<std::string> folders;
  if (key.queryMultiString("DataFolders", folders) == reg::Result::Ok) out.dataFolders = folders;
  // The first start makes a secret from 32 random bytes and stores it, and later starts read the
  // same one back. If it cannot be stored, loading fails, as the next start would make a different
  // one.
  if (key.queryString("SharedSecret", text) != reg::Result::Ok || text.empty()) {
    uint8_t raw[32];
    if (RAND_bytes(raw, sizeof raw) != 1) return false;
    text = hexOf(raw, sizeof raw);
    if (key.setString("SharedSecret", text) != reg::Result::Ok) return false;
  }
  out.secret = text;
  return true;
}

bool publishPorts(uint16_t requestPort, uint16_t replyPort) {
  reg::Key key;
  return reg::Key::create(reg::Hive::LocalMachine, kServerKey, key) == reg::Result::Ok &&
         key.setDword("ActiveRequestPort", requestPort) == reg::Result::Ok &&
         key.setDword("ActiveReplyPort", replyPort) == reg::Result::Ok;
}

// Succeeds when both ports are present and not zero; otherwise the caller's variables are left
// untouched.
bool readPublishedPorts(uint16_t& requestPort, uint16_t& replyPort) {
  reg::Key key;
  uint32_t a = 0, b = 0;
  if (reg::Key::open(reg::Hive::LocalMachine, kServerKey, key) != reg::Result::Ok ||
      key.queryDword("ActiveRequestPort", a) != reg::Result::Ok ||
      key.queryDword("ActiveReplyPort", b) != reg::Result::Ok || a == 0 || b == 0)
    return false;
  requestPort = static_cast<uint16_t>(a);
  replyPort = static_cast<uint16_t>(b);
  return true;
}

// Computes HMAC-SHA256 with the characters of the secret as the key, so a generated secret is used
// as its hex text and not decoded. The result has 32 bytes, or none on failure.
std::vector<uint8_t> answerChallenge(const std::string& secret, const uint8_t* challenge, size_t n) {
  std::vector<uint8_t> mac(EVP_MAX_MD_SIZE);
  unsigned length = 0;
  if (HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), challenge, n, mac.data(), &length) ==
      nullptr)
    return {};
  mac.resize(length);
  return mac;
}

// Sets native on success alone. The checks run on the text first and then on the file system.
bool resolveDataPath(const std::string& clientPath, const ServerSettings& settings, std::string& native) {
  if (clientPath.empty()) return false;
  // No "." or ".." in what the client named, before the mapping can fold it.
  if (hasDotPart(clientPath, "\\/")) return false;
  std::string mapped = plat::path::isWindowsPath(clientPath) ? plat::path::fromWindows(clientPath) : clientPath;
  if (mapped.empty() || mapped[0] != '/' || hasDotPart(mapped, "/")) return false;
  std::string name = plat::path::fileNameOf(mapped);
  if (!hasDataExtension(name)) return false;
  // The folder is resolved and not the file, because a database about to be created does not exist
  // yet. Its folder must exist.
  std::string folder = realFolder(plat::path::folderOf(mapped));
  if (folder.empty()) return false;

  std::vector<std::string> allowed;
  // With no folders configured, the folders "a" to "z" and "unc" below the suite's root are
  // allowed.
  if (settings.dataFolders.empty()) {
    std::string root = realFolder(plat::path::suiteRoot());
    if (root.empty()) return false;
    for (char drive = 'a'; drive <= 'z'; ++drive) allowed.push_back(root + "/" + drive);
    allowed.push_back(root + "/unc");
  } else {
    for (const std::string& f : settings.dataFolders)
      allowed.push_back(plat::path::isWindowsPath(f) ? plat::path::fromWindows(f) : f);
  }
  bool inside = false;
  for (const std::string& f : allowed) {
    // The allowed folders are resolved as well, so a link on either side does not upset the
    // comparison.
    std::string real = realFolder(f);
    if (below(folder, real)) inside = true;
  }
  if (!inside) return false;
  // Built from the resolved folder, so the path opened later is the one that was checked.
  std::string target = folder + "/" + name;
  struct stat st {};
  // lstat does not follow links, so a symbolic link under this name is refused like a folder or a
  // device. A name that does not exist passes, which kCreate needs.
  if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
  native = target;
  return true;
}

}  // namespace gatedb
