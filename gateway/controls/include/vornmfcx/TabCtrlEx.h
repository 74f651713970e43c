#pragma once
// A tab control that owns its pages (child dialogs), with tabs that can be
// disabled, and two colours for the selected tab's title and for the title
// under the pointer.
#include <plat/export.h>

#include <QTabWidget>

#include <cstdint>
#include <string>

class PLAT_EXPORT CTabCtrlEx : public QTabWidget {
 public:
  explicit CTabCtrlEx(QWidget* parent = nullptr);

  // Adds a page under its title, with an image index (-1: none); returns its index.
  int AddTab(QWidget* page, const std::string& title, int image = -1);
  void EnableTab(int index, bool enable = true);
  bool IsTabEnabled(int index) const { return isTabEnabled(index); }
  // Selects an enabled tab; false for a disabled or missing one.
  bool SelectTab(int index);
  int GetCurSel() const { return currentIndex(); }
  // Colours as Win32 COLORREF values (0x00BBGGRR).
  void SetSelectedColor(uint32_t colorRef);
  void SetMouseOverColor(uint32_t colorRef);
  // The colour of a tab's title as it is drawn now.
  QColor TabTextColor(int index) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void recolour();

  QColor selected_;
  QColor mouseOver_;
  int hovered_ = -1;
};
