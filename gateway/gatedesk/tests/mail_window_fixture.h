#pragma once
// The list windows under test: a real mail server with the default mail
// profile, the manager's key in a fresh suite root, and message boxes
// answered by a script in order.
#include <gatedesk/Database.h>
#include <gtest/gtest.h>
#include <plat/registry.h>
#include <plat/ui/script.h>

#include <testkit/mapi_test_support.h>

namespace gatedesktest {

class MailWindowTest : public mapitest::MailServerTest {
 protected:
  void SetUp() override {
    MailServerTest::SetUp();
    ASSERT_TRUE(plat::mapi::markInstalled());
    plat::ui::script::setFailureHandler([](const std::string& what) { ADD_FAILURE() << "unscripted: " << what; });
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, gatedesk::kManagerKey, key),
              plat::registry::Result::Ok);
  }
  void TearDown() override { plat::ui::script::setFailureHandler({}); }

  plat::ui::script::Script script_;
};

}  // namespace gatedesktest
