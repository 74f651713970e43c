#pragma once
// The preview of the sheet being designed: the page that the fax sender
// makes of it (SheetKit's ImgPsfToTiff with sample particulars from the
// label file), shown shrunk to a quarter and at full size.  Its work files
// lie in a per-user folder of the temporary folder, never in the shared
// program or common folder.
#include <coverlet/designer/startup.h>
#include <coverlet/field_record.h>

#include <plat/imagekit.h>
#include <plat/ui/dialog.h>

#include <memory>
#include <string>

namespace plat::ui {
class ImageView;
class StatusBar;
}  // namespace plat::ui

namespace coverlet::designer {

class SheetModel;
struct SheetServices;

// The preview's work folder: "Coverlet-<user id>" in the temporary folder,
// made when missing and open to this user only; empty when it cannot be
// made (or is not this user's own).
std::string previewWorkFolder();

// The work files in that folder.
inline constexpr const char* kPreviewSheet = "tmpfile.psf";
inline constexpr const char* kPreviewQuarter = "PreviewTmp1.tif";
inline constexpr const char* kPreviewFull = "PreviewTmp2.tif";

// The sample particulars: labels 401 to 412 for the recipient, 421 to 431
// for the sender (whose honorific stays zero bytes).
CoverFieldRecord sampleRecipient(const Labels& labels);
CoverFieldRecord sampleSender(const Labels& labels);

// CheckFreeSpace: true when the disk of `folder` has more free space than
// Dedid.cfg [initialization] "FreeSpace2" thousands of bytes (1000 when the
// key is missing or empty), as SheetKit's GetSystemFreeSpace answers;
// otherwise the warning box of label 174 under label 201.
bool checkFreeSpace(const Program& program, const std::string& folder, QWidget* parent);

class PreviewWindow : public plat::ui::Dialog {
 public:
  enum {
    IdQuarter = 1000,  // LEAD1: the page at a quarter, the message on it
    IdFull = 1001,     // LEAD2: the page at full size
    IdMessage = 1002,  // Label1
    IdSwitch = 1010,   // Command1(0)
    IdClose = 1011,    // Command1(1)
    IdStatus = 1020,
  };

  // The preview of `workFolder`'s tmpfile.psf, captioned with `sheetName`.
  PreviewWindow(const Program& program, std::string workFolder, const std::string& sheetName, QWidget* parent);
  ~PreviewWindow() override;

  // The Activate handler: from the first activation on, resizes keep the
  // placement.
  void activate() { firstActivation_ = false; }

  plat::ui::ImageView& quarterView() const;
  plat::ui::ImageView& fullView() const;

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void renderPreview();
  void showMessage(int label);
  void switchView();
  void layout();
  void storePlacement();
  std::string work(const char* name) const;
  int toPixels(double twips) const;
  double toTwips(int pixels) const;
  int buttonWidth() const;
  int stripWidth() const;
  void placeStrip(int left, int top);
  int statusHeight() const;

  const Program& program_;
  std::string workFolder_;
  std::string sheetName_;
  // The designed margins around the views and the button strip, in pixels.
  int heightMargin_ = 0, widthMargin_ = 0, stripTopGap_ = 0, stripRightGap_ = 0;
  bool firstActivation_ = true;
  plat::ui::StatusBar* status_ = nullptr;
};

// MakePreviewPicture: a registered sheet drawn with its fixed content and
// the sender's fields, then the fields of phone-book entry `tourokuid`, as
// a picture; the two work bitmaps are deleted.  When a rendering fails,
// the beep and the box of label 153 under label 45, and no picture.
std::shared_ptr<const plat::imagekit::Bitmap> makePreviewPicture(const Program& program, const std::string& psfname,
                                                                 int16_t tourokuid, QWidget* parent);

// The View menu's preview: the free space of the work folder's disk, the
// sheet written to tmpfile.psf, then the window, modally.  The work folder
// empty: the preview's own folder.
void previewSheet(const Program& program, const SheetModel& model, const SheetServices& services,
                  QWidget* parent, const std::string& workFolder = {});

}  // namespace coverlet::designer
