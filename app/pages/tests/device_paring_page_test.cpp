// The Device Pairing page against two virtual modules: what each module
// receives when its group opens and when the two are paired, the library
// port switching between them, the recorded messages, and the page's looks
// after every step.
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <thread>

#include "busy_cursor.h"
#include "paring_page_fixture.h"
#include "paring_wire_cases.h"

namespace paring_test {
namespace {

using namespace std::chrono_literals;
using Wire = std::vector<std::string>;

constexpr Look kBothClosed = {GroupState::kClosed, GroupState::kClosed, ParingState::kUnusable};
constexpr Look kBothReady = {GroupState::kReady, GroupState::kReady, ParingState::kUsable};

// An address box into the 15-byte ATB field: hyphens dropped, at most 14
// characters, the neighbouring field never touched.
TEST(StoreBoxAddress, FillsTheFieldOrRefuses) {
  struct Case {
    std::string_view text;
    int result;
    const char* field;
  } cases[] = {
      {"00-1A-7D-DA-71-13", 1, "001A7DDA7113"},
      {"001A7DDA7113AB", 1, "001A7DDA7113AB"},
      {"--001A7DDA7113AB--", 1, "001A7DDA7113AB"},
      {"", 1, ""},
      {"001A7DDA7113ABC", 0, "OLD"},
      {"00-1A-7D-DA-71-13-45-67", 0, "OLD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    ModuleSettings record{};
    std::memcpy(record.ATB, "OLD", 3);
    record.ATC = 'C';
    EXPECT_EQ(StoreBoxAddress(record, c.text), c.result);
    EXPECT_STREQ(record.ATB, c.field);
    EXPECT_EQ(record.ATC, 'C');
  }
}

// Opens, then pairs twice: each module gets the other's address inside its
// quiet-mode bracket, also when the two use different flow control.
TEST_F(ParingPageTest, OpenBothAndPairTwice) {
  for (const paringwire::PairWireCase& c : paringwire::PairWireCases()) {
    SCOPED_TRACE(c.name);
    vmod::Settings master = MasterModule();
    master.ATQ = c.master_atq;
    master.ATC = c.master_atc;
    vmod::Settings slave = SlaveModule();
    slave.ATQ = c.slave_atq;
    slave.ATC = c.slave_atc;
    StartBoth(master, slave);
    EXPECT_EQ(PageLook(), kBothClosed);
    // The user sets each group's flow control to its module's.
    Click(c.master_atc == '1' ? res::IDC_FLOW_ENABLED : res::IDC_FLOW_DISABLED);
    Click(c.slave_atc == '1' ? res::IDC_SLAVE_FLOW_ENABLED : res::IDC_SLAVE_FLOW_DISABLED);

    ClickPortOpen(kMaster);
    EXPECT_EQ(Lines(kMaster), c.master_open);
    EXPECT_EQ(PageLook(), (Look{GroupState::kReady, GroupState::kClosed, ParingState::kUnusable}));
    ClickPortOpen(kSlave);
    EXPECT_EQ(Lines(kSlave), c.slave_open);
    EXPECT_EQ(Lines(kMaster), c.master_open);
    EXPECT_EQ(PageLook(), kBothReady);
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Text(res::IDC_MASTER_ADDRESS), kPlainAddresses[kMaster]);
    EXPECT_EQ(Text(res::IDC_SLAVE_ADDRESS), kPlainAddresses[kSlave]);
    EXPECT_EQ(Text(res::IDC_MASTER_NAME), "Serial Adaptor");
    EXPECT_EQ(session_->PortSelection.flowFlags, c.master_atc == '0' ? kFlowNone : kFlowHandshake);
    EXPECT_EQ(page_->SlaveLine().flowFlags, c.slave_atc == '0' ? kFlowNone : kFlowHandshake);

    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      Module(kMaster).ClearTranscript();
      Module(kSlave).ClearTranscript();
      boxes_.Clear();
      Look running{};
      QTimer::singleShot(0, page_.get(), [&] { running = PageLook(); });
      Click(res::IDC_PARING);
      EXPECT_EQ(running, (Look{GroupState::kReady, GroupState::kReady, ParingState::kRunning}));
      EXPECT_EQ(Boxes(), "[Paring Success]");
      EXPECT_EQ(Lines(kMaster), c.master_pair);
      EXPECT_EQ(Lines(kSlave), c.slave_pair);
      // Each module was heard at its own line: nothing garbled.
      EXPECT_EQ(Module(kMaster).GetTranscript().garbled, 0u);
      EXPECT_EQ(Module(kSlave).GetTranscript().garbled, 0u);
      EXPECT_EQ(PageLook(), kBothReady);
      EXPECT_EQ(session_->BusyFlag, 0);
      EXPECT_EQ(session_->PortOpenFlag, 1u);
      EXPECT_EQ(session_->SecondPortOpenFlag, 1u);
      EXPECT_EQ(page_->MasterReady, 1u);
      EXPECT_EQ(page_->SlaveReady, 1u);
    }
    EXPECT_EQ(Module(kMaster).CurrentSettings().ATD, pagetest::kAddresses[kSlave]);
    EXPECT_EQ(Module(kSlave).CurrentSettings().ATD, pagetest::kAddresses[kMaster]);
    EXPECT_EQ(Module(kMaster).CurrentSettings().ATQ, c.master_atq);
    EXPECT_EQ(Module(kSlave).CurrentSettings().ATQ, c.slave_atq);
    EXPECT_TRUE(Module(kSlave).LineMatches());
    ExpectPortOn(kSlave);

    // Closing the master leaves the slave's port open; closing the slave then closes it.
    ClickPortOpen(kMaster);
    EXPECT_EQ(gComStatus(), 1);
    EXPECT_EQ(PageLook(), (Look{GroupState::kClosed, GroupState::kReady, ParingState::kUnusable}));
    ClickPortOpen(kSlave);
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(PageLook(), kBothClosed);
    // The boxes keep their texts, disabled.
    EXPECT_EQ(Text(res::IDC_SLAVE_ADDRESS), kPlainAddresses[kSlave]);
    EndCase();
  }
}

TEST_F(ParingPageTest, MasterOpensWhileTheSlaveHoldsThePort) {
  StartBoth();
  ClickPortOpen(kSlave);
  ASSERT_EQ(session_->SecondPortOpenFlag, 1u) << Boxes();
  const uint32_t slave_last = Module(kSlave).GetTranscript().commands.back().tick;

  ClickPortOpen(kMaster);
  EXPECT_EQ(Boxes(), "");
  EXPECT_EQ(Lines(kMaster), (Wire{"ATI1", "ATB?"}));
  EXPECT_EQ(Lines(kSlave), (Wire{"ATI1", "ATB?"}));
  // The slave's port closed and 200 ms passed before the master's opened.
  EXPECT_GE(Module(kMaster).GetTranscript().commands.front().tick - slave_last, 200u);
  EXPECT_EQ(session_->PortOpenFlag, 1u);
  EXPECT_EQ(session_->SecondPortOpenFlag, 1u);
  EXPECT_EQ(PageLook(), kBothReady);
  ExpectPortOn(kMaster);

  // Closing the master releases its device, which the library port holds;
  // the slave's group stays ready (the pairing reopens its module).
  ClickPortOpen(kMaster);
  EXPECT_EQ(session_->PortOpenFlag, 0u);
  EXPECT_EQ(session_->SecondPortOpenFlag, 1u);
  EXPECT_EQ(gComStatus(), 0);
  EXPECT_EQ(PageLook(), (Look{GroupState::kClosed, GroupState::kReady, ParingState::kUnusable}));
}

TEST_F(ParingPageTest, BothGroupsOnOnePortAreRefused) {
  for (int first : {kMaster, kSlave}) {
    SCOPED_TRACE(first);
    StartBoth();
    Choose(*page_, first == kMaster ? res::IDC_SLAVE_COM_LIST : res::IDC_COM_LIST, pagetest::kComNames[first]);
    ClickPortOpen(first);
    Module(first).ClearTranscript();
    const Look open = PageLook();

    ClickPortOpen(1 - first);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{"Please choose a different Port !!"});
    EXPECT_EQ(Lines(kMaster), Wire{});
    EXPECT_EQ(Lines(kSlave), Wire{});
    EXPECT_EQ(PageLook(), open);
    EXPECT_EQ(session_->PortOpenFlag, first == kMaster ? 1u : 0u);
    EXPECT_EQ(session_->SecondPortOpenFlag, first == kSlave ? 1u : 0u);
    ExpectPortOn(first);
    EndCase();
  }
}

