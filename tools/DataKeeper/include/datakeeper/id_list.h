#pragma once
// The allocator of the service's positive 32-bit ids (its request list, its
// port-request queue and its sessions): ids count up from 1, wrap after the
// largest positive value, and skip the ones still in use.
#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace datakeeper {

inline constexpr uint32_t kIdListLargest = 0x7FFFFFFF;

class CIdList {
 public:
  // A new id, or 0 when every positive id is in use.
  uint32_t GetNew();
  // 1 when the id was in use and is now free, else 0.
  int Delete(uint32_t id);
  bool Contains(uint32_t id) const { return m_Ids.count(id) != 0; }

  // For tests: where counting goes on.
  void SetLastId(uint32_t id) { m_dwLastId = id; }

 private:
  uint32_t m_dwLastId = 0;
  std::unordered_set<uint32_t> m_Ids;
};

}  // namespace datakeeper
