#pragma once
// A status bar of numbered panes in the shape of Win32's: panes of given
// (or measured) widths left to right, the stretching pane taking what is
// left, a prompt that spans the whole bar while the frame shows the help
// text of a menu item or button (SBT "simple" mode), and a progress bar
// embedded over a pane.  Pane update handlers of the frame fill the texts
// in idle time (<plat/ui/frame.h>).
#include <plat/export.h>

#include <QStatusBar>

#include <string>
#include <vector>

class QLabel;
class QProgressBar;

namespace plat::ui {

struct StatusPane {
  int id = 0;      // the indicator's command number (its update handler's)
  int width = 0;   // pixels
  bool stretch = false;  // takes the width the other panes leave
};

class PLAT_EXPORT StatusBar : public QStatusBar {
 public:
  explicit StatusBar(QWidget* parent = nullptr);
  ~StatusBar() override;

  void setPanes(const std::vector<StatusPane>& panes);
  int paneCount() const { return static_cast<int>(panes_.size()); }
  // The index of the pane with that id, -1 for none.
  int paneIndex(int id) const;
  int paneId(int index) const;
  // SetPaneInfo's width; the layout follows at once.
  void setPaneWidth(int index, int width);
  int paneWidth(int index) const;
  QRect paneRect(int index) const;
  void setPaneText(int index, const std::string& text);
  std::string paneText(int index) const;
  // The width a pane needs to show `text` whole in the bar's font.
  int measure(const std::string& text) const;

  // The prompt over the whole bar; clearPrompt brings the panes back.
  void setPrompt(const std::string& text);
  void clearPrompt();
  bool prompting() const;
  std::string prompt() const;

  // The progress bar over pane `index`, at `percent` (0 to 100), shown;
  // hideProgress hides it.
  void showProgress(int index, int percent);
  void hideProgress();
  bool progressVisible() const;
  int progressValue() const;
  QProgressBar* progressBar() const { return progress_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct Pane {
    StatusPane info;
    QLabel* label;
  };
  void layoutPanes();

  std::vector<Pane> panes_;
  QLabel* prompt_;
  QProgressBar* progress_;
  int progressPane_ = -1;
};

}  // namespace plat::ui
