// Fixture of the Device Pairing page's tests: the pages' fixture with the
// master module on COM41 and the slave module on COM42, the page with both
// COM lists chosen, and the page's looks (faces and enabled controls) per
// group.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bitmap_button.h"
#include "device_paring_dlg.h"
#include "page_fixture.h"
#include "resource.h"

namespace paring_test {

using pagetest::DefaultLineModule;
inline constexpr int kMaster = 0;  // module index, and PairSide
inline constexpr int kSlave = 1;
// The modules' addresses as the page shows and sends them.
inline constexpr const char* kPlainAddresses[2] = {"001A7DDA7113", "001A7DDA7124"};

inline vmod::Settings ModuleWithRole(char role) {
  vmod::Settings s = DefaultLineModule();
  s.ATR = role;
  return s;
}
// Modules that already hold their group's role: no role change, no pause.
inline vmod::Settings MasterModule() { return ModuleWithRole('0'); }
inline vmod::Settings SlaveModule() { return ModuleWithRole('1'); }

using GroupState = CDeviceParingDlg::GroupState;
using ParingState = CDeviceParingDlg::ParingState;

// What the page shows: each group's state and the Paring button's.
struct Look {
  GroupState master, slave;
  ParingState paring;
  bool operator==(const Look&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Look& l) {
  return os << "master " << int(l.master) << " slave " << int(l.slave) << " paring " << int(l.paring);
}

class ParingPageTest : public pagetest::PageFixture {
 protected:
  void TearDown() override {
    page_.reset();
    PageFixture::TearDown();
  }

  // Starts both modules and shows the page with their ports chosen.
  void StartBoth(const vmod::Settings& master = MasterModule(), const vmod::Settings& slave = SlaveModule()) {
    ASSERT_TRUE(StartModuleAt(kMaster, master));
    ASSERT_TRUE(StartModuleAt(kSlave, slave));
    page_ = std::make_unique<CDeviceParingDlg>(*session_, nullptr);
    page_->FillBothPortLists();
    page_->show();
    Choose(*page_, res::IDC_COM_LIST, pagetest::kComNames[kMaster]);
    Choose(*page_, res::IDC_SLAVE_COM_LIST, pagetest::kComNames[kSlave]);
  }

  // Ends one case of a table: page, port and modules gone, for the next
  // case's StartBoth.
  void EndCase() {
    page_.reset();
    gComClose();
    session_->PortOpenFlag = 0;
    session_->SecondPortOpenFlag = 0;
    Module(kMaster).Stop();
    Module(kSlave).Stop();
    boxes_.Clear();
  }

  void Click(int id) { page_->ItemAs<QAbstractButton>(id)->click(); }
  static int PortOpenId(int side) { return side == kMaster ? res::IDC_PORT_OPEN : res::IDC_SLAVE_PORT_OPEN; }
  void ClickPortOpen(int side) { Click(PortOpenId(side)); }
  // Opens both groups; expects both ready and the transcripts cleared.
  void OpenBoth() {
    ClickPortOpen(kMaster);
    ClickPortOpen(kSlave);
    ASSERT_EQ(session_->PortOpenFlag, 1u) << Boxes();
    ASSERT_EQ(session_->SecondPortOpenFlag, 1u) << Boxes();
    ASSERT_EQ(Boxes(), "");
    Module(kMaster).ClearTranscript();
    Module(kSlave).ClearTranscript();
  }

  // The state a group's controls show; a mix of states fails the test.
  GroupState GroupLook(int side) const {
    const PortGroupIds& ids = side == kMaster ? kPortGroupIds : CDeviceParingDlg::kSlaveGroupIds;
    const int info[2] = {side == kMaster ? res::IDC_MASTER_ADDRESS : res::IDC_SLAVE_ADDRESS,
                         side == kMaster ? res::IDC_MASTER_NAME : res::IDC_SLAVE_NAME};
    const bool ports = page_->Item(ids.com)->isEnabled();
    for (int id : {ids.baud, ids.parity, ids.flowEnabled, ids.flowDisabled, ids.stopOne, ids.stopTwo}) {
      EXPECT_EQ(page_->Item(id)->isEnabled(), ports) << id;
    }
    const bool information = page_->Item(info[0])->isEnabled();
    EXPECT_EQ(page_->Item(info[1])->isEnabled(), information);
    const auto* button = page_->ItemAs<dlg::BitmapButton>(ids.portOpen);
    EXPECT_TRUE(button->isEnabled());
    const int face = button->Face();
    if (ports && !information && face == res::IDB_PORT_OPEN) return GroupState::kClosed;
    if (!ports && face == res::IDB_PORT_OPEN_DARK) return information ? GroupState::kReady : GroupState::kOpening;
    ADD_FAILURE() << "group " << side << ": no state of the page (ports " << ports << ", information "
                  << information << ", face " << face << ")";
    return GroupState::kClosed;
  }
  ParingState ParingLook() const {
    const auto* button = page_->ItemAs<dlg::BitmapButton>(res::IDC_PARING);
    const int face = button->Face();
    if (face == res::IDB_PARING && button->isEnabled()) return ParingState::kUsable;
    if (face == res::IDB_PARING_GREY && !button->isEnabled()) return ParingState::kUnusable;
    if (face == res::IDB_PARING_DARK && !button->isEnabled()) return ParingState::kRunning;
    ADD_FAILURE() << "Paring button: face " << face << " enabled " << button->isEnabled();
    return ParingState::kUnusable;
  }
  Look PageLook() const { return {GroupLook(kMaster), GroupLook(kSlave), ParingLook()}; }

  // The library port belongs to module `index`: a query reaches it.
  void ExpectPortOn(int index) {
    Module(index).ClearTranscript();
    ASSERT_EQ(gComStatus(), 1);
    const uint8_t query[] = {'A', 'T', 'B', '?', '\r'};
    gComWrite(query, sizeof query);
    EXPECT_TRUE(Module(index).WaitForCommand("ATB?", std::chrono::seconds(5))) << "module " << index;
  }

  QString Text(int id) const { return PageFixture::Text(*page_, id); }
  void Type(int id, const QString& text) { PageFixture::Type(*page_, id, text); }

  std::unique_ptr<CDeviceParingDlg> page_;
};

}  // namespace paring_test
