/*
 * Watches a folder through inotify while a callback runs and returns the names that were created
 * in it or moved into it.
 */
#include "testkit/names_made.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace testkit {

std::optional<std::vector<std::string>> namesMadeDuring(const std::string& folder, const std::function<void()>& work) {
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) return std::nullopt;
  if (::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    ::close(watch);
    return std::nullopt;
  }
  work();
  std::vector<std::string> names;
  alignas(inotify_event) char buffer[4096];
  // The descriptor does not block, so once the queued events are drained read returns -1 and the
  // loop ends instead of waiting for more.
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      names.emplace_back(event->name);
      at += sizeof(inotify_event) + event->len;
    }
  ::close(watch);
  return names;
}

}  // namespace testkit
