#pragma once
// Tabbed property sheets with OK, Cancel and Apply, for hosts that gather
// pages made by other libraries.  A page is a PropertyPage, a child dialog
// of the dialog form (<plat/ui/dialog.h>) with its items; the
// library that made it hands it over as a 32-bit page handle
// (createPropertySheetPage), which a host adds to its sheet.  The sheet
// tells the page's callback when it creates the page (Create) and when it
// lets it go (Release): the page's owner deletes the page object then.
// Pages initialise when first shown; the sheet's Apply button is enabled
// while a page is modified; OK and Apply run every initialised page's
// apply step.  A sheet without the standard buttons (a modeless sheet that
// places controls of its own around its tab control) lays out nothing:
// its owner places the tab control.
#include <plat/export.h>
#include <plat/ui/dialog.h>

#include <cstdint>
#include <functional>
#include <vector>

class QTabWidget;
class QPushButton;

namespace plat::ui {

class PropertySheet;

class PLAT_EXPORT PropertyPage : public ChildDialog {
 public:
  explicit PropertyPage(QString title, QWidget* parent = nullptr);
  // The page of a template; its caption is the tab's title.
  explicit PropertyPage(const DialogTemplate& t, QWidget* parent = nullptr);
  ~PropertyPage() override;

  void setModified(bool on = true);
  bool modified() const { return modified_; }
  bool initialised() const { return initialised_; }
  PropertySheet* sheet() const { return sheet_; }

  // Runs onInitDialog once (the sheet calls it when the page is first shown).
  void initialiseOnce();

 protected:
  virtual void onInitDialog() {}
  // OK or Apply; false keeps the sheet open.
  virtual bool onApply() { return true; }
  virtual void onCancel() {}
  // Help for a control (F1 or What's This): the control's number.
  virtual void onHelp(int /*controlId*/) {}
  bool event(QEvent* e) override;

 private:
  friend class PropertySheet;
  bool modified_ = false;
  bool initialised_ = false;
  PropertySheet* sheet_ = nullptr;
};

// What the sheet tells a page's callback.
enum class PageNotice { Create, Release };
using PageCallback = std::function<int(PageNotice, PropertyPage*)>;

// A page handed over as a handle (never 0); the callback hears of its
// creation and release.
PLAT_EXPORT uint32_t createPropertySheetPage(PropertyPage* page, PageCallback callback);
// Lets a handle go that no sheet took: its callback hears Release.
PLAT_EXPORT void destroyPropertySheetPage(uint32_t handle);
PLAT_EXPORT PropertyPage* pageOfHandle(uint32_t handle);

// The buttons below the tabs: OK, Cancel and Apply, or none.
enum class SheetButtons { Standard, None };

class PLAT_EXPORT PropertySheet : public QDialog {
 public:
  explicit PropertySheet(QString caption, QWidget* parent = nullptr, SheetButtons buttons = SheetButtons::Standard);
  ~PropertySheet() override;  // releases every page it holds

  // Adds a page handle; returns the sheet's own handle for the page (its
  // position plus one), 0 when the handle is unknown or its Create fails.
  uint32_t addPage(uint32_t pageHandle);
  int pageCount() const;
  PropertyPage* page(int index) const;
  void setCurrentPage(int index);
  int currentPage() const;
  // The tab control that holds the pages.
  QTabWidget* tabControl() const { return tabs_; }
  // Takes every page off the sheet; each page's callback hears Release.
  void releasePages();
  // Runs every initialised page's apply step; false when one refused.
  bool apply();
  // None on a sheet without the standard buttons.
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* applyButton() const { return apply_; }
  // Called by pages when their modified state changes.
  void pageModified();

 protected:
  void reject() override;

 private:
  QTabWidget* tabs_;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  std::vector<uint32_t> handles_;
};

}  // namespace plat::ui
