#pragma once
// The progress bar drawn over the status bar's first pane: the done part
// in the highlight colour, the rest in the button face, and the pane's
// text over both, each part in its own text colour.
#include <QWidget>

#include <cstdint>

namespace zelmain {

// The filled width of a pane `width` pixels wide after `done` of `total`
// steps (done held to total, a total of 0 taken as 1).
int ProgressFill(int width, uint32_t done, uint32_t total);

class CZelProgressPane : public QWidget {
 public:
  explicit CZelProgressPane(QWidget* statusBar);
  // Shows the bar over `pane` (status bar coordinates) with its text.
  void Show(const QRect& pane, const QString& text, uint32_t done, uint32_t total);
  int Filled() const { return filled_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
  int filled_ = 0;
};

}  // namespace zelmain
