/*
 * Counts periodic ticks against one microsecond clock, which is either the steady clock plus an
 * offset or a value moved by hand. A timer stores its start and period, and its tick count is
 * worked out from elapsed time when asked for. WaitTimer pumps events until that count differs
 * from the one it last returned on, then remembers the new count.
 */
#include "platform/timer.h"

#include <chrono>
#include <map>
#include <thread>

#include "platform/input.h"

namespace {

struct Timer {
  int64_t period_us = 0;
  int64_t start_us = 0;
  int last_wait_ticks = 0;
};

std::map<int, Timer> g_timers;
// Starts at 1 because 0 means no timer. ResetTimers leaves it alone, so an old id does not match a
// newer timer.
int g_next_id = 1;

bool g_manual = false;
int64_t g_manual_us = 0;
// Added to the steady clock so that leaving manual mode does not jump backwards.
int64_t g_offset_us = 0;

int64_t SteadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t NowUs() { return g_manual ? g_manual_us : SteadyUs() + g_offset_us; }

int Ticks(const Timer& t, int64_t now) {
  const int64_t ticks = (now - t.start_us) / t.period_us;
  return ticks < 0 ? 0 : static_cast<int>(ticks);
}

}  // namespace

TTimer CreateTimer(int hertz) {
  if (hertz <= 0) return 0;
  // Whole milliseconds: 60 hertz gives 16 ms, or 62.5 ticks a second; rates above 1000 are held at
  // 1 ms.
  int period_ms = 1000 / hertz;
  if (period_ms < 1) period_ms = 1;
  Timer t;
  t.period_us = static_cast<int64_t>(period_ms) * 1000;
  t.start_us = NowUs();
  const int id = g_next_id++;
  g_timers[id] = t;
  return id;
}

int TimerTicks(TTimer timer) {
  auto it = g_timers.find(timer);
  if (it == g_timers.end()) return 0;
  return Ticks(it->second, NowUs());
}

int WaitTimer(TTimer timer) {
  auto it = g_timers.find(timer);
  if (it == g_timers.end()) {
    PumpEvents();
    return 0;
  }
  Timer& t = it->second;
  int ticks = Ticks(t, NowUs());
  if (g_manual) {
    // If AdvanceClock has already crossed a tick, the clock stays put; otherwise it jumps to the
    // exact start of the next one.
    if (ticks == t.last_wait_ticks) {
      g_manual_us = t.start_us + static_cast<int64_t>(ticks + 1) * t.period_us;
      ticks = Ticks(t, g_manual_us);
    }
    PumpEvents();
  } else {
    for (;;) {
      PumpEvents();
      const int64_t now = NowUs();
      ticks = Ticks(t, now);
      if (ticks != t.last_wait_ticks) break;
      // Sleep in short steps so window events keep flowing while we wait.
      const int64_t next = t.start_us + static_cast<int64_t>(ticks + 1) * t.period_us;
      int64_t step = next - now;
      if (step > 1000) step = 1000;
      if (step < 50) step = 50;
      std::this_thread::sleep_for(std::chrono::microseconds(step));
    }
  }
  // Going from 10 to 13 returns 3, and the next wait ends at 14.
  const int passed = ticks - t.last_wait_ticks;
  t.last_wait_ticks = ticks;
  return passed;
}

int Millisecs() {
  // Wraps like a 32-bit millisecond counter; only differences and seeds use it.
  return static_cast<int>(static_cast<uint32_t>(NowUs() / 1000));
}

void SetManualClock(bool manual) {
  // A repeated call must not restart the manual clock from the steady one and lose its advances.
  if (manual == g_manual) return;
  if (manual) {
    g_manual_us = SteadyUs() + g_offset_us;
  } else {
    g_offset_us = g_manual_us - SteadyUs();
  }
  g_manual = manual;
}

void AdvanceClock(int64_t microseconds) {
  if (!g_manual || microseconds <= 0) return;
  g_manual_us += microseconds;
}

void ResetTimers() { g_timers.clear(); }
