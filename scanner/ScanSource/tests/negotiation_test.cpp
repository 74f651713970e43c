// The state rules of negotiation in the states the device cannot be
// brought to from here (a transfer under way), on the source's own
// session without ScanHost.
#include "capability.h"
#include "container_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using scansource::InitialCapValues;
using scansource::Session;
using scansource::testing::array;
using scansource::testing::Bytes;
using scansource::testing::oneValue;
using scansource::TwnIfCapability;
using scansource::TwnIfSession;

// The outcome is folded into one number, TWCC_SUCCESS or the condition code, so that a case needs
// a single expected value. The container block belongs to this helper, which frees it after a
// refusal too.
TW_UINT16 setWith(TwnIfSession& s, TW_UINT16 cap, TW_UINT16 conType, const Bytes& bytes) {
  TW_CAPABILITY c{cap, conType, twGlobalAlloc(bytes.size())};
  std::memcpy(c.hContainer, bytes.data(), bytes.size());
  TwnIfCapability(s, MSG_SET, c);
  twGlobalFree(c.hContainer);
  return s.ReturnCode == TWRC_SUCCESS ? TWCC_SUCCESS : s.ConditionCode;
}

TEST(Negotiation, NothingIsSetWhileAnImageTravels) {
  TwnIfSession& s = Session();
  s.CapValues = InitialCapValues(0, {});
  s.State = 4;
  // Listing the transfer count here, while state 4 still allows it, is what lets it be set in
  // states 5 and 6. ICAP_UNITS is not listed and so is refused in state 6.
  ASSERT_EQ(setWith(s, CAP_EXTENDEDCAPS, TWON_ARRAY, array(TWTY_UINT16, {CAP_XFERCOUNT})), TWCC_SUCCESS);
  const Bytes three = oneValue(TWTY_INT16, 3);
  struct Case {
    uint8_t state;
    TW_UINT16 cap;
    TW_UINT16 cc;
  };
  const Case cases[] = {
      {5, CAP_XFERCOUNT, TWCC_SUCCESS}, {6, CAP_XFERCOUNT, TWCC_SUCCESS}, {7, CAP_XFERCOUNT, TWCC_SEQERROR},
      {6, ICAP_UNITS, TWCC_SEQERROR},   {3, CAP_XFERCOUNT, TWCC_SEQERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "state " << int(c.state) << " capability " << c.cap);
    s.State = c.state;
    EXPECT_EQ(setWith(s, c.cap, TWON_ONEVALUE, c.cap == ICAP_UNITS ? oneValue(TWTY_UINT16, 1) : three), c.cc);
  }
  // Gets are taken up to state 7, resets in state 4 only.
  TW_CAPABILITY c{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
  s.State = 7;
  TwnIfCapability(s, MSG_GETCURRENT, c);
  EXPECT_EQ(s.ReturnCode, TWRC_SUCCESS);
  ASSERT_NE(+c.hContainer, nullptr);
  // The item follows the two-byte item type, so byte 2 is the low byte of the count: the 3 stored
  // by the accepted sets above.
  EXPECT_EQ(static_cast<const uint8_t*>(c.hContainer)[2], 3);
  twGlobalFree(c.hContainer);
  // Cleared so that the null check below shows that the refused reset handed out no container.
  c.hContainer = nullptr;
  TwnIfCapability(s, MSG_RESET, c);
  EXPECT_EQ(s.ConditionCode, TWCC_SEQERROR);
  EXPECT_EQ(+c.hContainer, nullptr);
  s.State = 3;
}

}  // namespace
