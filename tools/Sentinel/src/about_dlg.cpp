/*
 * Builds the About box for the caller to own: the three texts go in as given, while an empty
 * caption falls back to kAboutCaption and an empty OK text leaves the button's label alone.
 */
#include <sentinel/about_dlg.h>

namespace sentinel {

std::unique_ptr<plat::ui::AboutBox> MakeAboutBox(const AboutTexts& texts, const QIcon& icon, QWidget* parent) {
  auto box = std::make_unique<plat::ui::AboutBox>(
      std::vector<plat::ui::AboutBox::Text>{
          {kAboutAppNameId, texts.appName}, {kAboutVersionId, texts.version}, {kAboutCopyRightId, texts.copyRight}},
      icon, kAboutIconId, parent);
  box->setCaption(texts.caption.empty() ? kAboutCaption : texts.caption);
  if (!texts.okText.empty()) box->setOkText(texts.okText);
  return box;
}

}  // namespace sentinel