// A module holding the other role gets its group's role without a question,
// then the page waits 3000 ms for its restart.
TEST_F(ParingPageTest, OpeningGivesTheModuleItsGroupsRole) {
  struct Case {
    int side;
    char role_before;
    Wire lines;
    std::string role_line;
    char role_after;
  } cases[] = {
      {kMaster, '1', {"ATI1", "ATB?", "ATR0"}, "ATR0", '0'},
      {kSlave, '0', {"ATI1", "ATB?", "ATR1"}, "ATR1", '1'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    StartBoth(ModuleWithRole(c.role_before), ModuleWithRole(c.role_before));
    ClickPortOpen(c.side);
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Lines(c.side), c.lines);
    EXPECT_EQ(Module(c.side).CurrentSettings().ATR, c.role_after);
    // The pause ends before the next command: a query sent right after the sequence.
    const uint32_t role_tick = Module(c.side).GetTranscript().commands.back().tick;
    ExpectPortOn(c.side);
    EXPECT_GE(Module(c.side).GetTranscript().commands.back().tick - role_tick, 3000u);
    EXPECT_EQ(PageLook().paring, ParingState::kUnusable);
    EndCase();
  }
}

// The addresses sent are what the boxes show, without '-'; a box too long for
// the ATB field is refused before anything is sent.
TEST_F(ParingPageTest, PairingSendsTheAddressBoxes) {
  struct Case {
    const char* name;
    int box;
    const char* typed;
    std::string boxes;
    Wire master_pair, slave_pair;
    const char* shown;
  } cases[] = {
      {"edited master", res::IDC_MASTER_ADDRESS, "00-1A-7D-DA-99-99", "[Paring Success]",
       {"ATD=001A7DDA7124"}, {"ATD=001A7DDA9999"}, "001A7DDA9999"},
      {"edited slave", res::IDC_SLAVE_ADDRESS, "001A7D-DA9998", "[Paring Success]",
       {"ATD=001A7DDA9998"}, {"ATD=001A7DDA7113"}, "001A7DDA9998"},
      {"over-long slave", res::IDC_SLAVE_ADDRESS, "001A7DDA7124ABC",
       "[Slave Role Device1 Address is too long: at most 14 characters without '-']", {}, {},
       "001A7DDA7124ABC"},
      {"over-long master with hyphens", res::IDC_MASTER_ADDRESS, "00-1A-7D-DA-71-13-45-6",
       "[Master Role Device1 Address is too long: at most 14 characters without '-']", {}, {},
       "00-1A-7D-DA-71-13-45-6"},
  };
  StartBoth();
  OpenBoth();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type(c.box, QString::fromLatin1(c.typed));
    Click(res::IDC_PARING);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(Lines(kMaster), c.master_pair);
    EXPECT_EQ(Lines(kSlave), c.slave_pair);
    EXPECT_EQ(Text(c.box), c.shown);
    EXPECT_EQ(PageLook(), kBothReady);
    EXPECT_EQ(session_->BusyFlag, 0);
    Type(c.box, QString::fromLatin1(kPlainAddresses[c.box == res::IDC_MASTER_ADDRESS ? kMaster : kSlave]));
    Module(kMaster).ClearTranscript();
    Module(kSlave).ClearTranscript();
    boxes_.Clear();
  }
}

