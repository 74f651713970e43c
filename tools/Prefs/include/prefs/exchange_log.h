#pragma once
// The settings editor's exchange log (<toollib/exchange_log.h>), with the
// values of fields shown as passwords written masked.
#include <toollib/exchange_log.h>

namespace prefs {

class CMfpSettingCfg;

using toollib::ExchangeKind;
using toollib::kMaskedValue;
using toollib::TrimExchangeLog;

class CExchangeLog : public toollib::CExchangeLog {
 public:
  // Masks every EDIT line of the definitions with the display type "PASSWORD".
  void MaskPasswords(const CMfpSettingCfg& setting);
};

}  // namespace prefs
