#pragma once
// What the dialogs' tests share: a cfg file's texts read into a settings
// record and handed to the dialogs for the test's life, from a file of the
// test's own or from a shipped one.
#include <zelcmn/settings.h>

#include <memory>
#include <string>

namespace zelmain {
class CZelCfgTexts;
}

namespace zelmaintest {

class DialogCfg {
 public:
  // The file at the path (read-only lists with `readOnly`).
  explicit DialogCfg(const std::string& path, bool readOnly = false);
  ~DialogCfg();
  DialogCfg(const DialogCfg&) = delete;
  DialogCfg& operator=(const DialogCfg&) = delete;

  int32_t result = -1;
  ZelIniInfo info{};
  std::unique_ptr<zelmain::CZelCfgTexts> texts;
};

// Writes a cfg file with a complete [Registry] and the given sections.
std::string writeDialogCfg(const std::string& path, const std::string& sections);
// The shipped cfg file of a run mode (ZELMAIN_CFG_DIR).
std::string shippedCfg(int runMode);

}  // namespace zelmaintest
