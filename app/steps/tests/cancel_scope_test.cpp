// Ending the running operation through the session: every scope running is
// cancelled at once, the port flags clear, and the session's fixed stack of
// scopes refuses one too many without losing the others.
#include <gtest/gtest.h>

#include <optional>

#include "cancel_scope.h"
#include "module_steps.h"
#include "pauses.h"
#include "session.h"

namespace {

TEST(CancelScopeTest, EndingTheOperationCancelsEveryScopeRunningAndNoLaterOne) {
  Session session;
  session.BusyFlag = 1;
  session.PortOpenFlag = 1;
  session.SecondPortOpenFlag = 1;
  session.OpenedPortSettings.openFlag = 1;
  CancelScope outer(session);
  {
    CancelScope inner(session);
    EXPECT_FALSE(outer.Cancelled());
    session.EndRunningOperation();
    EXPECT_TRUE(outer.Cancelled());
    EXPECT_TRUE(inner.Cancelled());
    EXPECT_EQ(CancellablePause(inner, kSettlePauseMs), 0);
  }
  EXPECT_EQ(session.BusyFlag, 0);
  EXPECT_EQ(session.PortOpenFlag, 0u);
  EXPECT_EQ(session.SecondPortOpenFlag, 0u);
  EXPECT_EQ(session.OpenedPortSettings.openFlag, 0u);
  // The operation the user turns to runs inside the ended one's unwinding.
  CancelScope later(session);
  EXPECT_FALSE(later.Cancelled());
  EXPECT_TRUE(outer.Cancelled());
}

TEST(CancelScopeTest, AFullStackRefusesTheNextScopeAndKeepsTheOthers) {
  Session session;
  std::optional<CancelScope> held[kCancelScopeDepth];
  for (std::optional<CancelScope>& scope : held) scope.emplace(session);
  EXPECT_EQ(session.Scopes.depth, kCancelScopeDepth);
  {
    CancelScope refused(session);
    EXPECT_TRUE(refused.Cancelled());
    EXPECT_EQ(CancellablePause(refused, kSettlePauseMs), 0);  // at once, nothing waited
    refused.CancelWait();
    CancelScope above_refused(session);  // refused as well: the refused stay innermost
    EXPECT_TRUE(above_refused.Cancelled());
    for (const std::optional<CancelScope>& scope : held) EXPECT_FALSE(scope->Cancelled());
    EXPECT_TRUE(session.ScopesRunning());
  }
  EXPECT_EQ(session.Scopes.depth, kCancelScopeDepth);
  EXPECT_EQ(session.Scopes.refused, 0u);
  held[kCancelScopeDepth - 1].reset();
  {
    CancelScope taken(session);  // room again
    EXPECT_FALSE(taken.Cancelled());
    EXPECT_EQ(session.Scopes.depth, kCancelScopeDepth);
    session.EndRunningOperation();
    EXPECT_TRUE(taken.Cancelled());
  }
  for (std::optional<CancelScope>& scope : held) scope.reset();
  EXPECT_FALSE(session.ScopesRunning());
}

}  // namespace
