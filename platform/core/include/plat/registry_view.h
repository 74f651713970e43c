#pragma once
// Another suite root's registry store, looked into as it stands: opened
// read-only and never made, so that a root without a store gets none, an
// earlier build's store is not brought up to this build's form under that
// root's running programs, and no journal or lock is left beside it.  Key
// and value names compare as in this process's own store.
#include <plat/registry.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::registry {

class PLAT_EXPORT StoreView {
 public:
  StoreView();
  ~StoreView();
  StoreView(StoreView&&) noexcept;
  StoreView& operator=(StoreView&&) noexcept;

  // Opens <root>/registry.sqlite: Ok; KeyMissing when the root holds no
  // store; StoreError when it cannot be read (damaged, not a store, no
  // right to read it), `why` saying why.
  static Result open(const std::string& root, StoreView& out, std::string* why = nullptr);

  // As Key::queryString and Key::subKeys of the key `path` of `hive`.
  Result queryString(Hive hive, std::string_view path, std::string_view name, std::string& out) const;
  Result subKeys(Hive hive, std::string_view path, std::vector<std::string>& out) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::registry
