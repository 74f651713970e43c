/*
 * Builds a dialog that gathers a recipient, a file and a font, and a main window that draws the
 * recipient on a one-bit page. The tray menu's command opens the dialog modally, and the window
 * reads its values and redraws only if it was accepted. The dialog's OK button leads to a check
 * for a name and then a Yes or No question before anything is accepted. The page belongs to the
 * window and the view is given its address, so each drawing ends by asking the view to repaint.
 */
#include "example.h"

#include <plat/ui/message_box.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace gfx = plat::gfx;
namespace ui = plat::ui;

ExampleDialog::ExampleDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Send a fax");
  name_ = new QLineEdit(this);
  // Object names let a findChild lookup reach the widget without depending on its visible text.
  name_->setObjectName("name");
  fileLabel_ = new QLabel("(no file)", this);
  auto* browse = new QPushButton("Browse...", this);
  browse->setObjectName("browse");
  auto* font = new QPushButton("Font...", this);
  font->setObjectName("font");
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("ok");
  auto* cancel = new QPushButton("Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Recipient:", this));
  layout->addWidget(name_);
  layout->addWidget(fileLabel_);
  layout->addWidget(browse);
  layout->addWidget(font);
  layout->addLayout(buttons);
  connect(browse, &QPushButton::clicked, this, [this] { this->browse(); });
  connect(font, &QPushButton::clicked, this, [this] { pickFont(); });
  // OK goes through confirm instead of straight to accept, so the dialog can stay open when a name
  // is missing or the answer is No.
  connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string ExampleDialog::recipient() const { return name_->text().toStdString(); }

void ExampleDialog::browse() {
  ui::FileDialog d;
  d.caption = "Attach a document";
  // Each choice is a description and a pattern separated by a bar, and a double bar ends the list.
  d.filter = "Fax documents (*.tif)|*.tif|All files (*.*)|*.*||";
  // Without a chosen file the result is empty, and both the earlier file and its label stay.
  if (auto f = ui::openFileName(this, d)) {
    file_ = *f;
    fileLabel_->setText(QString::fromStdString(file_));
  }
}

void ExampleDialog::pickFont() {
  // The present font is passed in as the starting choice and is replaced only if one was picked.
  if (auto f = ui::chooseFont(this, font_)) font_ = *f;
}

void ExampleDialog::confirm() {
  if (recipient().empty()) {
    ui::messageBox(this, "Please enter the recipient's name.", "Send a fax", ui::mb::Ok | ui::mb::IconWarning);
    return;
  }
  std::string question = "Send the fax to " + recipient() + "?";
  if (ui::messageBox(this, question, "Send a fax", ui::mb::YesNo | ui::mb::IconQuestion) == ui::id::Yes) {
    accept();
  }
}

ExampleWindow::ExampleWindow()
    : page_(gfx::Surface::create(320, 120, gfx::PixelFormat::Mono1)),
      timers_([this](unsigned) { status_->setText(QString("ticks: %1").arg(++ticks_)); }) {
  setWindowTitle("Example");
  view_ = new ui::SurfaceView(this);
  view_->setSurface(&page_);
  setCentralWidget(view_);
  status_ = new QLabel("ticks: 0", this);
  statusBar()->addWidget(status_);
  tray_.setToolTip("Example");
  tray_.setMenu({{Open, "Open...", true, false}, {0, "", true, false}, {Exit, "Exit", true, false}});
  tray_.onCommand([this](int c) {
    if (c == Open) openDialog();
    else if (c == Exit) close();
  });
  // Started only now because the timer's callback writes to status_, which the initializer list
  // had not yet created.
  timers_.set(1, 10);
  drawPage("", ui::FontChoice{});
}

void ExampleWindow::openDialog() {
  // exec returns when the dialog closes, and its values are read while d still exists.
  ExampleDialog d(this);
  if (d.exec() == QDialog::Accepted) drawPage(d.recipient(), d.font());
}

void ExampleWindow::drawPage(const std::string& recipient, const ui::FontChoice& font) {
  // The whole page is redrawn from white, so an earlier recipient leaves no trace.
  page_.fill(gfx::kWhite);
  gfx::DeviceContext dc(page_);
  // A hollow brush makes the rectangle an outline only.
  dc.setBrush(gfx::Brush::hollow());
  dc.rectangle(page_.bounds());
  // The constructor passes an empty name, which gives a page with just the border.
  if (!recipient.empty()) {
    dc.setFont(font.font(96));
    // A margin of 8 on each side of the 320 by 120 page: 320 - 8 = 312 and 120 - 8 = 112.
    gfx::Rect r{8, 8, 312, 112};
    dc.drawText("To: " + recipient, r, gfx::text::Center | gfx::text::VCenter | gfx::text::SingleLine);
  }
  view_->update();
}
