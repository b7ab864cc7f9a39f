// The pages' fixture itself: several modules, each on its own COM name, each
// hearing only what is sent to its own port.
#include "at_exchange.h"
#include "module_steps.h"
#include "page_fixture.h"

namespace pagetest {
namespace {

using PageFixtureTest = PageFixture;

TEST_F(PageFixtureTest, EachModuleHearsOnlyItsOwnPort) {
  ASSERT_TRUE(StartModuleAt(0));
  ASSERT_TRUE(StartModuleAt(1));
  PortLineSettings line = {{}, 8, 0, kStopOne, 115200, kFlowNone};
  for (int index : {0, 1}) {
    SCOPED_TRACE(index);
    std::strcpy(line.portName, kComNames[index]);
    ASSERT_EQ(OpenLine(session_->LastOpen, line), 1);
    char saved_atq = 0;
    ASSERT_EQ(ReadModuleAndAddress(session_->Buffers, session_->CurrentSettings, &saved_atq), 1) << Boxes();
    gComClose();
    // The address without its hyphens.
    std::string address = kAddresses[index];
    std::erase(address, '-');
    EXPECT_STREQ(session_->CurrentSettings.ATB, address.c_str());
  }
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"ATI1", "ATB?"}));
  EXPECT_EQ(Lines(1), (std::vector<std::string>{"ATI1", "ATB?"}));
  EXPECT_TRUE(Lines(2).empty());
}

}  // namespace
}  // namespace pagetest
