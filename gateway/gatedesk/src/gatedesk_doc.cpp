// The gateway manager's document.
#include <gatedesk/GateDeskDoc.h>

#include <gatecommon/archive.h>
#include <gatecommon/unsent_file.h>
#include <gatedesk/AutoDialListDlg.h>
#include <gatedesk/Commands.h>
#include <gatedesk/DatabaseDialogs.h>
#include <gatedesk/ParameterListDlg.h>
#include <gatedesk/RemoteDialogs.h>
#include <plat/registry.h>
#include <plat/ui/application.h>
#include <plat/ui/pump_messages.h>
#include <storeclient/StoreClient.h>

#include <QApplication>
#include <QCursor>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "list_files.h"
#include "manager_box.h"

namespace gatedesk {

namespace {

namespace mb = plat::ui::mb;
namespace answer = plat::ui::id;

constexpr const char* kDocTitle = "Telvora Gateway Manager";
constexpr int kRecordListTries = 4;
// The status bar's messages while the server is waited for: the
// connection, the database file's open (or its making), the record list.
constexpr const char* kConnectingMessage = "Connecting to the Gateway Server...";
constexpr const char* kOpeningMessage = "Opening the database on the Gateway Server...";
constexpr const char* kCreatingMessage = "Creating the database on the Gateway Server...";
constexpr const char* kGettingRecordsMessage = "Getting the gateway records from the Gateway Server...";

// The wait cursor of a command that talks to the server; it ends before
// each message box and when the command ends.
class WaitCursor {
 public:
  WaitCursor() { on(); }
  ~WaitCursor() { off(); }
  void on() {
    if (!shown_) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    shown_ = true;
  }
  void off() {
    if (shown_) QApplication::restoreOverrideCursor();
    shown_ = false;
  }

