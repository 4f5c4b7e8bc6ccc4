#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

// TearDown runs even after a failed expectation, so manual mode cannot leak into the RealClock
// tests, whose elapsed-time bounds need real waiting.
class ManualClock : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTimers();
    SetManualClock(true);
  }
  void TearDown() override {
    SetManualClock(false);
    ResetTimers();
  }
};

TEST_F(ManualClock, TimeStandsStillUntilAdvanced) {
  const TTimer t = CreateTimer(50);
  const int ms = Millisecs();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(TimerTicks(t), 0);
  EXPECT_EQ(Millisecs(), ms);
  // 50 Hz means a 20 ms period, or 20000 microseconds: 19999 falls one short and the next one
  // completes the tick.
  AdvanceClock(19999);
  EXPECT_EQ(TimerTicks(t), 0);
  AdvanceClock(1);
  EXPECT_EQ(TimerTicks(t), 1);
  EXPECT_EQ(Millisecs() - ms, 20);
}

TEST_F(ManualClock, FiftyFramesAreOneSecondOfTheOneHertzTimers) {
  const TTimer frame = CreateTimer(50);
  const TTimer fps = CreateTimer(1);
  const TTimer level = CreateTimer(1);
  const int ms = Millisecs();
  for (int i = 1; i <= 100; ++i) {
    EXPECT_EQ(WaitTimer(frame), 1) << i;
    EXPECT_EQ(TimerTicks(frame), i);
    // Integer division gives the expected count: 0 up to i = 49, then 1 from i = 50, when 50 waits
    // of 20 ms reach 1000 ms.
    EXPECT_EQ(TimerTicks(fps), i / 50) << i;
  }
  EXPECT_EQ(TimerTicks(level), 2);
  EXPECT_EQ(Millisecs() - ms, 2000);
}

TEST_F(ManualClock, PeriodIsTruncatedMilliseconds) {
  const struct {
    int hertz;
    int period_ms;
  } cases[] = {{50, 20}, {1, 1000}, {3, 333}, {60, 16}, {7, 142}, {2000, 1}};
  for (const auto& c : cases) {
    ResetTimers();
    const TTimer t = CreateTimer(c.hertz);
    // At 3 Hz, 332999 microseconds give no tick and one more gives the first. Nine further periods
    // make ten, so a fraction carried between ticks would show.
    AdvanceClock(static_cast<int64_t>(c.period_ms) * 1000 - 1);
    EXPECT_EQ(TimerTicks(t), 0) << c.hertz;
    AdvanceClock(1);
    EXPECT_EQ(TimerTicks(t), 1) << c.hertz;
    AdvanceClock(static_cast<int64_t>(c.period_ms) * 9000);
    EXPECT_EQ(TimerTicks(t), 10) << c.hertz;
  }
}

TEST_F(ManualClock, LateFramesAreNotMadeUp) {
  const TTimer t = CreateTimer(50);
  EXPECT_EQ(WaitTimer(t), 1);  // now at 20 ms
  AdvanceClock(45000);         // a slow frame: 65 ms, tick 3
  const int ms = Millisecs();
  EXPECT_EQ(WaitTimer(t), 2);  // returns at once with the ticks passed
  EXPECT_EQ(Millisecs(), ms);
  EXPECT_EQ(WaitTimer(t), 1);  // then waits for the next tick only
  EXPECT_EQ(TimerTicks(t), 4);
  // Ticks stay on the grid set at creation: from 65 ms the next one is at 80 ms, 15 ms away and
  // not a full period.
  EXPECT_EQ(Millisecs() - ms, 15);
}

TEST_F(ManualClock, TimersCountIndependently) {
  const TTimer a = CreateTimer(50);
  AdvanceClock(10000);
  const TTimer b = CreateTimer(50);  // starts 10 ms later
  AdvanceClock(10000);
  EXPECT_EQ(TimerTicks(a), 1);
  EXPECT_EQ(TimerTicks(b), 0);
  EXPECT_EQ(WaitTimer(b), 1);  // moves the clock to b's next tick: 30 ms
  EXPECT_EQ(TimerTicks(a), 1);
  EXPECT_EQ(TimerTicks(b), 1);
}

TEST_F(ManualClock, NoTimerAndResetTimers) {
  EXPECT_EQ(CreateTimer(0), 0);
  EXPECT_EQ(CreateTimer(-5), 0);
  EXPECT_EQ(TimerTicks(0), 0);
  EXPECT_EQ(WaitTimer(0), 0);  // returns, never blocks
  const TTimer t = CreateTimer(50);
  AdvanceClock(100000);
  EXPECT_EQ(TimerTicks(t), 5);
  ResetTimers();
  EXPECT_EQ(TimerTicks(t), 0);
  EXPECT_EQ(WaitTimer(t), 0);
}

TEST(RealClock, WaitBlocksUntilTheNextTick) {
  ResetTimers();
  const TTimer t = CreateTimer(100);  // 10 ms
  const auto start = Clock::now();
  int total = 0;
  for (int i = 0; i < 5; ++i) total += WaitTimer(t);
  const auto elapsed = Clock::now() - start;
  EXPECT_GE(total, 5);
  EXPECT_GE(elapsed, std::chrono::milliseconds(49));
  // Only a hang fails here: a loaded machine may hold the thread back.
  EXPECT_LT(elapsed, std::chrono::seconds(10));
  EXPECT_GE(TimerTicks(t), 5);
}

TEST(RealClock, LateWaitTakesTheTicksPassedWithoutCatchingUp) {
  ResetTimers();
  const TTimer t = CreateTimer(50);
  WaitTimer(t);
  std::this_thread::sleep_for(std::chrono::milliseconds(70));  // more than three ticks
  const int passed = WaitTimer(t);
  EXPECT_GE(passed, 3) << "the ticks passed, in one wait";
  // The next wait really waits again (no burst of made-up frames). How soon
  // a late wait returns is the manual clock's test: on a loaded machine no
  // real time is exact.
  const auto start = Clock::now();
  EXPECT_GE(WaitTimer(t), 1);
  EXPECT_GT(Clock::now() - start, std::chrono::microseconds(100));
}

TEST(RealClock, MillisecsIsMonotonicAcrossManualMode) {
  const int a = Millisecs();
  SetManualClock(true);
  AdvanceClock(5000000);  // 5 s ahead
  const int b = Millisecs();
  SetManualClock(false);
  const int c = Millisecs();
  EXPECT_GE(b - a, 5000);
  EXPECT_GE(c - b, 0);  // leaving manual mode does not jump back
  EXPECT_LT(c - b, 10000);  // only a hang: the thread may be held back meanwhile
}

}  // namespace
