// One operation at a time on a session: the refusal, the end of the running
// operation, and busy following the operation.
#include <gtest/gtest.h>

#include "running_operation.h"
#include "session.h"

namespace {

int g_page;  // the starter of the operations below
int g_other_page;

TEST(RunningOperationTest, AnotherOperationIsRefusedUntilTheFirstEnds) {
  Session session;
  {
    RunningOperation save(session, Operation::kSaveSetting, &g_page);
    ASSERT_TRUE(save.Started());
    EXPECT_TRUE(session.OperationRunning());
    EXPECT_TRUE(session.Runs(Operation::kSaveSetting, &g_page));
    EXPECT_FALSE(session.Runs(Operation::kSaveSetting, &g_other_page));
    EXPECT_FALSE(session.Runs(Operation::kTransmit, &g_page));
    {
      RunningOperation transmit(session, Operation::kTransmit, &g_page);
      EXPECT_FALSE(transmit.Started());
    }
    // The refused one changed nothing on its way out.
    EXPECT_TRUE(session.Runs(Operation::kSaveSetting, &g_page));
  }
  EXPECT_FALSE(session.OperationRunning());
  RunningOperation transmit(session, Operation::kTransmit, &g_page);
  EXPECT_TRUE(transmit.Started());
}

// The running operation was ended (the user left its page) while it
// unwinds: the page turned to may run its own inside it; the first one's end
// leaves the second alone.
TEST(RunningOperationTest, EndingItEndsTheClaimOfTheRunningOperation) {
  Session session;
  RunningOperation save(session, Operation::kSaveSetting, &g_page);
  save.ShowBusy();
  session.EndRunningOperation();
  EXPECT_EQ(session.BusyFlag, 0);
  EXPECT_FALSE(session.OperationRunning());
  EXPECT_FALSE(session.Runs(Operation::kSaveSetting, &g_page));
  {
    RunningOperation inquiry(session, Operation::kInquiry, &g_other_page);
    ASSERT_TRUE(inquiry.Started());
    inquiry.ShowBusy();
    EXPECT_TRUE(session.Runs(Operation::kInquiry, &g_other_page));
    EXPECT_EQ(session.BusyFlag, 1);
  }
  EXPECT_EQ(session.BusyFlag, 0);
  EXPECT_FALSE(session.OperationRunning());
  save.End();
  EXPECT_EQ(session.BusyFlag, 0);
  EXPECT_FALSE(session.OperationRunning());
}

TEST(RunningOperationTest, BusyFollowsTheOperation) {
  Session session;
  {
    RunningOperation paring(session, Operation::kParing, &g_page);
    EXPECT_EQ(session.BusyFlag, 0);  // not before it asks
    paring.ShowBusy();
    EXPECT_EQ(session.BusyFlag, 1);
    RunningOperation refused(session, Operation::kPairingOpen, &g_page);
    refused.ShowBusy();
    refused.EndBusy();  // a refused operation holds no busy of its own
    EXPECT_EQ(session.BusyFlag, 1);
    paring.EndBusy();
    EXPECT_EQ(session.BusyFlag, 0);
    EXPECT_TRUE(session.OperationRunning());  // its closing box still belongs to it
  }
  {
    RunningOperation search(session, Operation::kLineFinder, &g_page);
    search.ShowBusy();
  }
  EXPECT_EQ(session.BusyFlag, 0);
  EXPECT_FALSE(session.OperationRunning());
}

}  // namespace