 private:
  bool shown_ = false;
};

constexpr auto kOpenGracePause = std::chrono::milliseconds(50);
// Another program's short hold (a send client's lookup), or no file at all.
constexpr auto kOpenGrace = std::chrono::seconds(1);
// The server closes a session's file a moment after the client left, and
// on a loaded machine that moment can take seconds.
constexpr auto kLeftSessionGrace = std::chrono::seconds(6);

// A file the server could not open (9) may only be held for a moment, so
// the open is asked again for a while before the answer is taken: for
// `grace`, while the window paints (the caller's AwaitServer).
int OpenDatabaseFile(CStoreClient& client, const std::string& name, int mode, std::chrono::milliseconds grace) {
  const auto until = std::chrono::steady_clock::now() + grace;
  int status = client.OpenDB(name.c_str(), mode, 0);
  while (status == 9 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(kOpenGracePause);
    status = client.OpenDB(name.c_str(), mode, 0);
  }
  return status;
}

}  // namespace

CGateDeskDoc::CGateDeskDoc(DocumentHost& host, ManagerHistory& history) : host_(host), history_(history) {
  makeClient = [] { return std::make_unique<CStoreClient>(); };
  runAutoDialListWindow = [this](GatewayAutoDialList& list) {
    CAutoDialListDlg window(list, host_.HostWindow());
    window.DoModal();
  };
  runParametersWindow = [this](GatewayParametersList& list) {
    CParameterListDlg dlg(list, host_.HostWindow());
    return dlg.DoModal();
  };
}

CGateDeskDoc::~CGateDeskDoc() = default;

bool CGateDeskDoc::HandlesCommand(int id) const {
  switch (id) {
    case cmd::kDbNew:
    case cmd::kDbOpen:
    case cmd::kDbClose:
    case cmd::kDbSave:
    case cmd::kDbSaveAs:
    case cmd::kDbAttributes:
    case cmd::kAutoDialNew:
    case cmd::kAutoDialOpen:
    case cmd::kParametersNew:
    case cmd::kParametersOpen: return true;
    default: return id >= cmd::kHistoryFirst && id <= cmd::kHistoryLast;
  }
}

bool CGateDeskDoc::IsCommandEnabled(int id) const {
  switch (id) {
    case cmd::kDbNew: return db_.name.empty();
    case cmd::kDbClose:
    case cmd::kDbSave:
    case cmd::kDbSaveAs:
    case cmd::kDbAttributes:
    case cmd::kPrintPreview: return !db_.name.empty();
    default: return true;
  }
}

void CGateDeskDoc::OnCommand(int id) {
  if (!IsCommandEnabled(id)) return;
  switch (id) {
    case cmd::kDbNew: OnNewDatabase(); break;
    case cmd::kDbOpen: OnOpenDatabase(); break;
    case cmd::kDbClose: OnCloseDatabase(); break;
    case cmd::kDbSave: OnSaveDatabase(); break;
    case cmd::kDbSaveAs: OnSaveDatabaseAs(); break;
    case cmd::kDbAttributes: OnAttributes(); break;
    case cmd::kAutoDialNew: OnAutoDialNew(); break;
    case cmd::kAutoDialOpen: OnAutoDialOpen(); break;
    case cmd::kParametersNew: OnParametersNew(); break;
    case cmd::kParametersOpen: OnParametersOpen(); break;
    default:
      if (id >= cmd::kHistoryFirst && id <= cmd::kHistoryLast) OnHistoryEntry(id - cmd::kHistoryFirst);
      break;
  }
}

// --- Records and history -----------------------------------------------------

bool CGateDeskDoc::AddGatewayRecord(const GatewayInfo& record) {
  const size_t before = db_.records.records().size();
  db_.records.AppendRecord(record);
  unsaved_ = true;
  host_.UpdateViews();
  return db_.records.records().size() == before + 1;
}

void CGateDeskDoc::ClearDatabase() {
  db_.name.clear();
  db_.logName.clear();
  db_.owner.clear();
  db_.password.clear();
  db_.records.records().clear();
  resetNumbers_.clear();
  db_.recordCount = 0;
  db_.firstRecord = 0;
  rehash_ = false;
}

void CGateDeskDoc::AddToHistory() {
  const std::string count = std::to_string(db_.records.records().size());
  for (HistoryEntry& e : history_.entries) {
    if (e.database != db_.name) continue;
    e.recordCount = count;
    return;
  }
  const bool wasEmpty = history_.entries.empty();
  if (history_.entries.size() >= kHistoryMax) {
    // The item of the entry that goes leaves the menu with it; the new
    // entry takes its number.
    history_.entries.pop_back();
    host_.RemoveHistoryItem(cmd::kHistoryFirst + static_cast<int>(history_.entries.size()));
  }
  history_.entries.push_back({db_.name, server_, db_.owner, count});
  host_.InsertHistoryItem(cmd::kHistoryFirst + static_cast<int>(history_.entries.size()) - 1, db_.name, wasEmpty);
}

void CGateDeskDoc::SaveHistory() {
  if (history_.path.empty() ||
      !gatecommon::writeArchiveFile(history_.path, EncodeHistory(history_.entries)))
    ManagerBox(host_.HostWindow(), "Can not save database history");
}

void CGateDeskDoc::OnHistoryEntry(int index) {
  if (index < 0 || static_cast<size_t>(index) >= history_.entries.size()) return;
  CDatabaseHistoryDlg dlg(history_.entries[static_cast<size_t>(index)], host_.HostWindow());
  if (dlg.DoModal() != plat::ui::IDOK) return;
  historyIndex_ = index;
  OnOpenDatabase();
}

// --- Talking to the server ---------------------------------------------------

// A server that takes the connection but does not answer holds each request
// up to the client's time-out, so every request goes off the window's
// thread: the windows keep painting (under the command's wait cursor), the
// user's input waits, and a close asked for meanwhile waits for the
// command's end (IsLoading).  The status bar says what is waited for, and
// "Ready" again once it is over.
void CGateDeskDoc::AwaitServer(const char* status, const std::function<void()>& request) {
  const bool outer = loading_;
  loading_ = true;
  if (status) host_.SetMessageText(status);
  plat::ui::runWhileWindowsPaint(request);
  if (status) host_.SetMessageText({});
  loading_ = outer;
}

int CGateDeskDoc::OpenOnServer(CStoreClient& client, const std::string& name, int mode) {
  // The file this document's last session held may still be held by the
  // server for that session; any other file gets the short grace.
  const std::string file = server_ + '\n' + name;
  const auto grace = file == lastFile_ ? kLeftSessionGrace : kOpenGrace;
  const int status = OpenDatabaseFile(client, name, mode, grace);
  if (status == 16) lastFile_ = file;
  return status;
}

int CGateDeskDoc::ConnectWithRetry(CStoreClient& client) {
  WaitCursor wait;
  for (;;) {
    int status = -1;
    AwaitServer(kConnectingMessage, [&] { status = client.Connect(server_.c_str(), server2_.c_str()); });
    if (status >= 0) return status;
    wait.off();
    if (ManagerBox(host_.HostWindow(), "Failed to establish connection to Gateway Server.",
                   mb::RetryCancel | mb::IconQuestion) != answer::Retry)
      return status;
    wait.on();
  }
}

bool CGateDeskDoc::OpenGatewayDatabase(CStoreClient& client, DbHeader& header, const std::string& name) {
  if (ConnectWithRetry(client) < 0) {
    EmptyServerNames();
    return false;
  }
  WaitCursor wait;
  int status = -1;
  bool gotHeader = false;
  AwaitServer(kOpeningMessage, [&] {
    status = OpenOnServer(client, name, 1);
    if (status == 16) gotHeader = client.GetHeader(reinterpret_cast<char*>(header.data())) >= 0;
  });
  const char* failure = nullptr;
  std::string notOpened;
  if (status == 9) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Unable to open Gateway Database File     \n\n%s\n\nEither this file does not exist or it is already "
                  "open by another process.",
                  name.c_str());
    notOpened = text;
    failure = notOpened.c_str();
  } else if (status == 16) {
    if (gotHeader) return true;
    failure = "Failed to get the database.";
  } else {
    failure = "Failed to open the database.";
  }
  client.Disconnect();
  EmptyServerNames();
  wait.off();
  ManagerBox(host_.HostWindow(), failure);
  return false;
}

