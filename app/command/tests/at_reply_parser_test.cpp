#include "at_reply_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "at_exchange.h"
#include "command_test_support.h"
#include "module_settings.h"

namespace {

// Puts a command line and its reply into `at` as an exchange would have left
// them.
void Stage(AtBuffers& at, const char* command, const char* argument, const std::string& reply) {
  BuildAtCommandLine(at, command, argument, true);
  std::memcpy(at.AtResponseBuffer, reply.data(), std::min(reply.size(), kAtBufferSize - 1));
}

struct ReplyCase {
  const char* command;
  const char* argument;
  std::string reply;
  int result;
  std::string value;    // on success
  std::string message;  // on failure
};

class ParseAtResponseTest : public ::testing::Test {
 protected:
  void Stage(const char* command, const char* argument, const std::string& reply) {
    ::Stage(at, command, argument, reply);
  }
  int Parse(char* destination, int32_t* length) { return ParseAtResponse(at, &dump, destination, length); }

  RecordingHostUi ui;
  AtBuffers at{};
  ModuleSettings dump{};  // where the settings dump goes
};

TEST_F(ParseAtResponseTest, ClassifiesRepliesInRuleOrder) {
  const std::vector<ReplyCase> cases = {
      // Queries: the first line is the value; no "OK" test.
      {"ATB", "?", "00-1A-7D-DA-71-13\r\nOK\r\n", 1, "00-1A-7D-DA-71-13", ""},
      {"ATB", "?", "\r\nOK\r\n", 1, "", ""},
      {"ATB", "?", "001A7D", 0, "", " ATB?\r Response  Error !! "},
      // A leading ERROR wins over every other rule.
      {"ATB", "?", "ERROR\r\n", 0, "", " ATB?\r Command : ERROR received "},
      {"ATR", "0", "ERROR", 0, "", " ATR0\r Command : ERROR received "},
      // Plain commands want "OK" on the first line.
      {"ATR", "0", "OK\r\n", 1, "OK", ""},
      {"ATR", "0", "OKAY\r\n", 1, "OKAY", ""},
      {"ATR", "0", "\r\nOK\r\n", 0, "", " ATR0\r Response  Error !! "},
      {"ATN", "=VATROHOST2", "NO\r\n", 0, "", " ATN=VATROHOST2\r Response  Error !! "},
      {"ATZ", "0", "OK", 0, "", " ATZ0\r Response  Error !! "},
      // Other ATI commands: the first line, no "OK" test; a query still wins.
      {"ATI", "", "Firmware 2.1\r\nOK\r\n", 1, "Firmware 2.1", ""},
      {"ATI", "?", "abc\r\nOK\r\n", 1, "abc", ""},
      // The dump's first line must be complete and be OK or ERROR.
      {"ATI", "1", "\r\nERROR\r\n", 0, "", " ATI1\r Command : ERROR received "},
      {"ATI", "1", "\r\nBUSY\r\n", 0, "", " ATI1\r Response  Error !! "},
      {"ATI", "1", "\r\nOK", 0, "", " ATI1\r Response  Error !! "},
      {"ATI", "1", "OK", 0, "", " ATI1\r Response  Error !! "},
      {"ATI", "1", "OK\r\n", 1, "", ""},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(std::string(c.command) + c.argument + " <- " + c.reply);
    ui.boxes.clear();
    Stage(c.command, c.argument, c.reply);
    char destination[kAtReplyCapacity];
    std::memset(destination, 0, sizeof destination);
    std::strcpy(destination, "old");
    int32_t length = 77;

    EXPECT_EQ(Parse(destination, &length), c.result);
    if (c.result == 1) {
      EXPECT_EQ(std::string(destination), c.value);
      EXPECT_EQ(length, static_cast<int32_t>(c.value.size()));
      EXPECT_TRUE(ui.boxes.empty());
    } else {
      EXPECT_EQ(std::string(destination), "old");
      EXPECT_EQ(length, 77);
      ASSERT_EQ(ui.boxes.size(), 1u);
      EXPECT_EQ(ui.boxes[0].text, c.message);
      EXPECT_EQ(ui.boxes[0].icon, MessageIcon::None);
    }
  }
}

TEST_F(ParseAtResponseTest, DumpLinesReachTheGivenRecordInOrder) {
  std::strcpy(dump.ATN, "Keep");
  Stage("ATI", "1", "\r\nOK\r\nATC=1,x\r\nATH=0,y\r\nATN=First,n\r\nATN=Second,n\r\ntail");
  char destination[kAtReplyCapacity] = {};
  int32_t length = 0;

  ASSERT_EQ(Parse(destination, &length), 1);
  const std::string rest = "ATC=1,x\r\nATH=0,y\r\nATN=First,n\r\nATN=Second,n\r\ntail";
  EXPECT_EQ(std::string(destination), rest);
  EXPECT_EQ(length, static_cast<int32_t>(rest.size()));
  EXPECT_EQ(dump.ATC, '1');
  EXPECT_EQ(dump.ATH, '0');
  EXPECT_STREQ(dump.ATN, "Second");  // later lines win
  EXPECT_TRUE(ui.boxes.empty());

  // A fragment without its line end is not a dump line.
  Stage("ATI", "1", "OK\r\nATE=1,e\r\nATX=1,x");
  ASSERT_EQ(Parse(destination, &length), 1);
  EXPECT_EQ(length, 16);
  EXPECT_EQ(dump.ATE, '1');
  EXPECT_EQ(dump.ATX, '\0');

  // Without a record the dump is judged and handed back alone.
  const ModuleSettings before = dump;
  Stage("ATI", "1", "OK\r\nATE=0,e\r\n");
  ASSERT_EQ(ParseAtResponse(at, nullptr, destination, &length), 1);
  EXPECT_STREQ(destination, "ATE=0,e\r\n");
  EXPECT_EQ(std::memcmp(&dump, &before, sizeof dump), 0);
}

TEST_F(ParseAtResponseTest, LongRepliesAndLinesAreCutToFit) {
  // The caller's buffer sits between guard bytes that must survive.
  constexpr unsigned char kGuard = 0xA5;
  std::vector<unsigned char> area(kAtReplyCapacity + 64, kGuard);
  char* destination = reinterpret_cast<char*>(area.data() + 32);
  int32_t length = 0;

  Stage("ATB", "?", std::string(3000, '7') + "\r\nOK\r\n");
  ASSERT_EQ(Parse(destination, &length), 1);
  EXPECT_EQ(length, static_cast<int32_t>(kAtReplyCapacity - 1));
  EXPECT_EQ(destination[kAtReplyCapacity - 1], '\0');
  EXPECT_EQ(std::strlen(destination), kAtReplyCapacity - 1);

  // A dump remainder over 2048 bytes; one dump line over the line buffer.
  std::string reply = "OK\r\nATC=1," + std::string(1500, 'c') + "\r\n";
  reply += "ATN=" + std::string(1500, 'n') + ",name\r\n";  // comma cut off: ignored
  reply += "ATP=" + std::string(40, '9') + ",pin\r\nATE=1,e\r\n";
  Stage("ATI", "1", reply);
  ASSERT_EQ(Parse(destination, &length), 1);
  EXPECT_EQ(length, static_cast<int32_t>(kAtReplyCapacity - 1));
  EXPECT_EQ(dump.ATC, '1');
  EXPECT_STREQ(dump.ATN, "");
  EXPECT_EQ(std::string(dump.ATP), std::string(8, '9'));
  EXPECT_EQ(dump.ATQ, '\0');  // the field behind ATP
  EXPECT_EQ(dump.ATE, '1');

  for (std::size_t i = 0; i < 32; ++i) {
    EXPECT_EQ(area[i], kGuard);
    EXPECT_EQ(area[32 + kAtReplyCapacity + i], kGuard);
  }
}

TEST(AtCommandLineTest, BuildsTheLineAsSent) {
  struct LineCase {
    const char* command;
    const char* argument;
    bool carriage_return;
    std::string bytes;
  };
  const LineCase cases[] = {
      {"ATB", "?", true, "ATB?\r"},
      {"ATN", "", true, "ATN\r"},
      {"ATQ", "0\r", false, "ATQ0\r"},
      {"+++", "", false, "+++"},
      {nullptr, nullptr, true, "\r"},
  };
  AtBuffers at{};
  for (const LineCase& c : cases) {
    std::memset(at.AtResponseBuffer, 'x', kAtBufferSize);
    at.AtResponseLength = 9;
    BuildAtCommandLine(at, c.command, c.argument, c.carriage_return);
    EXPECT_EQ(at.AtCommandLength, static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(std::string(at.CommandText()), c.bytes);
    EXPECT_EQ(at.AtResponseLength, 0);
    EXPECT_EQ(at.AtResponseBuffer[0], 0);
    EXPECT_EQ(at.AtResponseBuffer[kAtBufferSize - 1], 0);
  }

  // A line too long for the buffer is cut, keeping the carriage return and
  // the terminator.
  const std::string huge(5000, 'A');
  BuildAtCommandLine(at, "ATN", huge.c_str(), true);
  EXPECT_EQ(at.AtCommandLength, static_cast<int32_t>(kAtBufferSize - 1));
  EXPECT_EQ(at.AtCommandBuffer[kAtBufferSize - 2], '\r');
  EXPECT_EQ(at.AtCommandBuffer[kAtBufferSize - 1], 0);
}

}  // namespace
