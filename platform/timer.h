// Periodic timers counted for the main thread, and the millisecond clock.
#pragma once
#include <cstdint>

using TTimer = int;  // 0 = none

TTimer CreateTimer(int hertz);
int TimerTicks(TTimer timer);
// Blocks, pumping window events, until the tick count changed since the last wait.
// Returns the ticks passed; missed ticks are not made up.
int WaitTimer(TTimer timer);
int Millisecs();

// Headless runs: a manual clock that only moves when told to. WaitTimer then
// advances the clock straight to the timer's next tick instead of sleeping.
void SetManualClock(bool manual);
void AdvanceClock(int64_t microseconds);
void ResetTimers();
