// A cancel goes to the wait of the scope it belongs to. Inside a wait of an
// outer scope another handler runs with a scope of its own (as after a tab
// change) and waits for its module; the outer scope's CancelWait, coming
// meanwhile, must neither cut that exchange short nor get lost: the outer
// wait ends as soon as the inner scope has returned.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

#include "at_exchange.h"
#include "cancel_scope.h"
#include "port_state.h"
#include "wire_fixture.h"

namespace {

// The window thread's dispatch, as the program's does it: one handler per
// dispatch while there are any (each runs inside the wait that dispatched
// it), otherwise a block until the library wakes it or its time is up; then
// a due cancel goes to the innermost scope.
struct TestDispatch {
  explicit TestDispatch(Session& owner) : session(owner) {}
  Session& session;
  std::vector<std::function<void()>> handlers;  // run in this order
  uint32_t inner_end = 0;  // the tick the inner exchange ended at
  bool inner_done = false;
  // Set when the outer wait had to be ended here: its cancel was lost.
  bool stopped_by_test = false;
  std::mutex mutex;
  std::condition_variable woken;
  bool wake = false;
};

int Dispatch(void* context, uint32_t max_wait_ms) {
  auto& dispatch = *static_cast<TestDispatch*>(context);
  if (!dispatch.handlers.empty()) {
    const std::function<void()> handler = dispatch.handlers.front();
    dispatch.handlers.erase(dispatch.handlers.begin());
    handler();
  } else {
    std::unique_lock<std::mutex> lock(dispatch.mutex);
    dispatch.woken.wait_for(lock, std::chrono::milliseconds(std::min<uint32_t>(max_wait_ms, 1000)),
                            [&] { return dispatch.wake; });
    dispatch.wake = false;
  }
  dispatch.session.EndDueWaits();
  // Bounded: a cancel that never arrives fails the test instead of hanging it.
  if (dispatch.inner_done && gComTick() - dispatch.inner_end > 3000) {
    dispatch.stopped_by_test = true;
    VatroBT_CmdCancel();
  }
  return 0;
}

void Wake(void* context) {
  auto& dispatch = *static_cast<TestDispatch*>(context);
  {
    std::lock_guard<std::mutex> lock(dispatch.mutex);
    dispatch.wake = true;
  }
  dispatch.woken.notify_one();
}

int SendQuery() {
  static const uint8_t kQuery[] = {'A', 'T', 'B', '?', '\r'};
  return VatroBT_CmdPk(kQuery, sizeof kQuery);
}

class CancelWaitTest : public wiretest::WireFixture {};

TEST_F(CancelWaitTest, AnOuterScopesCancelWaitsForTheInnerExchange) {
  vmod::Settings quiet = wiretest::DefaultLineModule();
  quiet.ATE = '0';  // no echo
  quiet.ATQ = '1';  // no reply: every wait runs to its time-out
  ASSERT_TRUE(StartModuleAt(0, quiet));
  PortLineSettings line{"", 8, 0, kStopOne, 115200, kFlowNone};
  std::snprintf(line.portName, sizeof line.portName, "%s", wiretest::kComNames[0]);
  ASSERT_EQ(OpenLine(session_->LastOpen, line), 1);

  TestDispatch dispatch(*session_);
  CancelScope outer(*session_);
  int inner_result = -1;
  uint32_t inner_ticks = 0;
  dispatch.handlers.push_back([&] {
    CancelScope inner(*session_);
    const uint32_t start = gComTick();
    uint8_t reply[kAtBufferSize] = {};
    int32_t length = 0;
    ASSERT_EQ(SendQuery(), 1);
    inner_result = VatroBT_WaitResponse(reply, &length, kAtReplyTimeoutSeconds);
    inner_ticks = gComTick() - start;
    dispatch.inner_end = gComTick();
    dispatch.inner_done = true;
  });
  // Runs inside the inner wait: the outer operation's Cancel.
  dispatch.handlers.push_back([&] { outer.CancelWait(); });
  gComSetDispatch(&Dispatch, &Wake, &dispatch);

  uint8_t reply[kAtBufferSize] = {};
  int32_t length = 0;
  ASSERT_EQ(SendQuery(), 1);
  const int outer_result = VatroBT_WaitResponse(reply, &length, 0);  // only a cancel ends it
  const uint32_t after_inner = gComTick() - dispatch.inner_end;
  gComSetDispatch(nullptr, nullptr, nullptr);

  EXPECT_TRUE(dispatch.handlers.empty());
  EXPECT_EQ(inner_result, 0);
  EXPECT_GE(inner_ticks, uint32_t(kAtReplyTimeoutSeconds) * 1000);  // its own time-out, not the cancel
  EXPECT_EQ(outer_result, 0);
  EXPECT_FALSE(dispatch.stopped_by_test) << "the outer cancel was lost";
  EXPECT_LT(after_inner, 500u);
  EXPECT_FALSE(outer.Cancelled());  // a cancelled wait, not an ended operation
}

}  // namespace