void CGateDeskDoc::LoadRecords(CStoreClient& client) {
  if (version_ != kDbFormatVersion) return;
  WaitCursor wait;
  char* buffer = nullptr;
  uint32_t status = 0, length = 0;
  bool got = false;
  // The server hands the list over at its own pace (minutes for thousands
  // of gateways), so it is fetched away from the window, which keeps
  // painting under the wait cursor meanwhile.
  AwaitServer(kGettingRecordsMessage, [&] {
    for (int i = 0; i < kRecordListTries && !got; ++i) got = client.GetRecordList(&buffer, status, length) >= 0;
  });
  if (!got) {
    client.Disconnect();
    ClearDatabase();
    wait.off();
    ManagerBox(host_.HostWindow(), "Failed to Get Database Records.");
    return;
  }
  db_.records.records().clear();
  if (length > 0 && buffer) {
    UnpackGatewayRecords(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer), length),
                         db_.records.records());
    client.ClearArray(buffer);
    rebuild_ = true;
  } else {
    if (buffer) client.ClearArray(buffer);
    wait.off();
    ManagerBox(host_.HostWindow(), "Note: This Telvora Gateway Database is empty");
    // The list empties too.
    rebuild_ = true;
  }
  if (info_) info_->m_filled = false;
  SetOpenTitle();
  open_ = true;
  client.Disconnect();
  host_.UpdateViews();
}

void CGateDeskDoc::NoteUsageReset(const std::string& countryCode, const std::string& areaCode) {
  resetNumbers_.insert({countryCode, areaCode});
}

