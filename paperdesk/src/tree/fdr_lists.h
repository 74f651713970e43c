#pragma once
// The folder tree's two lists and the files behind them: the Desktop list
// and the shared list (one open, mapped folder record per folder, in tree
// pre-order), desktop.cfg, sharetop.cfg and ~sharetop.cfg, the record
// files, and the Desktop root's stored view origin and extent.
#include <paperdesk/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "record_files.h"

class QTimer;

namespace paperdesk {

class CPaperdeskFdrView;

class FolderLists {
 public:
  using List = std::vector<tree::RecordFile>;

  // `desktopFolder` ends with a slash.
  FolderLists(CPaperdeskFdrView& view, std::string desktopFolder);
  // Writes the Desktop root's view values still pending.
  ~FolderLists();

  List& desktop() { return desktop_; }
  List& shared() { return shared_; }
  List& listOf(FolderNo folder) { return folder >> 16 == 0 ? desktop_ : shared_; }
  bool& desktopExpanded() { return desktopExpanded_; }
  bool& sharedExpanded() { return sharedExpanded_; }
  static size_t indexIn(const List& list, FolderNo folder);
  // The end of the sub-tree of entry `i`.
  static size_t subtreeEnd(const List& list, size_t i);
  void removeEntries(List& list, size_t from, size_t to, bool deleteRecords);

  // desktop.cfg, each read opening the file anew.
  int ReadDesktopViewExtent(int32_t* x, int32_t* y);
  int ReadDesktopViewOrigin(int32_t* x, int32_t* y);
  uint32_t ReadDesktopExpandState();
  FolderNo ReadDesktopLastFolderNo();
  uint32_t ReadNumberOfDesktopFolders();
  FolderNo ReadDesktopFolderNo(uint32_t index);
  int WriteDesktopInformation();
  // The Desktop root's view values set since desktop.cfg was last written.
  void writePendingDesktopView();
  // sharetop.cfg and ~sharetop.cfg.
  uint32_t ReadShareExpandState();
  uint32_t ReadNumberOfShareTopFolders();
  uint32_t ReadNumberOfShareFolders();
  FolderNo ReadShareFolderNo(uint32_t index);
  int WriteShareFolderLists();
  int SaveShareTopFolders();
  int CloseShareFolderList();
  // 0 when every shared number is in use.
  FolderNo GetNewShareFolderNo();
  // A list file of the Desktop folder, opened with no sharing; none when
  // it is missing or in use.
  std::optional<std::vector<uint8_t>> readListFile(const char* name) const;
  const std::string& desktopFolder() const { return desktopFolder_; }

  // The records.
  std::optional<tree::FolderRecord> FindFolderInformation(FolderNo folder);
  int CreateFolderInformation(FolderNo folder, tree::RecordFile& record);
  int OpenFolderInformation(FolderNo folder, tree::RecordFile& record);
  int DeleteFolderInformation(FolderNo folder, tree::RecordFile& record);
  int GetFolderInformationFileStatus(FolderNo folder, uint16_t date[7]);
  std::string recordPath(FolderNo folder) const;

  // Origin (`first` 0) and extent (`first` 2): folder 0's in desktop.cfg,
  // a user folder's in its record.
  int getViewValues(FolderNo folder, size_t first, int* x, int* y);
  int setViewValues(FolderNo folder, size_t first, int x, int y);

  // The lists at start and end.
  void loadDesktopList();
  void loadSharedList(bool readOnlyTest);
  void closeDesktopList();

 private:
  CPaperdeskFdrView& view_;
  std::string desktopFolder_;
  int32_t desktopExtent_[2] = {}, desktopOrigin_[2] = {};
  bool desktopViewWritten_ = false;  // desktop.cfg holds the two above
  bool desktopViewPending_ = false;  // they changed since, and a write is due
  std::unique_ptr<QTimer> desktopViewTimer_;  // writes them from the event loop
  bool desktopExpanded_ = false, sharedExpanded_ = false;
  List desktop_, shared_;
};

}  // namespace paperdesk
