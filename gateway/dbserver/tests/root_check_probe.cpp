// Loaded into gatedbsvc by a test (LD_PRELOAD): when the program first
// asks whether it may write the suite root (NORVALENT_ROOT), its command
// line as others read it then is copied to NV_PROBE_CMDLINE.  A root on a
// network that does not answer holds the program at that very point.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" __attribute__((visibility("default"))) int access(const char* path, int mode) {
  using Access = int (*)(const char*, int);
  static const auto real = reinterpret_cast<Access>(::dlsym(RTLD_NEXT, "access"));
  const char* root = std::getenv("NORVALENT_ROOT");
  const char* out = std::getenv("NV_PROBE_CMDLINE");
  if (root && out && std::strcmp(path, root) == 0) {
    const int to = ::open(out, O_WRONLY | O_CREAT | O_EXCL, 0600);  // the first check only
    const int from = ::open("/proc/self/cmdline", O_RDONLY);
    char buffer[4096];
    ssize_t n = 0;
    while (to >= 0 && from >= 0 && (n = ::read(from, buffer, sizeof buffer)) > 0)
      if (::write(to, buffer, size_t(n)) != n) break;
    if (from >= 0) ::close(from);
    if (to >= 0) ::close(to);
  }
  return real(path, mode);
}