std::vector<GatewayInfo> CGateDeskDoc::StoredRecords(CStoreClient& client) {
  std::vector<GatewayInfo> stored;
  char* buffer = nullptr;
  uint32_t status = 0, length = 0;
  if (client.GetRecordList(&buffer, status, length) < 0 || !buffer) return stored;
  UnpackGatewayRecords(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer), length), stored);
  client.ClearArray(buffer);
  return stored;
}

void CGateDeskDoc::TakeUsageCounters(const std::vector<GatewayInfo>& stored) {
  for (GatewayInfo& r : db_.records.records()) {
    if (resetNumbers_.contains({r.countryCode, r.areaCode})) {
      r.usageCounter = 0;
      continue;
    }
    for (const GatewayInfo& s : stored) {
      if (s.id != r.id || s.smtpHostDomain != r.smtpHostDomain) continue;
      r.usageCounter = s.usageCounter;
      break;
    }
  }
}

bool CGateDeskDoc::WriteDatabase(int mode) {
  std::unique_ptr<CStoreClient> client = makeClient();
  auto fail = [&](const char* message) {
    client->Disconnect();
    ManagerBox(host_.HostWindow(), message);
    return false;
  };
  if (ConnectWithRetry(*client) < 0) return fail("Database was not updated.");
  WaitCursor wait;
  // A file the server could not open (9) is a failure as well: writing
  // the header would only fail afterwards.
  int opened = -1;
  AwaitServer(mode == 1 ? kOpeningMessage : kCreatingMessage, [&] { opened = OpenOnServer(*client, db_.name, mode); });
  if (opened < 0 || opened == 9) {
    wait.off();
    return fail("Failed to open the database.");
  }
  const std::vector<GatewayInfo>& records = db_.records.records();
  const int32_t n = static_cast<int32_t>(records.size());
  const DbHeader header = BuildDbHeader(db_, version_ == kDbFormatVersion ? kDbFormatVersion : 0, n);
  // The header goes in before the record list: when the list is not
  // stored, the header read here is put back, so that a database reported
  // as not updated keeps its owner, password and count.
  DbHeader previous{};
  bool havePrevious = false, headerSet = false;
  AwaitServer(nullptr, [&] {
    havePrevious = mode == 1 && client->GetHeader(reinterpret_cast<char*>(previous.data())) >= 0;
    headerSet = client->SetHeader(reinterpret_cast<const char*>(header.data())) >= 0;
  });
  if (!headerSet) {
    wait.off();
    return fail("Database was not updated.");
  }
  if (version_ == kDbFormatVersion) {
    // The server's routing counts each use of a gateway in the stored file
    // while this copy is open: a save keeps those counts, so that it does
    // not set the routing back, except for the numbers a new gateway reset.
    std::vector<GatewayInfo> storedRecords;
    if (mode == 1) AwaitServer(nullptr, [&] { storedRecords = StoredRecords(*client); });
    TakeUsageCounters(storedRecords);
    std::vector<uint8_t> bytes(records.size() * kDbRecordSize, 0);
    PackGatewayRecords(records, bytes);
    bool stored = false;
    AwaitServer(nullptr, [&] {
      for (int i = 0; i < kRecordListTries && !stored; ++i) {
        stored = client->SetRecordList(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size())) >= 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (!stored && havePrevious) client->SetHeader(reinterpret_cast<const char*>(previous.data()));
    });
    if (!stored) {
      wait.off();
      return fail("Database was not updated.");
    }
  }
  client->Disconnect();
  wait.off();
  resetNumbers_.clear();
  ManagerBox(host_.HostWindow(), "Database update completed successfully.");
  unsaved_ = false;
  rehash_ = false;
  return true;
}

// --- Database commands -------------------------------------------------------

void CGateDeskDoc::SetOpenTitle() { host_.SetTitle(std::string(kDocTitle) + " [ " + db_.name + " ]"); }

