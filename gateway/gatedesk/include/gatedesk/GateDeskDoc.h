#pragma once
// The gateway manager's document: the open gateway database held whole in
// memory, reached on the database server only while a command runs
// (connect, open the file, exchange header and records, disconnect); the
// Database menu, the history of databases used, and the New and Open
// commands of the working auto-dial and parameters lists.
#include <gatecommon/AutoDialList.h>
#include <gatedesk/Database.h>
#include <gatedesk/ParametersList.h>

#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

class CStoreClient;
class QWidget;

namespace gatedesk {

class CDatabaseInfoDlg;

// The history of databases used and its file, shared by frame and document.
struct ManagerHistory {
  std::vector<HistoryEntry> entries;
  std::string path;  // remembered when the frame read or created the file
};

// What the document needs of the window around it.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  virtual QWidget* HostWindow() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void UpdateViews() = 0;
  // The status bar's message: `text`, or with none the idle message.
  virtual void SetMessageText(const std::string& text) = 0;
  // An item at the top of the history menu; a separator after it when asked.
  virtual void InsertHistoryItem(int command, const std::string& text, bool separatorAfter) = 0;
  virtual void RemoveHistoryItem(int command) = 0;
};

class CGateDeskDoc {
 public:
  CGateDeskDoc(DocumentHost& host, ManagerHistory& history);
  ~CGateDeskDoc();
  CGateDeskDoc(const CGateDeskDoc&) = delete;
  CGateDeskDoc& operator=(const CGateDeskDoc&) = delete;

  bool HandlesCommand(int id) const;
  bool IsCommandEnabled(int id) const;
  void OnCommand(int id);

  void OnNewDatabase();
  void OnOpenDatabase();
  void OnCloseDatabase();
  void OnSaveDatabase();
  void OnSaveDatabaseAs();
  void OnAttributes();
  void OnHistoryEntry(int index);
  void OnAutoDialNew();
  void OnAutoDialOpen();
  void OnParametersNew();
  void OnParametersOpen();

  // The close of the main frame: Close, then the history file.  False when
  // the user cancelled Close's question, so that the program stays.
  bool SaveModified();

  bool AddGatewayRecord(const GatewayInfo& record);
  // A new gateway for this fax number: the next save writes 0 as the usage
  // counter of every gateway with the number, whatever the server's
  // routing counted meanwhile.
  void NoteUsageReset(const std::string& countryCode, const std::string& areaCode);
  void ClearDatabase();
  void AddToHistory();
  void SaveHistory();

  GatewayDatabase& Database() { return db_; }
  const GatewayDatabase& Database() const { return db_; }
  bool IsOpen() const { return open_; }
  bool HasDatabaseName() const { return !db_.name.empty(); }
  int32_t FormatVersion() const { return version_; }
  bool Unsaved() const { return unsaved_; }
  void SetUnsaved() { unsaved_ = true; }
  // A command waits for the server (the connection, a request, the record
  // list of a database being opened); the windows paint meanwhile, but the
  // document must stay.
  bool IsLoading() const { return loading_; }
  bool RebuildRequested() const { return rebuild_; }
  void ClearRebuild() { rebuild_ = false; }
  const std::string& ServerName() const { return server_; }
  CDatabaseInfoDlg* InfoWindow() const { return info_.get(); }
  GatewayAutoDialList& AutoDialList() { return autoDial_; }
  GatewayParametersList& ParametersList() { return parameters_; }

  // The list windows the Auto-Dial List and Parameters commands open on
  // the working lists; the parameters window answers 1 for OK.
  std::function<void(GatewayAutoDialList&)> runAutoDialListWindow;
  std::function<int(GatewayParametersList&)> runParametersWindow;
  // Makes the client of each command (tests may hand their own).
  std::function<std::unique_ptr<CStoreClient>()> makeClient;

 private:
  enum class Answer { Yes, No, Cancel };
  bool PromptSavePrevious();
  // Runs a request to the server while the windows go on painting, the
  // status bar saying `status` (when given) meanwhile.
  void AwaitServer(const char* status, const std::function<void()>& request);
  // Opens (mode 1) or makes (mode 0) the database file, asking again while
  // the server still holds it.
  int OpenOnServer(CStoreClient& client, const std::string& name, int mode);
  int ConnectWithRetry(CStoreClient& client);
  bool OpenGatewayDatabase(CStoreClient& client, DbHeader& header, const std::string& name);
  void LoadRecords(CStoreClient& client);
  bool WriteDatabase(int mode);
  // The records as the server stores them now (none when it cannot say).
  static std::vector<GatewayInfo> StoredRecords(CStoreClient& client);
  // The counters to write: 0 for the numbers a new gateway set back, the
  // stored count (the routing's, matched by id and domain) for the rest.
  void TakeUsageCounters(const std::vector<GatewayInfo>& stored);
  // Close; false when it was cancelled (or failed) and the database stays.
  bool CloseDatabase();
  // The open database let go without a save: its fields, the server's
  // names and the attributes window's fields emptied, the title and the
  // views without it.
  void DropDatabase();
  void TakeAttributeChanges();
  // At a forced end: the database as it stands, with the changes no one
  // saved, in a new file of the unsent folder; stderr says where.
  void KeepUnsavedDatabase();
  void EmptyServerNames() { server_.clear(), server2_.clear(); }
  void SetServerNames(const std::string& s) { server_ = s, server2_ = s; }
  void SetOpenTitle();
  // The parameters window on the working list, then its file written.
  void EditParametersList();
  void EnsureInfoWindow();

  DocumentHost& host_;
  ManagerHistory& history_;
  bool open_ = false;
  GatewayDatabase db_;
  GatewayAutoDialList autoDial_;
  GatewayParametersList parameters_;
  int32_t version_ = 0;
  int historyIndex_ = -1;
  bool unsaved_ = false;
  bool rebuild_ = false;
  bool rehash_ = false;  // the header still holds a clear password
  bool loading_ = false;
  std::string server_, server2_;
  // The server and name of the file this document opened last.
  std::string lastFile_;
  std::unique_ptr<CDatabaseInfoDlg> info_;
  // The fax numbers (country and area code) whose gateways' counters the
  // next save sets back.
  std::set<std::pair<std::string, std::string>> resetNumbers_;
};

}  // namespace gatedesk
