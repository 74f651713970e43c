#pragma once
// The table of message windows of a suite root, shared by every process:
// handle, owner process and thread, class name and title.  It lives in a
// named object of the runtime folder, so it exists while some process uses
// windows.  Entries of processes that ended are dropped when met.
#include <plat/message.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::message::detail {

struct WindowInfo {
  HWND hwnd = 0;
  uint32_t pid = 0;
  uint32_t tid = 0;
  std::string className;
  std::string title;
};

class WindowTable {
 public:
  // The table of the current suite root (opened on first use).
  static std::shared_ptr<WindowTable> current();
  ~WindowTable();

  // A new entry owned by the calling thread; 0 when the table is full.
  HWND add(std::string_view className, std::string_view title);
  void remove(HWND hwnd);
  // The entry of a live window.
  bool find(HWND hwnd, WindowInfo& out);
  // The first live window whose class and title match (null: any).
  HWND search(const char* className, const char* title);
  // Every live window, in table order.
  std::vector<HWND> list();
  bool setTitle(HWND hwnd, std::string_view title);
  // Window properties: set only by the window's own process (false when
  // the name is empty or too long, or the window has no free slot); read
  // by any process; removed by the owner, giving the value it had.
  bool setProperty(HWND hwnd, std::string_view name, int64_t value);
  std::optional<int64_t> property(HWND hwnd, std::string_view name, bool remove);
  const std::string& folder() const { return folder_; }

 private:
  static constexpr size_t kWindowProperties = 8;
  static constexpr size_t kPropertyNameBytes = 32;
  struct Shared;
  struct WindowProperty;
  struct Entry;
  Entry* liveEntry(HWND hwnd);  // with the lock held
  WindowTable() = default;
  Entry* entries() const;
  bool alive(const Entry& e) const;
  std::shared_ptr<void> segment_;  // keeps the named object open
  Shared* shared_ = nullptr;       // lock and handle counter, in the object's first page
  void* data_ = nullptr;
  size_t dataBytes_ = 0;
  std::string folder_;
};

}  // namespace plat::message::detail