bool CGateDeskDoc::PromptSavePrevious() {
  if (!open_) return true;
  const int a = ManagerBox(host_.HostWindow(), "Save the previous Database?", mb::YesNoCancel | mb::IconQuestion);
  if (a == answer::Yes) return CloseDatabase();
  if (a != answer::No) return false;
  // The changes are dropped with the database: left set, they would be
  // asked about again at the next Close, for another database or none.
  DropDatabase();
  return true;
}

void CGateDeskDoc::DropDatabase() {
  ClearDatabase();
  if (info_) {
    info_->m_owner.clear();
    info_->m_appliedOwner.clear();
    info_->m_password.clear();
    info_->m_changed = false;
    info_->m_filled = false;
  }
  EmptyServerNames();
  open_ = false;
  unsaved_ = false;
  host_.SetTitle(kDocTitle);
  rebuild_ = true;
  host_.UpdateViews();
}

void CGateDeskDoc::OnNewDatabase() {
  if (!PromptSavePrevious()) return;
  CNewDatabaseDlg dlg(host_.HostWindow());
  if (dlg.DoModal() != plat::ui::IDOK) return;
  SetServerNames(dlg.m_server);
  std::unique_ptr<CStoreClient> client = makeClient();
  if (ConnectWithRetry(*client) < 0) {
    EmptyServerNames();
    return;
  }
  WaitCursor wait;
  int created = -1;
  AwaitServer(kCreatingMessage, [&] { created = OpenOnServer(*client, dlg.m_dbName, 0); });
  if (created < 0 || created == 9) {
    client->Disconnect();
    EmptyServerNames();
    wait.off();
    ManagerBox(host_.HostWindow(), "Failed to create the database.");
    return;
  }
  db_.name = dlg.m_dbName;
  db_.logName = dlg.m_logName;
  db_.owner = dlg.m_user;
  db_.password = dlg.m_password;
  db_.recordCount = 0;
  db_.firstRecord = static_cast<int32_t>(kDbHeaderSize);
  db_.records.records().clear();
  version_ = kDbFormatVersion;
  const DbHeader header = BuildDbHeader(db_, kDbFormatVersion, 0);
  bool headerSet = false;
  AwaitServer(nullptr, [&] { headerSet = client->SetHeader(reinterpret_cast<const char*>(header.data())) >= 0; });
  if (!headerSet) {
    client->Disconnect();
    EmptyServerNames();
    ClearDatabase();
    wait.off();
    ManagerBox(host_.HostWindow(), "Failed to create the database.");
    return;
  }
  if (info_) info_->m_filled = false;
  open_ = true;
  client->Disconnect();
  wait.off();
  ManagerBox(host_.HostWindow(), "Database created successfully.");
  SetOpenTitle();
  rebuild_ = true;
  host_.UpdateViews();
}

void CGateDeskDoc::OnOpenDatabase() {
  if (!PromptSavePrevious()) return;
  std::unique_ptr<COpenDatabaseDlg> dlg;
  if (historyIndex_ != -1 && static_cast<size_t>(historyIndex_) < history_.entries.size())
    dlg = std::make_unique<COpenDatabaseDlg>(history_.entries[static_cast<size_t>(historyIndex_)], host_.HostWindow());
  else
    dlg = std::make_unique<COpenDatabaseDlg>(host_.HostWindow());
  historyIndex_ = -1;

  std::unique_ptr<CStoreClient> client = makeClient();
  DbHeader header{};
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (dlg->DoModal() != plat::ui::IDOK) {
      if (attempt > 0) {
        client->Disconnect();
        ClearDatabase();
        EmptyServerNames();
        ManagerBox(host_.HostWindow(), "Open DB is canceled.");
      }
      return;
    }
    const bool reuse = attempt > 0 && dlg->m_server == server_ && dlg->m_server == server2_ &&
                       dlg->m_dbName == db_.name && client->IsConnected();
    if (!reuse) {
      if (attempt > 0) {
        client->Disconnect();
        ClearDatabase();
        EmptyServerNames();
        client = makeClient();
      }
      SetServerNames(dlg->m_server);
      if (!OpenGatewayDatabase(*client, header, dlg->m_dbName)) continue;
    }
    const DbHeaderFields f = ReadDbHeader(header);
    version_ = f.version;
    db_.name = dlg->m_dbName;
    db_.logName = f.logName;
    db_.owner = f.owner;
    db_.recordCount = f.recordCount;
    db_.firstRecord = f.firstRecord;
    if (dlg->m_user != db_.owner) {
      ManagerBox(host_.HostWindow(), "Incorrect User Name");
      continue;
    }
    if (!PasswordMatches(header, dlg->m_password)) {
      ManagerBox(host_.HostWindow(), "Password is not correct.");
      continue;
    }
    db_.password = dlg->m_password;
    // A header from before the hash is stored again at the next save.
    rehash_ = !f.hasHash;
    LoadRecords(*client);
    return;
  }
  client->Disconnect();
  ClearDatabase();
  ManagerBox(host_.HostWindow(), "Failed to open the database.");
}

