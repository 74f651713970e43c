#pragma once
// The gateway manager's list view: one row per gateway record of the open
// database; adds, edits and deletes records through the property sheet,
// sorts by column, offers context menus and prints the list; and the
// remote-operation, journal and tool commands.
#include <gatedesk/GWInfoSheet.h>
#include <plat/gfx/surface.h>
#include <plat/ui/dialog.h>
#include <plat/ui/surface_view.h>
#include <vornmfcx/CJListCtrl.h>

#include <functional>
#include <string>
#include <vector>

namespace gatedesk {

inline constexpr int IDC_PREVIEW_PREV = 1201;
inline constexpr int IDC_PREVIEW_NEXT = 1202;

class CGateDeskDoc;

// The preview of the gateway list's pages.
class CGatewayListPreview : public plat::ui::Dialog {
 public:
  CGatewayListPreview(std::vector<plat::gfx::Surface> pages, QWidget* parent = nullptr);
  ~CGatewayListPreview() override;
  int PageShown() const { return page_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  void ShowPage(int page);

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void placePageView();
  void fitPage();
  std::vector<plat::gfx::Surface> pages_;
  plat::ui::SurfaceView* view_;
  int page_ = 0;
};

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
  // The pages on screen, one at a time.
  void OnFilePrintPreview();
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
  // Where the list's pop-up menu, double-click and Delete key send their
  // command: the frame's command handler, which also carries out a close
  // asked for while the command waited for the server or a dialog.
  // Without one, the view or the document.
  std::function<void(int)> commandSink;

 private:
  // A command of the list itself, sent to commandSink when there is one.
  void Dispatch(int id);
  bool AskGatewayAddress(const std::string& title, std::string& name, std::string& address, std::string& password);
  // Asks the gateway and its model, refuses the models that cannot run the
  // operation (all but the first, or the first), then runs the
  // remote-operation dialog; true when the mail went out.
  bool RunModelOperation(int operation, const char* title, bool onlyFirstModel, const char* refusal);
  // The chosen model's name, or "" when cancelled.
  std::string AskModel(const std::string& gateway);
  void SetRow(int row, const GatewayInfo& r);
  // For a sheet that did not end with OK: true when a forced end cancelled
  // it and its fields, taken as they stand, differ from `filled`.
  static bool TypedAtForcedEnd(GWInfoSheet& sheet, const GatewayInfo& filled, bool withGroups);

  CGateDeskDoc& doc_;
  bool initialised_ = false;
};

}  // namespace gatedesk
