#pragma once
// CPaperdeskLnkView: the row below the panes that holds the common
// sub-routine library's plug-in bar.  It keeps the bar centred in a
// 59-pixel band, passes the bar's button releases on to the main frame
// (posted, as WM_USER+500 to +502; a drop on the dust box as the Delete
// command), and lets a document drag press and release the bar's buttons.
#include <paperdesk/panes.h>
#include <plat/message.h>

#include <QWidget>

namespace paperdesk {

class CPaperdeskLnkView : public QWidget, public PluginBarPane {
 public:
  static constexpr uint32_t kBarChildId = 114;
  explicit CPaperdeskLnkView(QWidget* parent = nullptr);
  ~CPaperdeskLnkView() override;

  // Creates the bar through the bound library; false when it gives none.
  bool create();
  plat::message::HWND handle() const { return handle_; }

  QWidget* widget() override { return this; }
  int DragOverPluginBar(int x, int y) override;
  int ReleasePluginBarButton() override;
  int GetPluginBarHitButton() override { return hitButton_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  int64_t notice(uint32_t message, uint64_t wParam, int64_t lParam);

  plat::message::HWND handle_ = 0;
  int releasingOverBar_ = 0;
  int hitButton_ = 0;
};

}  // namespace paperdesk
