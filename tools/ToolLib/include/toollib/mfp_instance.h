#pragma once
// Folder names from a device identifier, and the context help of a
// dialog's controls.
#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace toollib {

class CMfpFileUtil {
 public:
  virtual ~CMfpFileUtil() = default;
  // Creates each folder of a backslash-separated path ("C:\A\B\") below its
  // root in turn (folders that cannot be made are skipped); -1 when the
  // path holds no backslash, else 1.  Paths are read through plat::path.
  static int CreateFolders(const std::string& path);
  // The text with each of \ / : * ? < > | ; , replaced by "_".
  static void MakeFileName(std::string_view text, std::string& name);
};

// One entry of a help table: a control id and its help topic; a table
// ends with a control id 0.
struct MfpHelpEntry {
  uint32_t controlId;
  uint32_t topicId;
};

class CMfpHelp {
 public:
  virtual ~CMfpHelp() = default;
  // Help for the control with id `controlId` in `window` from the help file
  // `helpFile`: with the left button down and F1 up a context pop-up of its
  // topic, else the whole table for the control.  1 shown, 0 when the
  // control is not in the table or an argument is missing.
  static int OnHelp(QWidget* window, const std::string& helpFile, uint32_t controlId, bool leftButtonDown,
                    bool f1Down, const MfpHelpEntry* table);
};

}  // namespace toollib
