/*
 * Checks the bytes CVrennYPort sends for its block requests and how it turns the device's answers
 * into results and fields. Cases builds a table of calls, scripted answers and expectations; the
 * first test runs each entry against a fresh port and ScriptedDevice. A message starts with FF and
 * a request code, and the scripts choose their answer by that code, held in m[1]. The clock is
 * virtual, so the second test can measure the waits between messages exactly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devicelink/vrenny_port.h"
#include "platform/clock.h"
#include "scripted_device.h"

namespace {

using namespace devicelink_test;
using devicelink::PerPort;
using U32x4 = CVrennYPort::U32x4;

// std::to_string promotes bytes to int, so they come out as numbers and not as characters.
template <typename A>
std::string J(const A& a) {
  std::string s;
  for (size_t i = 0; i < a.size(); ++i) s += (i ? "," : "") + std::to_string(a[i]);
  return s;
}

// Gives the hex form of a fixed-width text field filled up with zero bytes. The text must not be
// longer than width, since the copy does not check; cases that test cutting pass the text already
// cut.
std::string Padded(const std::string& text, size_t width) {
  Bytes b(width, 0);
  std::copy(text.begin(), text.end(), b.begin());
  return Hex(b);
}

// One block request against a scripted device answer: what goes out, the
// result, and the fields the method hands back (as text).
struct BlockCase {
  // Shown in the trace of a failing check, because all cases share one test body.
  const char* name;
  std::function<std::string(CVrennYPort&, int&)> call;  // sets the result, returns the fields
  // Receives a sent message and its index, counted from 0, and returns the messages to answer
  // with. An empty result means the device stays silent.
  ScriptedDevice::Script device;
  std::vector<std::string> sent;  // hex of each message sent, in order
  int result;
  std::string fields;
};

// Gives the same answer whatever the request was. The payload is captured by value because the
// script runs long after this call has returned. Its first byte is usually the status, with 0 for
// success.
ScriptedDevice::Script Answer(uint8_t code, Bytes payload) {
  return [code, payload](const Bytes& m, int) -> std::vector<Bytes> {
    if (m[1] >= 0xC0) return {};  // the port's own confirmations
    return {Msg(code, payload)};
  };
}

// Confirms every block write with status 0.
ScriptedDevice::Script ConfirmAll() {
  return [](const Bytes& m, int) -> std::vector<Bytes> {
    if (m[1] >= 0xC0) return {};
    // The confirmation code is the request code with bit 0x40 set: 0x8E is answered with 0xCE.
    return {Msg(static_cast<uint8_t>(m[1] | 0x40), {0})};
  };
}

// Counting bytes reveal a shifted copy, which equal bytes would hide. Values wrap to 0 after 255.
Bytes Seq(size_t n, uint8_t first) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}

// Output arguments often start with values such as 9 or "x", so a field the method fails to write
// shows up in the text. In the expected messages, the bytes after FF and the code are the
// request's payload.
std::vector<BlockCase> Cases() {
  std::vector<BlockCase> c;
  c.push_back({"GetPreferedDialtone",
               [](CVrennYPort& p, int& r) {
                 U32x4 out{9, 9, 9, 9};
                 r = p.GetPreferedDialtone(out);
                 return J(out);
               },
               Answer(rspGetPreferedDialtone, {0, 1, 2, 3, 4}),
               {"FF 02"},
               1,
               "1,2,3,4"});
  // The answer holds only a status other than 0. The outputs must then be zeroed, not left at 9.
  c.push_back({"GetPreferedDialtone failure zeroes",
               [](CVrennYPort& p, int& r) {
                 U32x4 out{9, 9, 9, 9};
                 r = p.GetPreferedDialtone(out);
                 return J(out);
               },
               Answer(rspGetPreferedDialtone, {5}),
               {"FF 02"},
               0,
               "0,0,0,0"});
  c.push_back({"GetCallWaitingTone",
               [](CVrennYPort& p, int& r) {
                 U32x4 out{};
                 r = p.GetCallWaitingTone(out);
                 return J(out);
               },
               Answer(rspGetCallWaitingTone, {0, 5, 6, 7, 8}),
               {"FF 03"},
               1,
               "5,6,7,8"});
  // The answer carries four flags and then four values, one byte each after the status.
  c.push_back({"GetRingCircuit",
               [](CVrennYPort& p, int& r) {
                 U32x4 f{}, v{};
                 r = p.GetRingCircuit(f, v);
                 return J(f) + " " + J(v);
               },
               Answer(rspGetRingCircuit, {0, 1, 0, 1, 0, 255, 0, 255, 7}),
               {"FF 04"},
               1,
               "1,0,1,0 255,0,255,7"});
  // On failure the values become 0xFFFFFFFF, which differs from the 255 a device can send, while
  // the flags become 0.
  c.push_back({"GetRingCircuit failure presets",
               [](CVrennYPort& p, int& r) {
                 U32x4 f{7, 7, 7, 7}, v{};
                 r = p.GetRingCircuit(f, v);
                 return J(f) + " " + J(v);
               },
               Answer(rspGetRingCircuit, {3}),
               {"FF 04"},
               0,
               "0,0,0,0 4294967295,4294967295,4294967295,4294967295"});
  {
    // One status byte and four records of 21 bytes, each a type byte and 20 bytes of number.
    // Record 3 therefore starts at 1 + 3 * 21 = 1 + 63.
    Bytes div(85, 0);
    div[1] = 1;
    div[2] = '0';
    div[3] = '3';
    div[1 + 63] = 2;
    div[1 + 64] = '9';
    c.push_back({"GetDivertData",
                 [](CVrennYPort& p, int& r) {
                   std::array<std::string, 4> n{"x", "x", "x", "x"};
                   U32x4 t{};
                   r = p.GetDivertData(n, t);
                   return J(t) + " " + n[0] + "|" + n[1] + "|" + n[3];
                 },
                 Answer(rspGetDivertData, div),
                 {"FF 06"},
                 1,
                 "1,0,0,2 03||9"});
  }
  // In the first three groups 0 and 1 change places. The first group also keeps 2 as it is and
  // turns 9 into 0. The last group, 5 to 8, is passed on unchanged.
  c.push_back({"GetCLIPCLIR inverts",
               [](CVrennYPort& p, int& r) {
                 U32x4 a{}, b{}, d{}, e{};
                 r = p.GetCLIPCLIR(a, b, d, e);
                 return J(a) + " " + J(b) + " " + J(d) + " " + J(e);
               },
               Answer(rspGetCLIPCLIR, {0, 0, 1, 2, 9, 0, 1, 0, 1, 1, 0, 1, 0, 5, 6, 7, 8}),
               {"FF 07"},
               1,
               "1,0,2,0 1,0,1,0 0,1,0,1 5,6,7,8"});
  // The answer is much shorter than the output array. Bytes keep their payload index, so out[226]
  // is 226, and out[227] must be cleared instead of keeping 0xEE.
  c.push_back({"GetChargeScore",
               [](CVrennYPort& p, int& r) {
                 std::array<uint8_t, 611> out;
                 out.fill(0xEE);
                 r = p.GetChargeScore(out);
                 return std::to_string(out[1]) + " " + std::to_string(out[226]) + " " +
                        std::to_string(out[227]);
               },
               Answer(rspGetChargeScore, Cat({0}, Seq(226, 1))),
               {"FF 0B"},
               1,
               "1 226 0"});
  {
    // After the status come five groups of four bytes, one byte per port, and then two numbers of
    // 20 bytes at offsets 20 and 40. The charge pulse group is inverted, so ports 2 and 3, left at
    // 0 here, read as 1.
    Bytes misc(61, 0);
    misc[1] = 1;       // tone type port 0
    misc[1 + 12] = 0;  // charge pulse port 0 (device) -> 1
    misc[1 + 13] = 1;  // -> 0
    misc[1 + 16] = 1;  // SMS
    misc[1 + 20] = '5';
    misc[1 + 40] = '6';
    c.push_back({"GetMisc",
                 [](CVrennYPort& p, int& r) {
                   PerPort t{}, ri{}, f{}, cp{}, s{};
                   std::string msn = "x", caller = "x";
                   r = p.GetMisc(t, ri, f, cp, s, &msn, &caller);
                   return J(t) + " " + J(cp) + " " + J(s) + " " + msn + " " + caller;
                 },
                 Answer(rspGetMisc, misc),
                 {"FF 0C"},
                 1,
                 "1,0,0,0 1,0,1,1 1,0,0,0 5 6"});
  }
  // The first two groups are 32-bit values with the low byte first: 1, 2, 0, 0 gives 1 + 2 * 256 =
  // 513, and a last byte of 0x80 gives 2147483648. The third group has one byte per port.
  c.push_back({"GetISDNMisc",
               [](CVrennYPort& p, int& r) {
                 U32x4 v{}, m{}, l{};
                 r = p.GetISDNMisc(v, m, l);
                 return J(v) + " " + std::to_string(m[3]) + " " + J(l);
               },
               Answer(rspGetISDNMisc, Cat(Cat({0, 1, 2, 0, 0}, Bytes(24, 0)), {0, 0, 0, 0x80, 1, 0, 0, 1})),
               {"FF 0D"},
               1,
               "513,0,0,0 2147483648 1,0,0,1"});
  // The output keeps the payload's indices, status included, so the 40 data bytes start at out[1].
  c.push_back({"GetRingLock",
               [](CVrennYPort& p, int& r) {
                 std::array<uint8_t, 41> out{};
                 r = p.GetRingLock(out);
                 return std::to_string(out[0]) + " " + std::to_string(out[1]) + " " + std::to_string(out[40]);
               },
               Answer(rspGetRingLock, Cat({0}, Seq(40, 1))),
               {"FF 0E"},
               1,
               "0 1 40"});
  {
    // The length tells the two forms of this answer apart. Here it is a status and 4 ports * 3
    // numbers * 20 bytes = 241, so port 1 starts 60 bytes in. A header of 255 marks this form.
    Bytes per_port(241, 0);
    per_port[1 + 60] = '4';  // port 1, number 0
    c.push_back({"GetMsn per-port form",
                 [](CVrennYPort& p, int& r) {
                   devicelink::PortNumbers n;
                   r = p.GetMsnAnswer(&n);
                   return std::to_string(p.GetMsnBlock().header) + " " +
                          devicelink::FieldText(n.number[1][0]);
                 },
                 Answer(rspGetMSN, per_port),
                 {"FF 01 01"},
                 1,
                 "255 4"});
    // The longer answer of 251 bytes is the block form, for which the header reads 0. It can be
    // fetched without passing a PortNumbers.
    Bytes block(251, 0);
    block[1] = '8';
    c.push_back({"GetMsn block form",
                 [](CVrennYPort& p, int& r) {
                   r = p.GetMsnAnswer(nullptr);
                   auto b = p.GetMsnBlock();
                   return std::to_string(b.header) + " " + devicelink::FieldText(b.msn[0]);
                 },
                 Answer(rspGetMSN, block),
                 {"FF 01 01"},
                 1,
                 "0 8"});
  }
  // The header is not sent. The 250 bytes after the code begin with the first number and end with
  // assign[3][9]. A confirmed write marks the settings as changed.
  c.push_back({"SetMSN",
               [](CVrennYPort& p, int& r) {
                 devicelink::MsnBlock b;
                 b.header = 0;
                 devicelink::SetFieldText(b.msn[0], "1");
                 b.assign[3][9] = 7;
                 r = p.SetMSN(b);
                 return std::string(p.IsSettingsChanged() ? "changed" : "-");
               },
               Answer(cnfSetMSN, {0}),
               {"FF 81 31 " + Hex(Bytes(209, 0)) + " " + Hex(Bytes(39, 0)) + " 07"},
               1,
               "changed"});
  // Number 2 of port 3 is field 3 * 3 + 2 = 11, so 11 * 20 = 220 zero bytes come before it.
  c.push_back({"SetMsn240",
               [](CVrennYPort& p, int& r) {
                 devicelink::PortNumbers n;
                 devicelink::SetFieldText(n.number[3][2], "2");
                 r = p.SetMsn240(n);
                 return std::string();
               },
               Answer(cnfSetMSN, {0}),
               {"FF 81 " + Hex(Bytes(220, 0)) + " 32 " + Hex(Bytes(19, 0))},
               1,
               ""});
  // Only the low byte of each value goes out: 0x104 is sent as 04.
  c.push_back({"SetPreferedDialtone low bytes",
               [](CVrennYPort& p, int& r) {
                 r = p.SetPreferedDialtone({1, 2, 3, 0x104});
                 return std::string();
               },
               Answer(cnfSetPreferedDialtone, {0}),
               {"FF 82 01 02 03 04"},
               1,
               ""});
  c.push_back({"SetCallWaitingTone",
               [](CVrennYPort& p, int& r) {
                 r = p.SetCallWaitingTone({0, 1, 0, 1});
                 return std::string();
               },
               Answer(cnfSetCallWaitingTone, {0}),
               {"FF 83 00 01 00 01"},
               1,
               ""});
  // Both groups are normalised before sending. Any flag other than 0 becomes 1, as with 5, and a
  // value stays FF only if it is 255, so 254 is sent as 00.
  c.push_back({"SetRingCircuit",
               [](CVrennYPort& p, int& r) {
                 r = p.SetRingCircuit({0, 5, 1, 0}, {255, 254, 0, 255});
                 return std::string();
               },
               Answer(cnfSetRingCircuit, {0}),
               {"FF 84 00 01 01 00 FF 00 00 FF"},
               1,
               ""});
  // When the device rejects the full message, the port tries again with the four flags and no
  // values. The result is that of the second attempt.
  c.push_back({"SetRingCircuit repeats with the flags alone",
               [](CVrennYPort& p, int& r) {
                 r = p.SetRingCircuit({1, 0, 0, 0}, {0, 0, 0, 0});
                 return std::string();
               },
               [](const Bytes& m, int i) -> std::vector<Bytes> {
                 if (m[1] >= 0xC0) return {};
                 return {Msg(cnfSetRingCircuit, {static_cast<uint8_t>(i == 0 ? 3 : 0)})};
               },
               {"FF 84 01 00 00 00 00 00 00 00", "FF 84 01 00 00 00"},
               1,
               ""});
  c.push_back({"SetHotDialList block mode",
               [](CVrennYPort& p, int& r) {
                 // The write takes 800 bytes from offset 1000, so the two marks sit on the first
                 // and last byte that must be sent.
                 Bytes block(2000, 0);
                 block[1000] = 0x31;
                 block[1799] = 0x39;
                 r = p.SetHotDialList(block.data());  // the mode is known from the device's answer only
                 // The first write must have returned 0 and sent nothing, as the expected messages
                 // begin with the query.
                 if (r != 0 || p.LearnHotDialMode() != 1 || !p.IsHotDialBlockMode())
                   return std::string("mode");
                 r = p.SetHotDialList(block.data());
                 return std::string();
               },
               [](const Bytes& m, int) -> std::vector<Bytes> {
                 if (m[1] >= 0xC0) return {};
                 // An answer of 801 bytes, a status and the 800-byte block, is what makes the port
                 // choose block mode.
                 if (m[1] == reqGetHotDialList) return {Msg(rspGetHotDialList, Bytes(801, 0))};
                 return {Msg(cnfSetHotDialList, {0})};
               },
               {"FF 05 01", "FF 85 31 " + Hex(Bytes(798, 0)) + " 39"},
               1,
               ""});
  // Types and numbers are separate arguments but go out interleaved, one record per port. A number
  // of 21 digits is cut to 20, and type 258 (0x102) is sent as its low byte, 02.
  c.push_back({"SetDivertData",
               [](CVrennYPort& p, int& r) {
                 r = p.SetDivertData({"030", "", "", "123456789012345678901"}, {1, 0, 0, 258});
                 return std::string();
               },
               Answer(cnfSetDivertData, {0}),
               {"FF 86 01 " + Padded("030", 20) + " 00 " + Hex(Bytes(20, 0)) + " 00 " + Hex(Bytes(20, 0)) +
                " 02 " + Padded("12345678901234567890", 20)},
               1,
               ""});
  // The inverse of GetCLIPCLIR: 0 and 1 change places in the first three groups and 2 stays. 256
  // is sent as 00, so it is tested as a whole value; its low byte alone would have given 01.
  c.push_back({"SetCLIPCLIR inverts",
               [](CVrennYPort& p, int& r) {
                 r = p.SetCLIPCLIR({0, 1, 2, 256}, {0, 1, 0, 1}, {1, 1, 0, 0}, {0, 1, 2, 3});
                 return std::string();
               },
               Answer(cnfSetCLIPCLIR, {0}),
               {"FF 87 01 00 02 00 01 00 01 00 00 00 01 01 00 01 02 03"},
               1,
               ""});
  // Three records go out, numbered 0 to 2, each with two fields of 21 bytes. With this pattern
  // record 0 leaves the target number empty, and records 1 and 2 carry it.
  c.push_back({"SetExternalDiversion pattern 4",
               [](CVrennYPort& p, int& r) {
                 r = p.SetExternalDiversion("4711", "0815", 4, 2000);
                 return std::string();
               },
               Answer(cnfSetExternalDiversion, {0}),
               {"FF 88 00 00 " + Padded("4711", 21) + " " + Hex(Bytes(21, 0)),
                "FF 88 01 00 " + Padded("4711", 21) + " " + Padded("0815", 21),
                "FF 88 02 00 " + Padded("4711", 21) + " " + Padded("0815", 21)},
               1,
               ""});
  // Pattern 5 counts as success although no message is sent, so a result of 1 does not prove that
  // the device was reached.
  c.push_back({"SetExternalDiversion pattern 5 sends nothing",
               [](CVrennYPort& p, int& r) {
                 r = p.SetExternalDiversion("4711", "0815", 5, 2000);
                 return std::string();
               },
               Answer(cnfSetExternalDiversion, {0}),
               {},
               1,
               ""});
  c.push_back({"SetExternalDiversion pattern 7 fails",
               [](CVrennYPort& p, int& r) {
                 r = p.SetExternalDiversion("4711", "0815", 7, 2000);
                 return std::string();
               },
               Answer(cnfSetExternalDiversion, {0}),
               {},
               0,
               ""});
  // Only the first four digits of the PIN are sent, as characters after the byte 03.
  c.push_back({"SendSettings PIN",
               [](CVrennYPort& p, int& r) {
                 p.SetPin("123456");
                 r = p.SendSettings(devicelink::kSettingsPin);
                 return std::string(p.IsSettingsChanged() ? "changed" : "-");
               },
               Answer(cnfSettings, {0}),
               {"FF 89 03 31 32 33 34"},
               1,
               "changed"});
  // The ring lock write marks the settings as changed. The commit message then goes out twice, and
  // the mark is cleared afterwards. ConfirmAll is needed because the two request codes expect
  // different confirmations.
  c.push_back({"CommitSettings after a write",
               [](CVrennYPort& p, int& r) {
                 p.SetRingLock({});
                 r = p.CommitSettings();
                 return std::string(p.IsSettingsChanged() ? "changed" : "-");
               },
               ConfirmAll(),
               {"FF 8E " + Hex(Bytes(40, 0)), "FF 89 01", "FF 89 01"},
               1,
               "-"});
  // For the charge pulse any value other than 0 is sent as 00, and 0 as 01. A number is cut to 20
  // characters, while a null pointer fills its field with FF bytes, which differs from the zero
  // bytes of an empty text.
  c.push_back(
      {"SetMisc inverts charge pulse, keeps numbers not given",
       [](CVrennYPort& p, int& r) {
         const std::string msn = "123456789012345678901234";
         r = p.SetMisc({1, 2, 3, 4}, {0, 0, 0, 0}, {0, 0, 0, 9}, {1, 0, 5, 1}, {1, 1, 1, 1}, &msn, nullptr);
         return std::string();
       },
       Answer(cnfSetMisc, {0}),
       {"FF 8C 01 02 03 04 00 00 00 00 00 00 00 09 00 01 00 00 01 01 01 01 " +
        Padded("12345678901234567890", 20) + " " + Hex(Bytes(20, 0xFF))},
       1,
       ""});
  // The first two groups go out as 32-bit values with the low byte first, so 0x04030201 becomes 01
  // 02 03 04. The last group is cut to one byte per port: 0x101 is sent as 01.
  c.push_back({"SetISDNMisc",
               [](CVrennYPort& p, int& r) {
                 r = p.SetISDNMisc({0x04030201, 0, 0, 0}, {0, 0, 0, 0xFF000000}, {1, 0, 0, 0x101});
                 return std::string();
               },
               Answer(cnfSetISDNMisc, {0}),
               {"FF 8D 01 02 03 04 " + Hex(Bytes(24, 0)) + " 00 00 00 FF 01 00 00 01"},
               1,
               ""});
  // The first answer has status 2 and the second 0, so exactly two messages are expected.
  c.push_back({"InitUpdate stops at the first success",
               [](CVrennYPort& p, int& r) {
                 r = p.InitUpdate(1);
                 return std::to_string(p.GetBlockInitResult());
               },
               [](const Bytes& m, int i) -> std::vector<Bytes> {
                 if (m[1] >= 0xC0) return {};
                 return {Msg(cnfUpdateBlockInit, {static_cast<uint8_t>(i == 0 ? 2 : 0)})};
               },
               {"FF 90 01", "FF 90 01"},
               1,
               "1"});
  // Unlike InitUpdate, this sends three messages even though the first one is already confirmed
  // with 0.
  c.push_back({"InitUpdateQuiet sends three",
               [](CVrennYPort& p, int& r) {
                 r = p.InitUpdateQuiet(5);
                 return std::to_string(p.GetBlockInitResult());
               },
               Answer(cnfUpdateBlockInit, {0}),
               {"FF 90 05", "FF 90 05", "FF 90 05"},
               1,
               "1"});
  // The record is sent byte for byte after the request code, with no length or checksum added to
  // the payload.
  c.push_back({"UpdateLine",
               [](CVrennYPort& p, int& r) {
                 const uint8_t rec[] = {2, 0x12, 0x34, 0, 0xAA, 0xBB};
                 r = p.UpdateLine(rec, sizeof rec);
                 return std::string();
               },
               Answer(cnfUpdateLine, {0}),
               {"FF 91 02 12 34 00 AA BB"},
               1,
               ""});
  // Uses the same request code and confirmation as InitUpdate, with 03 as its parameter.
  c.push_back({"ResetController",
               [](CVrennYPort& p, int& r) {
                 r = p.ResetController(0);
                 return std::string();
               },
               Answer(cnfUpdateBlockInit, {0}),
               {"FF 90 03"},
               1,
               ""});
  return c;
}

TEST(BlockRequestThreadTest, EachBlockAgainstAScriptedAnswer) {
  // A port remembers things between calls, such as the changed mark and the hot dial mode, so
  // every case gets its own port, device and clock.
  for (const BlockCase& bc : Cases()) {
    SCOPED_TRACE(bc.name);
    platform::VirtualClock clock;
    // Installed before the port is created and removed after it is destroyed, so the port never
    // runs on the real clock.
    platform::ScopedClock scoped(clock);
    CVrennYPort port;
    ASSERT_EQ(port.Pipe().Open(), 0);
    ScriptedDevice dev(port);
    dev.script = bc.device;
    // A value no case expects, so a lambda that forgets to set the result fails.
    int result = -99;
    const std::string fields = bc.call(port, result);
    EXPECT_EQ(result, bc.result);
    EXPECT_EQ(fields, bc.fields);
    EXPECT_EQ(dev.SentHex(), bc.sent);
  }
}

// The waits between the external-forwarding records: the caller's first wait
// and then 500 ms each with an MSN; 6000 and 4000 ms without one.
TEST(BlockRequestThreadTest, ExternalDiversionWaits) {
  // With an MSN the total is 3000 ms. Without one it is 14000 ms, and the 2000 ms passed by the
  // caller plays no part.
  for (auto [msn, want] :
       {std::pair<std::string, long>{"4711", 2000 + 500 + 500}, {"", 6000 + 4000 + 4000}}) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    CVrennYPort port;
    ASSERT_EQ(port.Pipe().Open(), 0);
    ScriptedDevice dev(port);
    dev.script = Answer(cnfSetExternalDiversion, {0});
    EXPECT_EQ(port.SetExternalDiversion(msn, "0815", 1, 2000), 1);
    // The reading is compared directly with the sum, which relies on the virtual clock starting at
    // 0 and on nothing else advancing it.
    EXPECT_EQ(clock.Now().count(), want) << msn;
  }
}

}  // namespace