void CGateDeskDoc::TakeAttributeChanges() {
  if (!info_ || !info_->m_changed) return;
  db_.owner = info_->m_owner;
  db_.password = info_->m_password;
  info_->m_changed = false;
  unsaved_ = true;
}

void CGateDeskDoc::OnSaveDatabase() {
  if (info_ && info_->m_changed) {
    TakeAttributeChanges();
    plat::registry::Key key;
    if (plat::registry::Key::create(plat::registry::Hive::LocalMachine, kManagerKey, key) !=
        plat::registry::Result::Ok)
      ManagerBox(host_.HostWindow(), "Can not save database information to registry.");
    else
      key.setString("ActiveUser", db_.owner);
  }
  if (unsaved_ || rehash_) WriteDatabase(1);
}

void CGateDeskDoc::OnSaveDatabaseAs() {
  CNewDatabaseDlg dlg(host_.HostWindow());
  if (dlg.DoModal() != plat::ui::IDOK) return;
  const GatewayDatabase kept = {db_.name, db_.logName, db_.owner, db_.password, 0, 0, {}};
  const std::string keptServer = server_, keptServer2 = server2_;
  SetServerNames(dlg.m_server);
  db_.name = dlg.m_dbName;
  db_.logName = dlg.m_logName;
  db_.owner = dlg.m_user;
  db_.password = dlg.m_password;
  if (WriteDatabase(0)) {
    SetOpenTitle();
    if (info_) info_->m_filled = false;
    return;
  }
  db_.name = kept.name;
  db_.logName = kept.logName;
  db_.owner = kept.owner;
  db_.password = kept.password;
  server_ = keptServer;
  server2_ = keptServer2;
}

bool CGateDeskDoc::CloseDatabase() {
  // At a forced end (a logout) no one is there to answer the question, and
  // its Cancel would refuse the close for good.  Changes no one confirmed
  // are not written to the server's database, which others use: they are
  // kept in a file of the unsent folder, the close goes on, and stderr says
  // where they went.
  const bool changed = unsaved_ || (info_ && info_->m_changed);
  if (changed && plat::ui::Application::endForced()) {
    KeepUnsavedDatabase();
    if (open_) {
      AddToHistory();
      DropDatabase();
    }
    return true;
  }
  int a = answer::No;
  if (changed)
    a = ManagerBox(host_.HostWindow(), "Save your changes to the Database?", mb::YesNoCancel | mb::IconQuestion);
  TakeAttributeChanges();
  if (unsaved_ && a == answer::Yes) {
    if (!WriteDatabase(1)) {
      AddToHistory();
      return false;
    }
  }
  if (a == answer::Cancel) return false;
  if (open_) {
    AddToHistory();
    DropDatabase();
  }
  return true;
}

