#pragma once
// The colour management dialog (template 2130): the source and destination
// profiles, the rendering intent, the engine and the switch of colour
// matching.  Apply hands the settings to the owner window at once
// (UM_APPLY_CMM) and shows what the owner made of them.
#include <zelmain/correction_dialogs.h>

#include <string>

#include "zel_dialog.h"

namespace zelmain {

class CZelCmmDlg : public CZelDialog {
 public:
  enum : int {
    IdProfileGroup = 2194, IdSourceLabel = 2195, IdDestinationLabel = 2196, IdSource = 2197, IdDestination = 2198,
    IdSourceBrowse = 2199, IdDestinationBrowse = 2200, IdIntentGroup = 2201, IdIntents = 2202,
    IdEngineGroup = 2203, IdEngineDefault = 2204, IdEngineOther = 2205, IdEnable = 2206, IdApply = 2207
  };
  // The longest profile path the record holds.
  static constexpr size_t kMaxPath = 260;
  CZelCmmDlg(plat::message::HWND owner, const ZelCmmInfo& info);

  const ZelCmmInfo& Info() const { return info_; }
  bool Changed() const { return changed_; }
  void SetIntent(uint32_t intent);
  uint32_t GetIntent() const;
  // Direction 1: the record to the controls; 0: the controls to the record
  // (false, nothing taken, when a path is too long for it).
  bool ExchangeCmmInfo(int direction);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void MarkChanged();
  void Browse(int edit);
  void EngineClicked(int id);
  void Apply();
  void SetPath(int edit, const std::string& path);

  plat::message::HWND owner_;
  ZelCmmInfo info_;
  bool changed_ = false;
  bool setting_ = false;
  std::string filter_, defaultExtension_;
};

}  // namespace zelmain
