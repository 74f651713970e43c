#include "datakeeper/id_list.h"

namespace datakeeper {

uint32_t CIdList::GetNew() {
  if (m_Ids.size() >= kIdListLargest) return 0;
  do {
    m_dwLastId = m_dwLastId >= kIdListLargest ? 1 : m_dwLastId + 1;
  } while (Contains(m_dwLastId));
  m_Ids.insert(m_dwLastId);
  return m_dwLastId;
}

int CIdList::Delete(uint32_t id) { return m_Ids.erase(id) ? 1 : 0; }

}  // namespace datakeeper
