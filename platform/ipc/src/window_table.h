#pragma once
// The table of message windows of a suite root, shared by every process:
// handle, owner process and thread, class name and title.  It lives in a
// named object of the runtime folder, so it exists while some process uses
// windows.  Entries of processes that ended are dropped when met.
#include <plat/message.h>

#include <cstdint>
#include <memory>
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
  const std::string& folder() const { return folder_; }

 private:
  struct Shared;
  struct Entry;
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
