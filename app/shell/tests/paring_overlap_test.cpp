// The Device Pairing page in the main window while the user goes on clicking
// and typing: clicks on a group's PORT OPEN during its read, a group closed
// beside a ready one, and the other group's boxes edited during an open.
// After each, the groups' faces, ready flags, the module that holds the
// library port and the Paring button agree.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <string>
#include <vector>

#include "bitmap_button.h"
#include "window_fixture.h"

namespace {

using pagetest::DefaultLineModule;
using pagetest::kComNames;

constexpr int kMaster = 0;  // module index, and PairSide
constexpr int kSlave = 1;
const char* const kSide[2] = {"master", "slave"};

vmod::Settings ModuleWithRole(char role) {
  vmod::Settings s = DefaultLineModule();
  s.ATR = role;
  return s;
}

class ParingOverlapTest : public windowtest::WindowTest {
 protected:
  // Both modules in their group's role, the pairing page shown with both
  // COM lists chosen.
  void ShowBoth() {
    ASSERT_TRUE(StartModuleAt(kMaster, ModuleWithRole('0')));
    ASSERT_TRUE(StartModuleAt(kSlave, ModuleWithRole('1')));
    ShowWindow(1);
    Choose(*Paring(), res::IDC_COM_LIST, kComNames[kMaster]);
    Choose(*Paring(), res::IDC_SLAVE_COM_LIST, kComNames[kSlave]);
  }
  void EndCase() {
    if (probe_.joinable()) probe_.join();
    for (int i : {kMaster, kSlave}) Module(i).SetCommandHook(nullptr);
    WatchOwnSession();
    window_.reset();
    gComClose();
    Module(kMaster).Stop();
    Module(kSlave).Stop();
    boxes_.Clear();
  }
  static int PortOpenId(int side) { return side == kMaster ? res::IDC_PORT_OPEN : res::IDC_SLAVE_PORT_OPEN; }
  static int AddressId(int side) { return side == kMaster ? res::IDC_MASTER_ADDRESS : res::IDC_SLAVE_ADDRESS; }
  static int NameId(int side) { return side == kMaster ? res::IDC_MASTER_NAME : res::IDC_SLAVE_NAME; }
  void ClickPortOpen(int side) { Click(Paring(), PortOpenId(side)); }

  // The library port holds module `side`'s device.
  bool Holds(int side) const {
    return gComStatus() != 0 && std::string(session_->LastOpen.openedPort) == kComNames[side];
  }
  uint32_t Ready(int side) const { return side == kMaster ? Paring()->MasterReady : Paring()->SlaveReady; }
  uint32_t OpenFlag(int side) const { return side == kMaster ? session_->PortOpenFlag : session_->SecondPortOpenFlag; }

