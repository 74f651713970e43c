#pragma once
// The suite's dialogs, each made as its program opens it (its texts set,
// not yet shown): every file of this folder lists the dialogs of its
// programs with `const suite::Listed name{"Program/Dialog", maker}`.
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace suite {

using DialogMaker = std::function<std::unique_ptr<QWidget>()>;

struct CatalogEntry {
  std::string name;
  DialogMaker make;
};

const std::vector<CatalogEntry>& catalog();

struct Listed {
  Listed(std::string name, DialogMaker make);
};

}  // namespace suite
