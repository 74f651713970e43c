#pragma once
// Page activation of a property sheet: when the user changes tabs, the page
// left hears that it is left (and may refuse, which keeps the sheet on it),
// then the page entered hears that it is entered; the page shown first is
// entered when the sheet first shows.  A page shown for the first time
// initialises as it shows, before the page left hears of it.
#include <plat/export.h>
#include <plat/ui/property_sheet.h>

namespace plat::ui {

class PLAT_EXPORT ActivePropertyPage : public PropertyPage {
 public:
  using PropertyPage::PropertyPage;

  // The page becomes the current one.
  virtual void onSetActive() {}
  // The page stops being the current one; false keeps it.
  virtual bool onKillActive() { return true; }
};

// Lets the sheet's ActivePropertyPage pages hear their activation.  Call
// once, after the pages were added.
PLAT_EXPORT void trackPageActivation(PropertySheet& sheet);

}  // namespace plat::ui