  // One group as the page draws and records it: "closed" or "ready" when
  // face, controls and flags agree, else what they say.
  std::string Group(int side) const {
    const PortGroupIds& ids = side == kMaster ? kPortGroupIds : CDeviceParingDlg::kSlaveGroupIds;
    const int face = Paring()->ItemAs<dlg::BitmapButton>(ids.portOpen)->Face();
    const bool ports = Paring()->Item(ids.com)->isEnabled();
    const bool boxes = Paring()->Item(AddressId(side))->isEnabled();
    if (face == res::IDB_PORT_OPEN && ports && !boxes && Ready(side) == 0 && OpenFlag(side) == 0) {
      return "closed";
    }
    if (face == res::IDB_PORT_OPEN_DARK && !ports && boxes && Ready(side) == 1 && OpenFlag(side) == 1) {
      return "ready";
    }
    return "face " + std::to_string(face) + " ports " + std::to_string(ports) + " boxes " + std::to_string(boxes) +
           " ready " + std::to_string(Ready(side)) + " flag " + std::to_string(OpenFlag(side));
  }
  // The Paring button: usable exactly when both groups are ready.
  std::string ParingButton() const {
    const auto* button = Paring()->ItemAs<dlg::BitmapButton>(res::IDC_PARING);
    if (button->Face() == res::IDB_PARING && button->isEnabled()) return "usable";
    if (button->Face() == res::IDB_PARING_GREY && !button->isEnabled()) return "unusable";
    return "face " + std::to_string(button->Face()) + " enabled " + std::to_string(button->isEnabled());
  }
  void ExpectAgreement(int side, bool ready, bool other_ready) {
    EXPECT_EQ(Group(side), ready ? "ready" : "closed");
    EXPECT_EQ(Group(1 - side), other_ready ? "ready" : "closed");
    if (!ready) {
      EXPECT_FALSE(Holds(side)) << "a closed group keeps its module's device";
    }
    EXPECT_EQ(ParingButton(), ready && other_ready ? "usable" : "unusable");
  }
};

// Clicks on a group's own PORT OPEN while its read runs: the first closes
// the group, the ones after it do nothing until the open has unwound. Then
// one click opens the group as usual.
TEST_F(ParingOverlapTest, ClicksDuringAGroupsReadLeaveItClosed) {
  struct Case {
    int side;
    bool other_ready;
    int clicks;
  } cases[] = {
      {kMaster, false, 1}, {kMaster, false, 2}, {kMaster, false, 3}, {kSlave, false, 2},
      {kMaster, true, 1},  {kMaster, true, 2},  {kSlave, true, 1},   {kSlave, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kSide[c.side]) + (c.other_ready ? " beside a ready group, " : ", ") +
                 std::to_string(c.clicks) + " click(s) during the read");
    ShowBoth();
    if (c.other_ready) ClickPortOpen(1 - c.side);
    ASSERT_EQ(Boxes(), "");
    AtCommand(c.side, "ATB?", [&] {
      for (int i = 0; i < c.clicks; ++i) ClickPortOpen(c.side);
    });
    ClickPortOpen(c.side);
    ExpectAgreement(c.side, false, c.other_ready);

    boxes_.Clear();
    ClickPortOpen(c.side);
    EXPECT_EQ(Boxes(), "");
    ExpectAgreement(c.side, true, c.other_ready);
    EXPECT_TRUE(Holds(c.side));
    EndCase();
  }
}

// Closing a group releases its module's device when the library port holds
// it; the other group stays ready either way, and pairing after reopening
// works.
TEST_F(ParingOverlapTest, ClosingAGroupReleasesItsDeviceAndKeepsTheOtherReady) {
  struct Case {
    int first, second, closed;
  } cases[] = {
      {kMaster, kSlave, kSlave},
      {kSlave, kMaster, kMaster},
      {kSlave, kMaster, kSlave},
      {kMaster, kSlave, kMaster},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kSide[c.first]) + " then " + kSide[c.second] + " opened, " + kSide[c.closed] +
                 " closed");
    ShowBoth();
    ClickPortOpen(c.first);
    ClickPortOpen(c.second);
    ASSERT_TRUE(Holds(c.second));
    ClickPortOpen(c.closed);
    ExpectAgreement(c.closed, false, true);
    // The port that held the other module's device stays as it was.
    EXPECT_EQ(Holds(c.second), c.closed != c.second);

    ClickPortOpen(c.closed);
    ExpectAgreement(c.closed, true, true);
    Click(Paring(), res::IDC_PARING);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{"Paring Success"});
    EndCase();
  }
}

// While one group opens, the user edits the other (ready) group's boxes: the
// open, whether it succeeds or fails, leaves them as typed.
TEST_F(ParingOverlapTest, AnOpenLeavesTheOtherGroupsBoxesAlone) {
  struct Case {
    int side;
    bool fails;
  } cases[] = {{kSlave, false}, {kMaster, false}, {kSlave, true}, {kMaster, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kSide[c.side]) + (c.fails ? " open fails" : " open succeeds"));
    ShowBoth();
    const int other = 1 - c.side;
    ClickPortOpen(other);
    ASSERT_EQ(Group(other), "ready");
    if (c.fails) Module(c.side).ScriptFault("ATB?", {vmod::FaultKind::kError});
    AtCommand(c.side, "ATB?", [&] {
      Type(*Paring(), AddressId(other), "AABBCCDDEEFF");
      Type(*Paring(), NameId(other), "Typed");
    });
    ClickPortOpen(c.side);

    EXPECT_EQ(Group(c.side), c.fails ? "closed" : "ready");
    EXPECT_EQ(Text(*Paring(), AddressId(other)), "AABBCCDDEEFF");
    EXPECT_EQ(Text(*Paring(), NameId(other)), "Typed");
    if (!c.fails) {
      EXPECT_EQ(Text(*Paring(), AddressId(c.side)), QString(pagetest::kAddresses[c.side]).remove('-'));
    }
    EndCase();
  }
}

}  // namespace
