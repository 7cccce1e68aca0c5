/*
 * Calls the simulated access point directly with hand-built requests and checks its confirmations,
 * its indications and the stored state. HandleRequest returns the confirmation and appends
 * indications to the caller's list, while the settings live in a SimState that each test creates
 * afresh. The cases cover malformed input, the password comparison and the size limits on requests
 * and answers.
 */
#include "simulator/access_point.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

Bytes Request(uint16_t function, const Bytes& content) {
  return ByteWriter().U16(function).Struct(content).Take();
}

TEST(AccessPointTest, MalformedRequestsAreRefusedAndKeepTheSettings) {
  SimState state;
  AccessPoint ap(state);
  std::vector<Bytes> inds;
  const Bytes clients_before = state.Get("ap.clients");
  const Bytes cases[] = {
      {8, 0},                                                   // no struct
      Request(2, {'N', 'o'}),                                   // name without its NUL
      Request(3, {1, 0, 1, 0}),                                 // settings too short
      Request(6, Bytes(17, '1')),                               // password longer than 16
      Request(8, ByteWriter().Struct({1, 2, 3, 4, 5}).Take()),  // entry of 5 bytes
      Request(8, {10, 1, 2}),                                   // entry running past the table
  };
  for (const Bytes& req : cases) {
    Bytes conf = ap.HandleRequest(req, inds);
    // The info word lies in bytes 3 and 4, after two bytes of function number and one of length,
    // so at least five bytes must be there before it is read.
    ASSERT_GE(conf.size(), 5u);
    EXPECT_EQ(conf[3] | conf[4] << 8, AccessPoint::kInfoBadParameter) << ToHex(req);
  }
  EXPECT_TRUE(inds.empty());
  EXPECT_EQ(state.Get("ap.clients"), clients_before);
  EXPECT_EQ(ap.Name(), "Quarn R 7 AP");
  EXPECT_EQ(ap.Password(), "0000");
}

TEST(AccessPointTest, PasswordCheckUsesTheFirstSixteenCharacters) {
  SimState state;
  AccessPoint ap(state);
  std::vector<Bytes> inds;
  ap.HandleRequest(Request(6, Bytes(16, 'a')), inds);
  Bytes conf = ap.HandleRequest(Request(5, Bytes(16, 'a')), inds);
  EXPECT_EQ(conf, (Bytes{5, 0, 4, 0, 0, 0, 0}));
  // Fifteen characters are a prefix of the stored sixteen and must still be refused, so a partial
  // match is not enough.
  conf = ap.HandleRequest(Request(5, Bytes(15, 'a')), inds);
  EXPECT_EQ(conf, (Bytes{5, 0, 4, 1, 0, 5, 0}));
}

TEST(AccessPointTest, AnswersStayWithinWhatTheRemoteTransportTakes) {
  SimState state;
  AccessPoint ap(state);
  std::vector<Bytes> inds;
  Bytes long_name(249, 'n');
  long_name.push_back(0);
  Bytes conf = ap.HandleRequest(Request(2, long_name), inds);
  EXPECT_EQ(conf[3] | conf[4] << 8, AccessPoint::kInfoBadParameter);
  ByteWriter table;
  for (int i = 0; i < 40; ++i) {
    Bytes name(100, 'c');
    name.push_back(0);
    // Each entry holds 6 + 101 bytes before any length fields, so forty come to at least 4280. The
    // repeated byte i gives every entry a different address.
    table.Struct(ByteWriter().Raw(Bytes(6, static_cast<uint8_t>(i))).Struct(name).Take());
  }
  conf = ap.HandleRequest(Request(8, table.bytes()), inds);
  EXPECT_EQ(conf[3] | conf[4] << 8, AccessPoint::kInfoBadParameter);
  // 42 * 200 makes 8400 bytes of stored statistics, more than twice the limit checked below, so
  // the indication cannot carry them whole.
  state.Set("ap.stats", Bytes(42 * 200, 1));
  ap.HandleRequest(Request(4, {}), inds);
  ASSERT_EQ(inds.size(), 1u);
  EXPECT_LT(inds[0].size(), 4000u);
}

}  // namespace
}  // namespace sim
