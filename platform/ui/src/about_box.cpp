#include <plat/ui/about_box.h>

#include <QLabel>

#include <algorithm>

namespace plat::ui {

namespace {

std::vector<AboutBox::Text> numberedTexts(const std::vector<std::string>& texts) {
  std::vector<AboutBox::Text> out;
  for (size_t i = 0; i < texts.size(); ++i) out.push_back({AboutBox::kFirstTextId + static_cast<int>(i), texts[i]});
  return out;
}

}  // namespace

AboutBox::AboutBox(const std::vector<std::string>& texts, QIcon icon, QWidget* parent)
    : AboutBox(numberedTexts(texts), std::move(icon), kIconId, parent) {}

AboutBox::AboutBox(std::vector<Text> texts, QIcon icon, int iconId, QWidget* parent)
    : Dialog(parent), texts_(std::move(texts)), icon_(std::move(icon)), iconId_(iconId) {}

void AboutBox::setCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void AboutBox::addButton(int id, std::string text, std::function<void()> clicked) {
  buttons_.push_back({id, std::move(text), std::move(clicked)});
}

bool AboutBox::OnInitDialog() {
  // In dialog units: the icon at the left (a box without one starts its
  // texts at the margin), one line a text beside it, OK under the last
  // line at the right with the other buttons before it (all of them in
  // the middle when the texts are centred).
  constexpr int kMargin = 7, kLine = 10, kButtonWidth = 50, kButtonGap = 9;
  const int textLeft = icon_.isNull() ? kMargin : 40;
  if (!icon_.isNull()) {
    addItem<QLabel>({Ctl::Picture, iconId_, "", {kMargin, kMargin, 21, 20}})->setPixmap(icon_.pixmap(32, 32));
  }
  int y = kMargin;
  for (const Text& t : texts_) {
    // A text of several lines takes their height.
    const int lines = 1 + static_cast<int>(std::count(t.text.begin(), t.text.end(), '\n'));
    addItem({centred_ ? Ctl::CText : Ctl::LText, t.id, t.text.c_str(),
             {textLeft, y, textWidth_, 8 * lines + (lines - 1) * 2},
             ss::NoPrefix | (t.hidden ? ws::Hidden : 0u)});
    if (!t.hidden) y += kLine * lines;
  }
  const int bottom = std::max(y, kMargin + 24) + 4;
  const int count = static_cast<int>(buttons_.size()) + 1;
  const int row = count * kButtonWidth + (count - 1) * kButtonGap;
  int x = centred_ ? textLeft + (textWidth_ - row) / 2 : textLeft + textWidth_ - row;
  for (const Button& b : buttons_) {
    addItem({Ctl::PushButton, b.id, b.text.c_str(), {x, bottom, kButtonWidth, 14}});
    onClicked(b.id, b.clicked);
    x += kButtonWidth + kButtonGap;
  }
  addItem({Ctl::DefPushButton, IDOK, okText_.c_str(), {x, bottom, kButtonWidth, 14}});
  setDialogSize(textLeft + textWidth_ + kMargin, bottom + 14 + kMargin);
  return true;
}

}  // namespace plat::ui