void CGateDeskDoc::KeepUnsavedDatabase() {
  TakeAttributeChanges();
  // The database file's own form, header and records, which the server
  // opens once the file is put in its folder.
  const std::vector<GatewayInfo>& records = db_.records.records();
  const bool withRecords = version_ == kDbFormatVersion;
  const int32_t n = withRecords ? static_cast<int32_t>(records.size()) : 0;
  const DbHeader header = BuildDbHeader(db_, withRecords ? kDbFormatVersion : 0, n);
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.resize(header.size() + static_cast<size_t>(n) * kDbRecordSize, 0);
  if (withRecords) PackGatewayRecords(records, std::span(bytes).subspan(header.size()));
  const gatecommon::UnsentKeep kept = gatecommon::keepUnsent("GateDesk", db_.name, "gwd", bytes);
  std::fprintf(stderr, "The session ends: the changes to the database \"%s\" are not saved; they %s.\n",
               db_.name.c_str(), kept.told.c_str());
  std::fflush(stderr);
}

void CGateDeskDoc::OnCloseDatabase() { CloseDatabase(); }

bool CGateDeskDoc::SaveModified() {
  if (!CloseDatabase()) return false;
  SaveHistory();
  return true;
}

void CGateDeskDoc::EnsureInfoWindow() {
  if (!info_)
    info_ = std::make_unique<CDatabaseInfoDlg>([this] { return static_cast<int>(db_.records.records().size()); });
}

void CGateDeskDoc::OnAttributes() {
  EnsureInfoWindow();
  if (!info_->m_filled) {
    info_->m_dbName = db_.name;
    info_->m_recordCount = std::to_string(db_.records.records().size());
    info_->m_appliedOwner = db_.owner;
    info_->m_password = db_.password;
    info_->m_filled = true;
  }
  info_->ShowWindow();
}

// --- The working lists -------------------------------------------------------

void CGateDeskDoc::OnAutoDialNew() {
  std::optional<std::string> path =
      AskListFile(host_.HostWindow(), true, "Create Gateway Auto-Dial List As", "gwa", kAutoDialListFilter);
  if (!path) return;
  CChooseModelDlg model("Choose Model", host_.HostWindow());
  if (model.DoModal() != plat::ui::IDOK) return;
  if (!autoDial_.CreateNew(*path, ModelOfIndex(model.m_index))) {
    ManagerBox(host_.HostWindow(), "Can not create the Auto-Dial List file.");
    return;
  }
  if (runAutoDialListWindow) runAutoDialListWindow(autoDial_);
}

void CGateDeskDoc::OnAutoDialOpen() {
  std::optional<std::string> path =
      AskListFile(host_.HostWindow(), false, "Open Gateway Auto-Dial List File", "gwa", kAutoDialOpenFilter);
  if (!path) return;
  if (!ReadAutoDialFile(autoDial_, *path)) {
    ManagerBox(host_.HostWindow(), "Can not open the Auto-Dial List file.");
    return;
  }
  if (runAutoDialListWindow) runAutoDialListWindow(autoDial_);
}

void CGateDeskDoc::EditParametersList() {
  if (runParametersWindow && runParametersWindow(parameters_) == plat::ui::IDOK && !parameters_.Write())
    ManagerBox(host_.HostWindow(), "Failed to save the Parameter List file.");
}

void CGateDeskDoc::OnParametersNew() {
  std::optional<std::string> path =
      AskListFile(host_.HostWindow(), true, "Create Gateway Parameter List As", "gwp", kParametersListFilter);
  if (!path) return;
  parameters_.Clear();
  if (!parameters_.CreateNew(*path)) {
    ManagerBox(host_.HostWindow(), "Failed to create the Parameter List file.");
    return;
  }
  EditParametersList();
}

void CGateDeskDoc::OnParametersOpen() {
  std::optional<std::string> path =
      AskListFile(host_.HostWindow(), false, "Open Gateway Parameter List File", "gwp", kParametersOpenFilter);
  if (!path) return;
  parameters_.Clear();
  if (!ReadParametersFile(parameters_, *path)) {
    // The same message as the auto-dial list's, rather than none.
    ManagerBox(host_.HostWindow(), "Can not open the Parameter List file.");
    return;
  }
  EditParametersList();
}

}  // namespace gatedesk
