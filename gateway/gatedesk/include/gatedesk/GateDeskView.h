#pragma once
// The gateway manager's list view: one row per gateway record of the open
// database; adds, edits and deletes records through the property sheet,
// sorts by column, offers context menus and prints the list; and the
// remote-operation, journal and tool commands.
#include <gatedesk/GWInfoSheet.h>
#include <vornmfcx/CJListCtrl.h>

#include <string>
#include <vector>

namespace gatedesk {

class CGateDeskDoc;

inline constexpr int kGatewayColumns = 6;

class CGateDeskView : public CCJListView, public GatewayRowFinder {
 public:
  explicit CGateDeskView(CGateDeskDoc& doc, QWidget* parent = nullptr);

  bool HandlesCommand(int id) const;
  bool IsCommandEnabled(int id) const;
  void OnCommand(int id);

  // The first showing: flat header, columns, full-row selection.
  void OnInitialUpdate();
  // Rebuilds the rows when the document asks for it.
  void OnUpdate();

  void OnAdd();
  void OnEdit();
  void OnDelete();
  void OnFilePrint();
  void OnContextMenu(int row, const QPoint& global);
  bool SortList(int column, bool ascending) override;
  void OnColumnClick(int column) override;

  void OnGetAutoDialList();
  void OnDeleteAutoDialList();
  void OnUpdateAutoDialList();
  void OnGetJournal();
  void OnGetParametersList();
  void OnUpdateParameters();
  void OnOpenJournal();
  void OnLaunch(const char* program);

  bool FindRowText(int column, const std::string& text, int skip) const override;
  // The six texts of a record's row.
  static std::vector<std::string> RowTexts(const GatewayInfo& r);

  // Where a print goes instead of the printer (tests); "" the printer.
  std::string printOutputFile;

 private:
  bool AskGatewayAddress(const std::string& title, std::string& name, std::string& address, std::string& password);
  // The chosen model's name, or "" when cancelled.
  std::string AskModel(const std::string& gateway);
  void SetRow(int row, const GatewayInfo& r);

  CGateDeskDoc& doc_;
  bool initialised_ = false;
};

}  // namespace gatedesk
