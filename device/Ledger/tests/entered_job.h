#pragma once
// A send job entered as the fax sender enters it, for tests of the device
// stack that work off the queue: the row, its job file name, the sample fax
// as the page image and the device job file beside it, and the release.
#include "journal_client.h"

#include <plat/library.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ledger::testing {

// `program` is the program folder with SampleFax and SheetKit; the job's id.
inline int32_t EnterSampleJob(Journal& journal, const std::string& outFolder, const std::string& program,
                              const std::string& number = "0123456") {
  const std::string record = SendJob({{"CSNumber", number}});
  const int32_t lone = 0;
  const int32_t id = journal.create(outFolder.c_str(), record.c_str(), &lone);
  EXPECT_GE(id, 1);
  EXPECT_EQ(journal.rename(outFolder.c_str(), &id), 1);
  char stem[16];
  std::snprintf(stem, sizeof stem, "SND%05d", id);
  const std::string tif = outFolder + stem + ".tif";
  EXPECT_TRUE(testkit::runTool({program + "/SampleFax", tif}).ok());
  plat::Library sheetkit = plat::Library::load(program + "/SheetKit.dll");
  auto setCode = sheetkit.function<int32_t (*)(const char*)>("SetFaxAndRqtncode");
  auto writeJobFile = sheetkit.function<int32_t (*)(const char*, int32_t)>("ImgReadTiffTag");
  EXPECT_TRUE(setCode != nullptr && writeJobFile != nullptr);
  if (setCode == nullptr || writeJobFile == nullptr) return id;
  EXPECT_EQ(setCode(number.c_str()), 1);
  EXPECT_EQ(writeJobFile(tif.c_str(), 0), 1);
  EXPECT_EQ(journal.waitReady(outFolder.c_str(), &id), 1);
  return id;
}

}  // namespace ledger::testing
