#pragma once
// The dispatcher of the request list: it answers the connection-level
// requests itself (session start and end, cancel, unsupported ids) and
// hands every device request to the printer manager.  The session table
// records which Conduit client opened which session.
#include "datakeeper/id_list.h"
#include "datakeeper/ipc_msg.h"

#include <cstdint>
#include <vector>

namespace datakeeper {

class CPrinterManage;

class CIpcSessionTable {
 public:
  // The client's session: the one it has, else a new one; 0 when no id is
  // left.
  uint32_t Open(uint32_t clientId);
  bool Check(uint32_t clientId, uint32_t sessionId) const;
  int Close(uint32_t sessionId);
  size_t Count() const { return m_Sessions.size(); }

 private:
  struct Session {
    uint32_t sessionId;
    uint32_t clientId;
  };
  std::vector<Session> m_Sessions;
  CIdList m_Ids;
};

class CIpcMsgDispatch {
 public:
  CIpcMsgDispatch(CIpcMsgList& list, CIpcSessionTable& sessions, CPrinterManage& printer);
  virtual ~CIpcMsgDispatch();

  // Handles one waiting entry.
  void DispatchMsg(CIpcMsgListObject& entry);

 private:
  void OnConStartReq(CIpcMsgListObject& entry);
  void OnConEndReq(CIpcMsgListObject& entry);
  void OnSendMsgCancelReq(CIpcMsgListObject& entry);
  void OnNotSupportMsg(CIpcMsgListObject& entry);

  CIpcMsgList& m_List;
  CIpcSessionTable& m_Sessions;
  CPrinterManage& m_Printer;
};

}  // namespace datakeeper
