#pragma once
// The registry: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER trees kept in one
// store under the suite root ("<root>/registry.sqlite").  Key and value names
// compare without regard to case and keep the case they were created with.
// Every call is one transaction on the store, so reads see other processes'
// writes at once and concurrent writers lose nothing.
#include <plat/export.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::registry {

// The store's file in the suite root.
inline constexpr const char* kStoreFileName = "registry.sqlite";

enum class Hive : uint32_t { LocalMachine = 0, CurrentUser = 1 };

// Value types, numbered as Win32 numbered them.
enum class Type : uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,        // REG_BINARY
  Dword = 4,         // REG_DWORD
  MultiString = 7,   // REG_MULTI_SZ
};

enum class Result {
  Ok = 0,
  KeyMissing,    // the key does not exist (or was deleted)
  ValueMissing,  // the key exists, the value does not
  WrongType,     // the value exists with another type
  HasSubKeys,    // deleteSubKey on a key that still has subkeys
  StoreError,    // the store could not be opened or written
};

struct Value {
  Type type = Type::None;
  std::vector<uint8_t> data;  // strings as UTF-8 without a terminator
};

// A REG_DWORD value.
PLAT_EXPORT Value dwordValue(uint32_t v);

struct ValueInfo {
  std::string name;
  Value value;
};

// A handle to a key; it names the key by path, so a key deleted by another
// process makes later calls return KeyMissing.
class PLAT_EXPORT Key {
 public:
  Key() = default;

  // Opens an existing key ("SOFTWARE\RQTN\MFP Control"; '\' or '/').
  static Result open(Hive hive, std::string_view path, Key& out);
  // Opens or creates a key and its parents.  `created` tells which happened.
  static Result create(Hive hive, std::string_view path, Key& out, bool* created = nullptr);

  bool valid() const { return valid_; }
  Hive hive() const { return hive_; }
  const std::string& path() const { return path_; }

  // A subkey of this key.
  Result openSubKey(std::string_view name, Key& out) const;
  Result createSubKey(std::string_view name, Key& out, bool* created = nullptr) const;

  Result query(std::string_view name, Value& out) const;
  Result queryString(std::string_view name, std::string& out) const;  // String or ExpandString
  Result queryDword(std::string_view name, uint32_t& out) const;
  Result queryBinary(std::string_view name, std::vector<uint8_t>& out) const;
  Result queryMultiString(std::string_view name, std::vector<std::string>& out) const;

  Result set(std::string_view name, const Value& v) const;
  Result setString(std::string_view name, std::string_view v) const;
  Result setDword(std::string_view name, uint32_t v) const;
  Result setBinary(std::string_view name, const void* data, size_t size) const;
  Result setMultiString(std::string_view name, const std::vector<std::string>& v) const;
  // Several values in one transaction (one commit to disk): all are
  // written or none.
  Result setValues(const std::vector<std::pair<std::string, Value>>& values) const;

  Result deleteValue(std::string_view name) const;
  // Deletes a subkey that has no subkeys of its own (with its values).
  Result deleteSubKey(std::string_view name) const;
  // Deletes a subkey with everything below it.
  Result deleteTree(std::string_view name) const;

  // Names of the direct subkeys and the values, in the order of creation.
  Result subKeys(std::vector<std::string>& out) const;
  Result values(std::vector<ValueInfo>& out) const;

 private:
  Key(Hive hive, std::string path) : hive_(hive), path_(std::move(path)), valid_(true) {}
  Hive hive_ = Hive::LocalMachine;
  std::string path_;
  bool valid_ = false;
};

// Deletes a key with everything below it; Ok when it did not exist.
PLAT_EXPORT Result deleteTree(Hive hive, std::string_view path);

// Whether the store can be opened: Ok, or StoreError with `diskFull` set
// when it could not for lack of room (a full disk or the process's file
// size limit: a store no process has open cannot even be read then, as
// its shared index has to be made anew).
PLAT_EXPORT Result storeReachable(bool* diskFull = nullptr);

// Text of a result, for logs.
PLAT_EXPORT const char* describe(Result r);

}  // namespace plat::registry
