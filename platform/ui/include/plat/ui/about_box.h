#pragma once
// The suite's about box: the program's icon at the left, its texts beside
// it (name, version, copyright...) one under the other (a text may hold
// several lines, a hidden one takes no line), and OK under the last line at
// the right, with the box's own buttons to its left.  Every program shows
// its about or version box through it, passing its own caption, texts,
// icon and control numbers.
#include <plat/export.h>
#include <plat/ui/dialog.h>

#include <QIcon>

#include <functional>
#include <string>
#include <vector>

namespace plat::ui {

class PLAT_EXPORT AboutBox : public Dialog {
 public:
  static constexpr int kIconId = 1000, kFirstTextId = 1001;
  struct Text {
    int id;
    std::string text;
    bool hidden = false;  // made, but not shown
  };
  // The texts take the controls kFirstTextId, kFirstTextId + 1, ...
  AboutBox(const std::vector<std::string>& texts, QIcon icon, QWidget* parent = nullptr);
  // Each text with its own control, the icon with `iconId`.
  AboutBox(std::vector<Text> texts, QIcon icon, int iconId, QWidget* parent = nullptr);

  // The caption and the OK button's text ("OK" unless set).
  void setCaption(const std::string& caption);
  void setOkText(std::string text) { okText_ = std::move(text); }
  // The texts centred across the box, and the buttons in the middle under them.
  void setCentred(bool centred) { centred_ = centred; }
  // The texts' width in dialog units (170 unless set).
  void setTextWidth(int width) { textWidth_ = width; }
  // A button of the box's own (a "Detail..." that opens more), left of OK.
  void addButton(int id, std::string text, std::function<void()> clicked);

 protected:
  bool OnInitDialog() override;

 private:
  std::vector<Text> texts_;
  QIcon icon_;
  int iconId_ = kIconId;
  std::string okText_ = "OK";
  bool centred_ = false;
  int textWidth_ = 170;
  struct Button {
    int id;
    std::string text;
    std::function<void()> clicked;
  };
  std::vector<Button> buttons_;
};

}  // namespace plat::ui
