#pragma once
// The product name, version and notice that the splash window and the
// About dialog show.
#include <paperdesk/ui_text_table.h>

#include <string>

namespace paperdesk {

struct ProductTexts {
  std::string caption, version, major, minor, notice;

  ProductTexts() {
    static const UIText<ProductTexts> table[] = {
        {"Document Manager", "Caption", "Digital Paperdesk", &ProductTexts::caption},
        {"Version Dialog", "Version", "Version ", &ProductTexts::version},
        {"Document Manager", "MajorVer", "2", &ProductTexts::major},
        {"Document Manager", "MinorVer", "0", &ProductTexts::minor},
        {"Version Dialog", "Copyright", "Copyright (C) RQTN, Inc. All rights reserved.", &ProductTexts::notice},
    };
    fillTexts(*this, table);
  }
};

}  // namespace paperdesk
