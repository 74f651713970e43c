#pragma once
// A combo box that tells its owner when the right mouse button is released
// over it (Win32 combo boxes send their parent nothing for it); the box
// then handles the release as usual.
#include <plat/export.h>

#include <functional>

#include <QComboBox>

namespace plat::ui {

class PLAT_EXPORT RightClickComboBox : public QComboBox {
 public:
  explicit RightClickComboBox(QWidget* parent = nullptr);
  // Called on each release of the right button over the box.
  void onRightButtonUp(std::function<void()> handler) { onRightUp_ = std::move(handler); }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  std::function<void()> onRightUp_;
};

}  // namespace plat::ui
