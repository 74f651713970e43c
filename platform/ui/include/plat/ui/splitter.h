#pragma once
// A splitter of panes for a frame's client area: draggable borders (or
// fixed ones), the cursor the program wants over them, and pane sizes set
// and read in pixels.  Rows and columns of a Win32 static splitter are
// splitters inside splitters.
#include <plat/export.h>

#include <QCursor>
#include <QSplitter>

#include <optional>
#include <vector>

namespace plat::ui {

class PLAT_EXPORT Splitter : public QSplitter {
 public:
  explicit Splitter(Qt::Orientation orientation, QWidget* parent = nullptr);

  // Fixed borders do not move under the pointer; the program still sizes the panes.
  void setFixed(bool fixed);
  bool fixed() const { return fixed_; }
  // The cursor over the borders (none: the system's sizing cursor).
  void setBorderCursor(std::optional<QCursor> cursor);
  void setPaneSizes(const std::vector<int>& pixels);
  std::vector<int> paneSizes() const;

 protected:
  QSplitterHandle* createHandle() override;

 private:
  void styleHandle(QSplitterHandle* h) const;

  bool fixed_ = false;
  std::optional<QCursor> cursor_;
};

}  // namespace plat::ui
