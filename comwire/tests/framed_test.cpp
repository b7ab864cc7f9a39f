/*
 * Tests two framed command variants over the ExchangeTest line: the exact bytes each command puts
 * on the line, when a reply counts as complete, the shared cancel, and refusal of oversized,
 * null-command or closed-port commands.
 */
#include <string.h>

#include "exchange_fixture.h"

namespace {

using FramedTest = ExchangeTest;

// Builds the string from a byte list so that 0x00 bytes stay in, where a C string literal would
// end at them.
std::string Bytes(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(FramedTest, FramesOnTheLine) {
  uint16_t word;
  memcpy(&word, "AB", 2);  // in memory: 41 42, sent as it lies
  const uint16_t* command = &word;
  const uint8_t data[] = {0x31, 0x32, 0x33};
  // The length field 0x00 0x05 counts the two command bytes plus the three data bytes.
  const std::string command_frame = Bytes({0x02, 0x00, 0x05, 0x41, 0x42, 0x31, 0x32, 0x33, 0x03, 0x35});
  const std::string empty_frame = Bytes({0x02, 0x00, 0x00, 0x03, 0x03});
  struct Case {
    const char* name;
    std::function<int()> send;
    std::string frame;
  } cases[] = {
      {"Rendox_Cmd", [&] { return Rendox_Cmd(command, data, 3); }, command_frame},
      {"Gantel_Cmd", [&] { return Gantel_Cmd(command, data, 3); }, command_frame},
      {"Rendox_CmdPk", [&] { return Rendox_CmdPk(data, 0); }, empty_frame},
      {"Gantel_CmdPk", [&] { return Gantel_CmdPk(nullptr, 0); }, empty_frame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sends one frame per case on the same open port.
    ASSERT_EQ(c.send(), 1);
    // Exactly the frame: the zero byte written after the check is not sent.
    EXPECT_EQ(module.Receive(c.frame.size() + 1, 300), c.frame);
  }
}

// A reply completes on a leading 0x15, or once a frame with length L has L+5 bytes (length 1: six
// bytes). An 0x06 alone or a cut frame waits out the 1 s time-out.
TEST_F(FramedTest, RepliesCompleteByLengthOrNak) {
  struct Case {
    const char* name;
    std::string reply;
    int result;
    int32_t length;
  } cases[] = {
      {"NAK alone", Bytes({0x15}), 1, 1},
      {"NAK first, more behind", Bytes({0x15, 0x02, 0x00}), 1, 1},
      {"length 1 complete at six bytes", Bytes({0x02, 0x00, 0x01, 0x55, 0x03, 0x77}), 1, 6},
      {"trailing byte left behind", Bytes({0x02, 0x00, 0x01, 0x55, 0x03, 0x77, 0x99}), 1, 6},
      {"ACK alone never completes", Bytes({0x06}), 0, 1},
      {"frame cut short", Bytes({0x02, 0x00, 0x09, 0x41}), 0, 4},
  };
  const uint8_t body[] = {0x10};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent_at = gComTick();
    ASSERT_EQ(Rendox_CmdPk(body, 1), 1);  // also drops what the last case left
    // The module waits for the six-byte frame that a one-byte body makes.
    Answer(6, {{0, c.reply}});
    Reply r = RunWait(Rendox_WaitResponse, 1);
    Join();
    EXPECT_EQ(r.result, c.result);
    ASSERT_EQ(r.length, c.length);
    EXPECT_EQ(r.text(), c.reply.substr(0, c.length));
    // A timed-out case must have run past the one second counted from sent_at.
    if (c.result == 0) {
      EXPECT_GT(r.ended - sent_at, 1000u);
    }
  }
}

TEST_F(FramedTest, CancelAndRefusals) {
  const uint8_t body[2068] = {};
  ASSERT_EQ(Rendox_CmdPk(body, 1), 1);
  VatroBT_CmdCancel();  // the shared cancel
  Reply r = RunWait(Gantel_WaitResponse, 0);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.length, 0);
  EXPECT_EQ(Rendox_PollResponse(), 1);

  const uint16_t command = 0x4241;
  EXPECT_EQ(Rendox_CmdPk(body, 2068), 0);   // 2073 bytes: more than one write
  // Two command bytes plus 2066 data bytes is the same 2073-byte frame, so it is refused too.
  EXPECT_EQ(Rendox_Cmd(&command, body, 2066), 0);
  EXPECT_EQ(Rendox_Cmd(nullptr, body, 1), 0);
  // With the port closed, both variants refuse every command.
  gComClose();
  EXPECT_EQ(Gantel_CmdPk(body, 1), 0);
  EXPECT_EQ(Gantel_Cmd(&command, body, 1), 0);
}

}  // namespace
