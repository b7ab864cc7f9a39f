// The one rule for what goes out in a command: the values each setting takes,
// and the sequences that refuse a control character before their first
// command (against a virtual module on a real pseudo-terminal).
#include <cstring>
#include <string>
#include <vector>

#include "host_ui.h"
#include "paring_steps.h"
#include "setting_values.h"
#include "settings_steps.h"
#include "wire_fixture.h"

namespace {

TEST(SettingValuesTest, EachKeyTakesWhatTheModuleAccepts) {
  struct Case {
    const char* key;
    std::string value;
    const char* complaint;  // "" when the value may be sent
  } cases[] = {
      {"ATC", "1", ""},
      {"ATC", "x", "ATC takes 0 (flow control off) or 1 (on), not \"x\""},
      {"ATC", "", "ATC takes 0"},
      {"ATR", "01", "ATR takes 0 (master) or 1 (slave), not \"01\""},
      {"ATL", "5", ""},
      {"ATL", "6", "ATL takes * 1200, # 2400"},
      {"ATM", "2", ""},
      {"ATS", "7", ""},
      {"ATD", "00-1a-7D-DA-72-01", ""},
      {"ATD", "001A7DDA720", "ATD takes 12 hexadecimal digits"},
      {"ATD", "001A7DDA72G1", "ATD takes 12 hexadecimal digits"},
      {"ATG", "60", ""},
      {"ATG", "000600", "ATG takes 1 to 5 digits"},
      {"ATN", "Desk Link", ""},
      {"ATN", "Desk, Link", "ATN takes 1 to 31 printable characters without a comma"},
      {"ATN", std::string(32, 'n'), "ATN takes 1 to 31"},
      {"ATN", "1234\rATR1", "not \"1234\\rATR1\" (control characters end a command line)"},
      {"ATP", "12345678", ""},
      {"ATP", "12a4", "ATP takes 1 to 8 digits"},
      {"ATP", "", "ATP takes 1 to 8 digits, not \"\""},
      {"ATB", "001A7DDA7113", "ATB takes nothing: it is the module's own address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    const std::string complaint = CheckSettingValue(*FindSettingsField(c.key), c.value);
    if (c.complaint[0] == '\0') {
      EXPECT_EQ(complaint, "");
    } else {
      EXPECT_NE(complaint.find(c.complaint), std::string::npos) << complaint;
    }
  }
  EXPECT_TRUE(HasControlCharacter(std::string("a\x7F", 2)));
  EXPECT_FALSE(HasControlCharacter("Caf\xC3\xA9"));
}

class Recorder : public HostUi {
 public:
  void ShowMessage(const char* text, MessageIcon, const char*) override { texts.emplace_back(text); }
  std::vector<std::string> texts;
};

class RefuseTest : public wiretest::WireFixture {
 protected:
  void SetUp() override {
    WireFixture::SetUp();
    SetHostUi(&ui_);
  }
  void TearDown() override {
    SetHostUi(nullptr);
    WireFixture::TearDown();
  }
  Recorder ui_;
};

// A value with a control character stops the sequence before its first
// command: nothing reaches the module, the box names the setting.
TEST_F(RefuseTest, SequencesSendNothingOfAValueWithAControlCharacter) {
  vmod::Settings s = wiretest::DefaultLineModule();
  s.ATQ = '1';  // a silent module would be sent "ATQ0" first
  ASSERT_TRUE(StartModuleAt(0, s));
  ASSERT_TRUE(StartModuleAt(1));
  PortLineSettings line = session_->PortSelection;
  line.baudRate = 115200;
  session_->PortSelection = line;
  std::snprintf(line.portName, sizeof line.portName, "%s", wiretest::kComNames[0]);
  ASSERT_EQ(OpenLine(session_->LastOpen, line), 1);
  session_->PortOpenFlag = 1;
  session_->OpenedPortSettings = {line, 1};
  ASSERT_EQ(ReadModuleSettings(session_->Buffers, session_->CurrentSettings), 1);
  session_->ConfirmedSettings = session_->CurrentSettings;
  Module(0).ClearTranscript();

  struct Case {
    const char* key;
    std::string value;
  } cases[] = {
      {"ATN", "1234\rATR1"}, {"ATP", "12\n34"}, {"ATD", "001A7D\x1B"}, {"ATG", "0\t"}, {"ATS", "\r"},
  };
  const CancelScope scope(*session_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ui_.texts.clear();
    ModuleSettings working = session_->ConfirmedSettings;
    const SettingsField& field = *FindSettingsField(c.key);
    if (field.is_text) {
      StoreTextField(working, field, c.value.data(), c.value.size(), false);
    } else {
      *FieldIn(working, field) = c.value[0];
    }
    EXPECT_EQ(RunSaveSettingSteps(*session_, working, SaveSettingLine{115200, 0}, scope), 0);
    EXPECT_EQ(ui_.texts, std::vector<std::string>{" " + std::string(c.key) + " : Control Character in the Value !! "});
    EXPECT_EQ(Lines(0), std::vector<std::string>{});
  }

  // Pairing: an address that would end the other module's "ATD=" line.
  ui_.texts.clear();
  ModuleSettings master = session_->ConfirmedSettings;
  ModuleSettings slave = session_->ConfirmedSettings;
  std::strcpy(master.ATB, "1234\rATR1");
  PortLineSettings second = line;
  std::snprintf(second.portName, sizeof second.portName, "%s", wiretest::kComNames[1]);
  EXPECT_EQ(RunPairingSteps(*session_, PairLines{line, second}, master, slave, scope), 0);
  EXPECT_EQ(ui_.texts, std::vector<std::string>{" ATD : Control Character in the Value !! "});
  EXPECT_EQ(Lines(0), std::vector<std::string>{});
  EXPECT_EQ(Lines(1), std::vector<std::string>{});
  EXPECT_EQ(gComStatus(), 1);  // the port stays as it was
}

}  // namespace
