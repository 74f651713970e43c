#pragma once
// A TWAIN application for the tests: an owner window, the source manager
// loaded by name, the suite's source chosen among the manager's sources, and
// a message loop that hands every message to the source first
// (MSG_PROCESSEVENT) and keeps the notices that come back.
#include <plat/library.h>
#include <plat/message.h>
#include <plat/twain.h>

#include <functional>
#include <string>
#include <vector>

namespace scansource::testing {

inline constexpr const char* kProduct = "QLS Scanner";

class TwainApp {
 public:
  explicit TwainApp(const char* windowClass = "ScanTestApp");
  ~TwainApp();

  // MSG_OPENDSM, then the source among MSG_GETFIRST / MSG_GETNEXT.
  bool openManager();
  bool findSource();
  TW_UINT16 open();   // MSG_OPENDS through the manager
  TW_UINT16 close();  // MSG_CLOSEDS
  // With the owner window as hParent, or none.
  TW_UINT16 enable(bool showUi, bool withParent = true);

  // A triplet to the source, and to the manager itself.
  TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
  TW_UINT16 manager(TW_UINT16 dat, TW_UINT16 msg, void* data);
  // DAT_STATUS of the source (which reads and clears it), and of the manager.
  TW_UINT16 condition();
  TW_UINT16 managerCondition();

  // Runs the message loop until `done` (at most `ms`); false on time-out.
  bool pumpUntil(const std::function<bool()>& done, int ms = 20000);
  bool noticed(TW_UINT16 notice) const;

  TW_IDENTITY identity{};
  TW_IDENTITY source{};
  plat::message::Window window;
  std::vector<TW_UINT16> notices;

 private:
  plat::Library dsm_;
  DSMENTRYPROC entry_ = nullptr;
  bool managerOpen_ = false;
};

}  // namespace scansource::testing