// A failed read closes its group again and leaves the other as it was; the
// next open of the group works.
TEST_F(ParingPageTest, AFailedReadClosesOnlyItsGroup) {
  struct Case {
    const char* name;
    int side;
    const char* command;
    vmod::FaultKind kind;
    std::vector<QString> boxes;
  } cases[] = {
      {"silent master dump", kMaster, "ATI1", vmod::FaultKind::kNoAnswer,
       {" ATI : Don't Response !! ", " Please. Retry Port Open "}},
      {"slave address ERROR", kSlave, "ATB?", vmod::FaultKind::kError,
       {" ATB?\r Command : ERROR received ", " Please. Retry Port Open "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartBoth();
    const int other = 1 - c.side;
    ClickPortOpen(other);
    ASSERT_EQ(Boxes(), "");
    Module(c.side).ScriptFault(c.command, {.kind = c.kind});

    ClickPortOpen(c.side);
    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(c.side == kMaster ? session_->PortOpenFlag : session_->SecondPortOpenFlag, 0u);
    EXPECT_EQ(c.side == kMaster ? session_->SecondPortOpenFlag : session_->PortOpenFlag, 1u);
    const Look after = c.side == kMaster
                           ? Look{GroupState::kClosed, GroupState::kReady, ParingState::kUnusable}
                           : Look{GroupState::kReady, GroupState::kClosed, ParingState::kUnusable};
    EXPECT_EQ(PageLook(), after);

    boxes_.Clear();
    ClickPortOpen(c.side);
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(PageLook(), kBothReady);
    EndCase();
  }
}

TEST_F(ParingPageTest, AFailingMasterBondIsNotFollowedBySlave) {
  vmod::Settings master = MasterModule();
  master.ATQ = '1';
  StartBoth(master);
  OpenBoth();
  Module(kMaster).ScriptFault("ATD", {.kind = vmod::FaultKind::kError});

  Click(res::IDC_PARING);
  ASSERT_FALSE(BoxTexts().empty());
  EXPECT_EQ(BoxTexts().back(), "Paring Fail");
  EXPECT_EQ(BoxTexts().size(), 2u) << Boxes();
  // The master is left without its "ATQ1"; the slave is not contacted.
  EXPECT_EQ(Lines(kMaster), (Wire{"ATQ0", "ATD=001A7DDA7124"}));
  EXPECT_EQ(Lines(kSlave), Wire{});
  EXPECT_EQ(PageLook(), kBothReady);
  EXPECT_EQ(session_->PortOpenFlag, 1u);
  EXPECT_EQ(session_->SecondPortOpenFlag, 1u);
  EXPECT_EQ(session_->BusyFlag, 0);

  // Pairing again works.
  boxes_.Clear();
  Click(res::IDC_PARING);
  EXPECT_EQ(Boxes(), "[Paring Success]");
}

// Leaving the page in the middle: the sequence stops at its next pause or
// reopen, sends nothing more and opens no port behind the page.
TEST_F(ParingPageTest, LeavingThePageStopsTheSequence) {
  struct Case {
    const char* name;
    vmod::Settings master;
    bool pair;  // leave during the pairing rather than the open
    Wire master_lines;
  } cases[] = {
      // Left in the 3000 ms pause after the role change, once the module has
      // restarted.
      {"open, in the role pause", ModuleWithRole('1'), false, {"ATI1", "ATB?", "ATR0"}},
      // Left while the silent master answers "ATQ0", before its bond.
      {"pairing, before the master's bond", [] {
         vmod::Settings s = MasterModule();
         s.ATQ = '1';
         return s;
       }(), true, {"ATQ0"}},
  };
  KeepPauses();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartBoth(c.master);
    if (c.pair) OpenBoth();
    vmod::VirtualModule& master = Module(kMaster);
    std::thread user([&] {
      const bool reached = c.pair ? master.WaitForCommand("ATQ0", 10s)
                                  : master.WaitForMode(vmod::Mode::kBusy, 10s) &&
                                        master.WaitForMode(vmod::Mode::kCommand, 10s);
      if (!reached) return;
      QMetaObject::invokeMethod(page_.get(), [this] {
        // What the main window does on a tab change.
        session_->EndRunningOperation();
        page_->hide();
      }, Qt::QueuedConnection);
    });
    Click(c.pair ? res::IDC_PARING : res::IDC_PORT_OPEN);
    user.join();
    EXPECT_EQ(Lines(kMaster), c.master_lines);
    EXPECT_EQ(Lines(kSlave), Wire{});
    EXPECT_EQ(gComStatus(), 0);
    EXPECT_EQ(session_->PortOpenFlag, 0u);
    EXPECT_EQ(session_->SecondPortOpenFlag, 0u);
    EXPECT_EQ(session_->BusyFlag, 0);
    EXPECT_EQ(Boxes(), "");
    page_->show();
    EXPECT_EQ(PageLook(), kBothClosed);
    EndCase();
  }
}

TEST_F(ParingPageTest, TheWaitCursorFollowsThePairing) {
  StartBoth();
  OpenBoth();
  Qt::CursorShape during = Qt::ArrowCursor;
  QTimer::singleShot(0, page_.get(), [&] { during = page_->cursor().shape(); });
  Click(res::IDC_PARING);
  EXPECT_EQ(during, Qt::WaitCursor);
  dlg::SyncBusyCursors();
  EXPECT_NE(page_->cursor().shape(), Qt::WaitCursor);
}

}  // namespace
}  // namespace paring_test
