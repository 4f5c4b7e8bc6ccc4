// The game screen through the real frame loop: a level entered as the front
// end enters it, its opening frames, the time bar, the level clock, the
// star-limit indicators, the HUD, combo scoring, the developer keys and the
// resume rules, on the levels' real boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/map.h"
#include "gameplay/game.h"
#include "gameplay/minigame.h"
#include "gameplay/stones/board.h"
#include "platform/audio.h"
#include "platform/file.h"
#include "platform/image.h"
#include "services/backgrounds.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/levels.h"
#include "services/numbers.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "tests/support/gamelevel.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;
using gamelevel::cx;
using gamelevel::cy;
using gamelevel::height;
using harness::Harness;

namespace {

constexpr int kF3 = 114, kF4 = 115, kEsc = 27;

struct Rgb {
  int r, g, b;
};
// Red comes from bits 16 to 23, green from 8 to 15 and blue from 0 to 7; the top byte is dropped.
// 0xFF80C040 gives 128, 192, 64.
Rgb rgb_of(uint32_t p) { return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)}; }
// The time bar's fill is a light green.
bool is_fill(uint32_t p) {
  // Green must be strong and also lead the other two: (120, 200, 90) passes, as 200 is above 110,
  // 145 and 130. A grey of any brightness fails, its green being no higher than its red.
  const Rgb c = rgb_of(p);
  return c.g > 110 && c.g > c.r + 25 && c.g > c.b + 40;
}

class GameScreen : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, so no test runs on a game that did
  // not start.
  void SetUp() override { ASSERT_TRUE(game.start()); }

  // Runs until the level's own frame counter reaches n.
  void run_to_frame(int n) {
    // The wait ends at n or beyond, so the exact check after it catches a counter already past n.
    // That check is fatal to this helper alone: the calling test goes on after it.
    level.run_until([n] { return GameSession.game_frame >= n; }, 4000);
    ASSERT_EQ(GameSession.game_frame, n);
  }

  // Must stay above level, which is built with a reference to it; members are initialised in the
  // order they are declared.
  Harness game;
  gamelevel::GameLevel level{game};
};

TEST_F(GameScreen, ALevelOpensWithItsDialogsTheBannerThenTheClockAndTheBar) {
  level.enter(2, 3);
  EXPECT_EQ(ScreenState.screen_id, SCREEN_GAME);
  EXPECT_EQ(GameSession.running_level, 2);
  EXPECT_EQ(GameSession.timebar, 380);
  EXPECT_EQ(PlayerProfile.saved_timebar[1], 380);
  // One fortieth per frame: 0.025 after the first, and 20 * 0.025 = 0.5 at frame 20.
  EXPECT_FLOAT_EQ(EffectPool.layer_alpha, 0.025f) << "the level fades in over 40 frames";
  run_to_frame(20);
  EXPECT_FLOAT_EQ(EffectPool.layer_alpha, 0.5f);
  run_to_frame(30);
  EXPECT_EQ(PopupState.id, 0) << "level 2 has no help page";
  run_to_frame(34);
  level.step(1);
  EXPECT_EQ(PopupState.id, 777) << "the difficulty dialog opens at frame 35";
  level.step(30);
  // The 31 steps since frame 34 have moved the counter by two, which shows that the dialog, not a
  // lack of steps, holds it.
  EXPECT_EQ(GameSession.game_frame, 36) << "the difficulty dialog holds the level's start";
  EXPECT_FLOAT_EQ(GameSession.timebar_y, static_cast<float>(height() + 150)) << "the bar waits below the screen";

  level.close_difficulty();
  std::vector<int> shaking;
  // Each round keeps the values from before its step, so the checks compare neighbouring frames.
  // The way from 36 to 230 takes 194 steps; the guard of 400 ends the loop if the counter stalls.
  for (int guard = 0; GameSession.game_frame < 230 && guard < 400; ++guard) {
    const float bar_y = GameSession.timebar_y;
    const int seconds = PlayerProfile.level_seconds[1], bar = GameSession.timebar;
    level.step(1);
    const int f = GameSession.game_frame;
    // Collects the level frames on which the shake counter reads 10. The loop only gathers them;
    // their range is checked below, after the list is known not to be empty, since front and back
    // need an element.
    if (ScreenShake.counter == 10) shaking.push_back(f);
    if (f <= 50) { EXPECT_FLOAT_EQ(GameSession.timebar_y, bar_y) << f; }
    if (f == 51) { EXPECT_LT(GameSession.timebar_y, bar_y) << "the bar slides up from frame 51"; }
    if (f < 220) {
      EXPECT_EQ(PlayerProfile.level_seconds[1], 0) << f;
      EXPECT_EQ(GameSession.timebar, 380) << f;
    }
    if (f == 220) { EXPECT_EQ(PlayerProfile.level_seconds[1], seconds + 1) << "the first call counts at once"; }
    // A unit does not go on each frame, so a single step may leave the bar as it was. That it
    // falls at all is checked after the loop.
    if (f > 220) { EXPECT_LE(GameSession.timebar, bar); }
  }
  ASSERT_FALSE(shaking.empty()) << "the start banner's letters land";
  EXPECT_GT(shaking.front(), 50);
  EXPECT_LT(shaking.back(), 180);
  EXPECT_LT(GameSession.timebar, 380) << "the bar falls from frame 220";
  EXPECT_NEAR(GameSession.timebar_y, height() - 37, 1.0f);
}

TEST_F(GameScreen, TheHelpPageOpensAtFrame30OnlyOnItsLevels) {
  const int with_help[] = {1, 3, 5, 6, 10, 11, 15, 16, 21};
  const int without[] = {2, 4, 20};
  for (int l : with_help) {
    SCOPED_TRACE(l);
    level.enter(l);
    // run_to_frame(30) would not do here: the counter already reads 31 when the wait ends, and its
    // exact check would fail.
    level.run_until([] { return GameSession.game_frame >= 30; }, 4000);
    // The help opened in frame 30 holds the level's frame at 31 from then on.
    EXPECT_EQ(GameSession.game_frame, 31);
    EXPECT_EQ(PopupState.id, 102);
    EXPECT_EQ(PopupState.help_page, help_page_for_level(l));
  }
  for (int l : without) {
    SCOPED_TRACE(l);
    level.enter(l);
    run_to_frame(34);
    EXPECT_EQ(PopupState.id, 0);
    level.step(1);
    EXPECT_EQ(PopupState.id, 777);
  }
}

// frames_to_empty is the full bar of 380 units times step, the frames per unit: 380 * 5 = 1900,
// 380 * 4 = 1520, 380 * 2 = 760.
struct Pace {
  int difficulty, step, frames_to_empty;
};

// googletest finds this by argument lookup, so it must stay in the namespace of Pace. Failures
// then show the difficulty and not the raw bytes of the struct.
void PrintTo(const Pace& c, std::ostream* os) { *os << "difficulty " << c.difficulty; }

class TimeBarPace : public GameScreen, public ::testing::WithParamInterface<Pace> {};

TEST_P(TimeBarPace, AFullBarEmptiesOnTheProgramsFrameCounterThenTheLevelIsLost) {
  const Pace p = GetParam();
  Settings.layered_background = 0;  // a plain picture keeps the long run quick
  level.enter(2, p.difficulty);
  level.close_difficulty();
  // The bar starts to fall at frame 220. Stopping one frame before it and clearing the records
  // makes their number the length of the fall.
  run_to_frame(219);
  level.clear_records();
  level.run_until([] { return GameSession.timebar == 0; }, p.frames_to_empty + 10);
  ASSERT_EQ(GameSession.timebar, 0);
  const auto& recs = level.records();
  const int frames = static_cast<int>(recs.size());
  // The first unit goes at the next multiple of step, which may be 1 to step frames away; the
  // other 379 take step frames each. For a step of 4 that is 1517 to 1520 frames.
  EXPECT_GT(frames, p.frames_to_empty - p.step);
  EXPECT_LE(frames, p.frames_to_empty);
  int previous = 380;
  for (const auto& r : recs) {
    if (r.timebar != previous) {
      // With the check that each change is exactly one unit down, a rise or a double step fails at
      // the record where it happens. The frame tested below is the program's own counter, not the
      // level's.
      EXPECT_EQ(r.timebar, previous - 1);
      EXPECT_EQ(r.frame_count % p.step, 0) << "a unit goes on the program's frames " << p.step << " apart";
    }
    previous = r.timebar;
  }
  // The frame on which the bar reaches 0 already counts as the first empty one, so 99 more make
  // the 100 that lose the level.
  EXPECT_EQ(GameSession.empty_bar_frames, 1);

  level.clear_records();
  level.run_until([] { return GameSession.lost_counter > 0; }, 120);
  EXPECT_EQ(static_cast<int>(level.records().size()), 99) << "lost on the 100th empty frame";
  EXPECT_EQ(GameSession.won_counter, 0);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, TimeBarPace,
                         ::testing::Values(Pace{2, 5, 1900}, Pace{3, 4, 1520}, Pace{4, 2, 760}),
                         [](const auto& info) { return "Difficulty" + std::to_string(info.param.difficulty); });

// Difficulty 1 is checked three ways: the bar's value stands, its fill is not on the screen, and a
// bar emptied by hand leads to no loss.
TEST_F(GameScreen, AtDifficultyOneThereIsNoBarAndNoLoss) {
  level.enter(2, 1);
  level.close_difficulty();
  run_to_frame(260);
  EXPECT_EQ(GameSession.timebar, 380) << "the bar never falls";
  // This point lies 100 units right of the bar's left end, well inside the fill of a full bar of
  // 380.
  const int x = cx() - 190 + 100, y = height() - 37;
  EXPECT_FALSE(is_fill(game.pixel(x, y))) << "nor is it drawn";
  GameSession.timebar = 0;
  // 150 steps go past the 100 empty frames that lose the level at the higher difficulties.
  level.step(150);
  EXPECT_EQ(GameSession.empty_bar_frames, 0) << "nothing counts toward a loss";
  EXPECT_EQ(GameSession.lost_counter, 0);

  // The same place at difficulty 2 shows the fill.
  level.enter(2, 2);
  level.close_difficulty();
  run_to_frame(240);
  // Shows that the point and the colour test can find the fill. Without it, a misplaced point
  // would let the check at difficulty 1 pass for nothing.
  EXPECT_TRUE(is_fill(game.pixel(x, y)));
}

TEST_F(GameScreen, ADifficultyOutsideTheDialogsRangeCountsAsTheNearestOne) {
  for (int stored : {-3, 7}) {
    SCOPED_TRACE(stored);
    level.enter(2, stored);
    level.close_difficulty();
    run_to_frame(219);
    const int bar = GameSession.timebar;
    // Any 40 frames in a row hold exactly 20 even ones, so the expected 20 units do not depend on
    // where the program's counter stands.
    level.step(40);
    // Below 1 there is no bar; above 4 it falls one unit every 2 frames.
    if (stored < 1) EXPECT_EQ(GameSession.timebar, bar);
    else EXPECT_EQ(GameSession.timebar, bar - 20);
  }
}

struct Hold {
  // Also becomes the test's name, in which googletest takes letters, digits and underscores but no
  // spaces.
  const char* what;
  bool paused;
};

void PrintTo(const Hold& c, std::ostream* os) { *os << c.what; }

class EmptyBarUnderAHold : public GameScreen, public ::testing::WithParamInterface<Hold> {};

TEST_P(EmptyBarUnderAHold, StillLeadsToTheLoss) {
  level.enter(2, 3);
  level.close_difficulty();
  run_to_frame(230);
  const int seconds = PlayerProfile.level_seconds[1];
  // Emptied by hand between two frames, so the count starts at 0 and 99 steps leave it at 99. When
  // the bar runs down by itself, the frame that empties it is counted already.
  GameSession.timebar = 0;
  // Taken before the hold begins. A silent channel at the end proves that the loss stopped the
  // music only if it was playing here, so the last check on it demands that wherever audio is
  // available.
  const bool music_was_playing = ChannelPlaying(SoundBank.music_channel) == 1;
  if (GetParam().paused) AppState.pause_state = 1;
  else game.call([] { open_popup(298); });
  level.clear_records();
  level.step(99);
  EXPECT_EQ(GameSession.lost_counter, 0);
  EXPECT_EQ(GameSession.empty_bar_frames, 99);
  level.step(1);
  EXPECT_GT(GameSession.lost_counter, 0) << "100 empty frames";
  EXPECT_EQ(GameSession.game_frame, 230) << "the level's frame stood still";
  EXPECT_EQ(PlayerProfile.level_seconds[1], seconds) << "and so did the clock";
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0) << "the music stops";
  EXPECT_TRUE(music_was_playing || !AudioAvailable());
  // Effects are silent while paused: the loss begins without its sound.
  const bool sounded = level.records().back().sounds.count(27) == 1;
  EXPECT_EQ(sounded, !GetParam().paused);
}

INSTANTIATE_TEST_SUITE_P(Holds, EmptyBarUnderAHold, ::testing::Values(Hold{"popup", false}, Hold{"paused", true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(GameScreen, RefillsGoOnTheBarAndAreCutAtTheTop) {
  level.enter(2, 3);
  level.close_difficulty();
  run_to_frame(230);
  GameSession.timebar = 0;
  // 60 empty frames leave 40 before the loss.
  level.step(60);
  EXPECT_EQ(GameSession.empty_bar_frames, 60);
  GameSession.timebar += 40;  // a refill from play
  level.step(1);
  EXPECT_EQ(GameSession.empty_bar_frames, 0);
  // Long enough for a count that had merely paused at 60 to reach 100. The 40 units put back last
  // about 160 frames at 4 frames each, so the bar does not empty again meanwhile.
  level.step(120);
  EXPECT_EQ(GameSession.lost_counter, 0) << "refilled in time, the level goes on";
  // A refill may push the value past 380; nothing cuts it until the level's next update, so the
  // check comes after a step.
  GameSession.timebar += 1000;
  level.step(1);
  EXPECT_EQ(GameSession.timebar, 380) << "cut back to full at the next update";
}

// saved_timebar holds the drawn length and moves toward timebar frame by frame. Setting the two
// apart while the game is paused shows the easing without the bar's own fall.
TEST_F(GameScreen, TheDrawnBarEasesAndSettlesFourBelowWhenRising) {
  level.enter(2, 3);
  level.close_difficulty();
  run_to_frame(240);
  AppState.pause_state = 1;  // the bar stands, the easing goes on
  GameSession.timebar = 300;
  PlayerProfile.saved_timebar[1] = 100;
  level.step(1);
  // The first step covers 40 of the gap of 200, a fifth of it. The steps shrink with the gap, and
  // on the way up the value comes to rest at 296, four short of 300.
  EXPECT_EQ(PlayerProfile.saved_timebar[1], 140);
  level.step(60);
  EXPECT_EQ(PlayerProfile.saved_timebar[1], 296);
  const int e = 296, x0 = cx() - 190, y = height() - 37;
  // The samples sit 5 units inside each end of the fill, and the one that must miss it 30 units
  // past its end.
  EXPECT_TRUE(is_fill(game.pixel(x0 + 5, y)));
  EXPECT_TRUE(is_fill(game.pixel(x0 + e - 5, y)));
  EXPECT_FALSE(is_fill(game.pixel(x0 + e + 30, y))) << "the fill stops at the eased value";

  GameSession.timebar = 120;
  level.step(60);
  EXPECT_EQ(PlayerProfile.saved_timebar[1], 120) << "falling, it reaches the bar";
}

TEST_F(GameScreen, TheWarningBlinksOverTheBarOnlyBelow80) {
  level.enter(2, 3);
  level.close_difficulty();
  run_to_frame(240);
  AppState.pause_state = 1;
  // This is 340 units right of the bar's left end, beyond a fill of 60 or of 200, so the green
  // does not cover the glow being measured.
  const int x = cx() + 150, y = height() - 37;
  auto red_by_phase = [&](int value) {
    GameSession.timebar = value;
    // Both values are set, or the drawn fill would still be easing while the colours are sampled.
    PlayerProfile.saved_timebar[1] = value;
    int on = -1, off = -1;
    for (int i = 0; i < 30; ++i) {
      level.step(1);
      // Thirty steps in a row meet each phase once, wherever the counter starts, so both samples
      // get taken and neither stays at -1.
      const int phase = FrameClock.frame_count % 30;
      if (phase == 7) on = rgb_of(game.pixel(x, y)).r;
      if (phase == 20) off = rgb_of(game.pixel(x, y)).r;
    }
    return std::pair<int, int>(on, off);
  };
  const auto low = red_by_phase(60);
  EXPECT_GT(low.first, low.second + 15) << "a red glow on the rising half of its 30 frames";
  const auto high = red_by_phase(200);
  EXPECT_NEAR(high.first, high.second, 2);
}

struct ClockCase {
  const char* what;
  int level;
  // A plain function pointer: the lambdas in the table convert to it because they capture nothing.
  // They act through the global records.
  void (*hold)();
  bool counts;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.what; }

class LevelClock : public GameScreen, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(LevelClock, CountsOnlyWhileTheLevelRuns) {
  const ClockCase& c = GetParam();
  // The mark is global and one case sets it to 5, so it is cleared before the level and again at
  // the end.
  MinigameState.done = 0;
  level.enter(c.level, 3);
  level.close_difficulty();
  run_to_frame(230);
  // The clock has counted at least once by now, at frame 220, so the checks use the difference
  // from this value.
  const int seconds = PlayerProfile.level_seconds[1];
  game.call(c.hold);
  level.step(160);
  if (c.counts) {
    EXPECT_GE(PlayerProfile.level_seconds[1], seconds + 3);
  } else {
    EXPECT_EQ(PlayerProfile.level_seconds[1], seconds);
  }
  MinigameState.done = 0;
}

// The two minigame cases share level 5 and differ only in MinigameState.done, so it is the solved
// mark that stops the clock and not the kind of level.
INSTANTIATE_TEST_SUITE_P(
    Holds, LevelClock,
    ::testing::Values(ClockCase{"running", 2, [] {}, true},
                      ClockCase{"paused", 2, [] { AppState.pause_state = 1; }, false},
                      ClockCase{"popup", 2, [] { open_popup(298); }, false},
                      ClockCase{"won", 2, [] { GameSession.won_counter = 1; }, false},
                      ClockCase{"lost", 2, [] { GameSession.lost_counter = 1; }, false},
                      ClockCase{"minigame_solved", 5, [] { MinigameState.done = 5; }, false},
                      ClockCase{"minigame_running", 5, [] {}, true},
                      ClockCase{"last_ball_caught", 15, [] { GameSession.ball_done = 1; }, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(GameScreen, StarLimitIndicatorsPulseWithinFiveSecondsAndFadeOncePassed) {
  level.enter(2, 3);  // limits 30 and 50
  run_to_frame(36);   // the dialog stays open: the clock stands
  struct Case {
    int seconds;
    bool pulse1, fade1, pulse2, fade2;
  };
  // With limits 30 and 50, pulsing starts four seconds before a limit, at 26 and 46, and goes on
  // after it. Fading starts one second past it, at 31 and 51; at 30 exactly the limit still holds.
  const Case cases[] = {
      {25, false, false, false, false}, {26, true, false, false, false}, {30, true, false, false, false},
      {31, true, true, false, false},   {46, true, true, true, false},   {51, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    // The counters grow with each frame, so they start from 0 in each case; one step and then four
    // bring an active one to 5.
    GameSession.limit1_pulse = GameSession.limit1_fade = GameSession.limit2_pulse = GameSession.limit2_fade = 0;
    PlayerProfile.level_seconds[1] = c.seconds;
    clear_glows();
    level.step(1);
    // Counts the glows of image 4 straight after the first step. The pool was cleared just before
    // it, so they come from this step: 5 for each limit passed, 10 at 51 seconds.
    const int glows_after_one = [] {
      int n = 0;
      for (int s = 1; s <= GLOW_SLOTS; ++s) n += GlowPool.image[s] == 4;
      return n;
    }();
    level.step(4);
    EXPECT_EQ(GameSession.limit1_pulse, c.pulse1 ? 5 : 0);
    EXPECT_EQ(GameSession.limit1_fade, c.fade1 ? 5 : 0);
    EXPECT_EQ(GameSession.limit2_pulse, c.pulse2 ? 5 : 0);
    EXPECT_EQ(GameSession.limit2_fade, c.fade2 ? 5 : 0);
    // Each indicator that passed its limit sends up its sparks once.
    EXPECT_EQ(glows_after_one, 5 * ((c.fade1 ? 1 : 0) + (c.fade2 ? 1 : 0)));
  }
}

TEST_F(GameScreen, PointsMultiplyWithinACombo) {
  level.enter(2, 3);
  run_to_frame(5);
  PlayerProfile.score[1] = 1000;
  int score = 1000;
  // Returns what one call added to the score and moves the remembered score on, so calls can
  // follow each other. A score changed by other means must be copied into score first.
  auto points = [&](int p, int kind, int chain) {
    game.call([&] { add_points(p, 300, 400, kind, chain); });
    const int got = PlayerProfile.score[1] - score;
    score = PlayerProfile.score[1];
    return got;
  };
  EXPECT_EQ(points(100, 3, 1), 100) << "the first scoring of a combo counts single";
  EXPECT_EQ(GameSession.combo_timer, 50);
  // The timer stands at 50 after a scoring, so 49 frames leave the combo one frame to live.
  level.step(49);
  EXPECT_EQ(points(100, 3, 1), 200) << "49 frames later it is still the combo";
  // A call scores with the multiplier it finds, and chain 1 raises it for the next. The calls run
  // 1, 2, 3, 3: the third call still gains from the second, and the fourth stays at 300 because
  // the third had chain 0.
  EXPECT_EQ(points(100, 3, 0), 300);
  EXPECT_EQ(points(100, 3, 0), 300) << "chain 0 does not raise the multiplier";
  level.step(50);
  EXPECT_EQ(GameSession.combo_multiplier, 1) << "50 frames without points end it";
  EXPECT_EQ(points(100, 3, 1), 100);
  level.step(50);
  // The combo has run out and the multiplier is back at 1, so the whole factor of 2 comes from the
  // kind.
  EXPECT_EQ(points(1000, 55, 0), 2000) << "kinds 51 to 59 count double on a main-mode level";
  bool found = false;
  for (int i = 1; i <= FLOATING_NUMBER_SLOTS; ++i)
    if (FloatingNumbers.value[i] == 2000) {
      found = true;
      EXPECT_EQ(FloatingNumbers.kind[i], 9) << "the number's colour is kept within 1..9";
    }
  EXPECT_TRUE(found);

  // The combo runs down under a popup too.
  EXPECT_EQ(points(100, 3, 1), 100);
  game.call([] { open_popup(298); });
  level.step(50);
  EXPECT_EQ(GameSession.combo_multiplier, 1);

  level.enter(10, 3);  // match-3: no doubling
  run_to_frame(5);
  // Entering the level may have changed the score, and the old value would show up in the next
  // difference.
  score = PlayerProfile.score[1];
  EXPECT_EQ(points(1000, 55, 0), 1000);
}

TEST_F(GameScreen, DeveloperKeysWinTheLevel) {
  // wins tells whether the key wins the level. to_104 tells whether it also moves the player on to
  // level 104 with a star on the levels before it.
  struct Case {
    const char* what;
    int developer, level, key;
    bool lost;
    bool wins, to_104;
  };
  const Case cases[] = {
      {"F3 without developer mode", 0, 2, kF3, false, false, false},
      {"F3 on a main-mode level", 1, 2, kF3, false, true, false},
      {"F3 on a minigame level", 1, 5, kF3, false, true, false},
      {"F3 on a lost level", 1, 2, kF3, true, false, false},
      {"F4 on a main-mode level", 1, 7, kF4, false, true, true},
      {"F4 on a minigame level", 1, 10, kF4, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState.developer_mode = c.developer;
    // The F4 case leaves stars behind in the global profile, which would spoil the star checks of
    // the case after it.
    for (int l = 1; l <= 200; ++l) PlayerProfile.level_stars[1][l] = 0;
    level.enter(c.level, 3);
    level.step(3);
    if (c.lost) GameSession.lost_counter = 1;
    game.key(c.key, true);
    level.step(1);
    // Released after one frame, so that the next case does not begin with the key still down.
    game.key(c.key, false);
    EXPECT_EQ(GameSession.won_counter > 0, c.wins);
    EXPECT_EQ(PlayerProfile.highest_level[1], c.to_104 ? 104 : c.level);
    EXPECT_EQ(PlayerProfile.current_level[1], c.to_104 ? 104 : c.level);
    EXPECT_EQ(GameSession.selected_level, c.to_104 ? 104 : c.level);
    EXPECT_EQ(PlayerProfile.level_stars[1][1], c.to_104 ? 1 : 0);
    // Stars 1 and 103 stand for the two ends of the range that F4 fills; 104, the level it leads
    // to, must stay without one.
    EXPECT_EQ(PlayerProfile.level_stars[1][103], c.to_104 ? 1 : 0);
    EXPECT_EQ(PlayerProfile.level_stars[1][104], 0);
  }
}

TEST_F(GameScreen, ThePauseButtonAndEscOpenTheInGameMenu) {
  level.enter(2, 3);
  level.close_difficulty();
  run_to_frame(100);
  game.mouse_layout(cx() - 437, height() - 50);
  game.click();
  level.step(1);
  EXPECT_EQ(PopupState.id, 298);

  level.enter(12, 3);
  level.close_difficulty();
  run_to_frame(100);
  game.key(kEsc, true);
  level.step(1);
  game.key(kEsc, false);
  EXPECT_EQ(PopupState.id, 298);

  // Once the level is won, neither reacts.
  level.enter(2, 3);
  level.close_difficulty();
  run_to_frame(100);
  // The button and the key are then both used in one frame, so a single check on the popup covers
  // both.
  GameSession.won_counter = 1;
  game.mouse_layout(cx() - 437, height() - 50);
  game.click();
  game.key(kEsc, true);
  level.step(1);
  game.key(kEsc, false);
  EXPECT_EQ(PopupState.id, 0);
}

TEST_F(GameScreen, AClickOnThePauseOverlayResumesAndDropsTheResumeMark) {
  level.enter(2, 3);
  level.close_difficulty();
  run_to_frame(100);
  AppState.pause_state = 1;
  PlayerProfile.saved_game[1] = 1;  // as the loss of focus saved it
  level.step(3);
  // Three steps without a change of the level's frame show that the pause holds, before the click
  // ends it.
  EXPECT_EQ(GameSession.game_frame, 100);
  game.click();
  level.step(1);
  EXPECT_EQ(AppState.pause_state, -1);
  EXPECT_EQ(PlayerProfile.saved_game[1], 0);

  // Under a popup the game screen leaves the mark alone.
  game.call([] { open_popup(298); });
  AppState.pause_state = 1;
  PlayerProfile.saved_game[1] = 1;
  game.click();
  level.step(1);
  EXPECT_EQ(PlayerProfile.saved_game[1], 1);
}

TEST_F(GameScreen, TheMainModeHudShowsItsSignsAndPictures) {
  level.enter(2, 3);
  for (const TImage* image : {&GameHudImages.back, &GameHudImages.front, &GameHudImages.points_sign,
                              &GameHudImages.time_sign, &GameHudImages.timer, &GameHudImages.timer_fill_end,
                              &GameHudImages.timer_fill_1, &GameHudImages.timer_fill_10, &GameHudImages.timer_warn})
    EXPECT_TRUE(*image);
  EXPECT_FLOAT_EQ(ImageHandleX(GameHudImages.timer_fill_end), 20);
  // The three fill pieces share the vertical handle 34, so pieces drawn at one height line up.
  EXPECT_FLOAT_EQ(ImageHandleY(GameHudImages.timer_fill_end), 34);
  EXPECT_FLOAT_EQ(ImageHandleX(GameHudImages.timer_fill_1), 0);
  EXPECT_FLOAT_EQ(ImageHandleY(GameHudImages.timer_fill_1), 34);
  EXPECT_FLOAT_EQ(ImageHandleX(GameHudImages.timer_fill_10), 0);
  EXPECT_FLOAT_EQ(ImageHandleY(GameHudImages.timer_fill_10), 34);
  for (const std::string& line : game.output()) EXPECT_EQ(line.find("error"), std::string::npos) << line;

  // The score sign's plaque, right of the board, brighter than the sky.
  level.step(40);
  const Rgb sign = rgb_of(game.pixel(cx() + 438, height() - 190 - 30));
  level.enter(5, 3);  // a tile puzzle: the minigame frame draws its own
  level.step(40);
  const Rgb none = rgb_of(game.pixel(cx() + 438, height() - 190 - 30));
  EXPECT_TRUE(sign.r != none.r || sign.g != none.g || sign.b != none.b);
}

// The star-limit indicators draw the map's game star, which the game screen
// borrows: taking the picture from the map takes it off the indicators.
TEST_F(GameScreen, TheStarLimitIndicatorsDrawTheMapsGameStar) {
  Settings.layered_background = 0;  // one still picture behind: no insects pass
  level.enter(2, 3);
  // The difficulty dialog, left open, holds the level at frame 36. Neighbouring frames can then be
  // compared pixel by pixel.
  run_to_frame(36);
  const int x = cx() - 445 - 15, y = height() - 380 - 30;  // the first indicator's left star
  level.step(1);
  const uint32_t with_star = game.pixel(x, y) & 0xFFFFFF;
  const TImage star = MapImages.game_star;
  ASSERT_TRUE(star);
  // Nothing between here and the line that puts the picture back can end the test early, so the
  // map's global is not left empty.
  MapImages.game_star = nullptr;
  level.step(1);
  const uint32_t without = game.pixel(x, y) & 0xFFFFFF;
  MapImages.game_star = star;
  // The third picture must equal the first. That rules out movement in the scene as the cause of
  // the difference seen without the star.
  level.step(1);
  EXPECT_EQ(game.pixel(x, y) & 0xFFFFFF, with_star) << "the frame stands still otherwise";
  EXPECT_NE(with_star, without);
}

TEST_F(GameScreen, EachLevelHasTheBackgroundAndMusicOfItsPlaceInTheStage) {
  gamelevel::distinct_music(game);
  // Tracks are told apart by their length in frames, so two of equal length would make the checks
  // below meaningless.
  ASSERT_NE(gamelevel::track_frames("game1.ogg"), gamelevel::track_frames("game2.ogg"));
  struct Case {
    int level, background;
    const char* track;
  };
  // Levels 1 to 105 follow (level - 1) % 5 + 1: 6 gives 1, 10 gives 5, 104 gives 4. Level 106
  // would give 1 but has background 0 and keeps the music as it was.
  const Case cases[] = {{106, 0, nullptr},       {1, 1, "game1.ogg"},  {2, 2, "game2.ogg"},   {3, 3, "game3.ogg"},
                        {4, 4, "rain.ogg"},      {5, 5, "game2.ogg"},  {6, 1, "game1.ogg"},   {10, 5, "game2.ogg"},
                        {104, 4, "rain.ogg"},    {105, 5, "game2.ogg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const TSound before = SoundBank.music_sound;
    // Cleared before each level, so a number printed for an earlier case cannot satisfy the
    // search.
    game.clear_output();
    level.enter(c.level, 3);
    EXPECT_EQ(GameBackground.number, c.background);
    // The background number is printed, before the mode's own set-up lines.
    const auto& out = game.output();
    EXPECT_NE(std::find(out.begin(), out.end(), std::to_string(c.background)), out.end())
        << "the background is printed";
    if (c.track) {
      ASSERT_TRUE(SoundBank.music_sound);
      EXPECT_EQ(SoundFrames(SoundBank.music_sound), gamelevel::track_frames(c.track));
    } else {
      EXPECT_EQ(SoundBank.music_sound, before) << "background 0 starts no music";
    }
  }
}

// ---------------------------------------------------------------------------
// Resuming a level left while it ran.

class Resume : public GameScreen {
 protected:
  void SetUp() override {
    // The base class starts the game and must come first. The map's own entry routine is then
    // replaced by one that just switches the screen and fades in.
    GameScreen::SetUp();
    // Leaving for the map ends the level's frames.
    screen_routine(SCREEN_MAP)->inst = [](int) {
      ScreenState.screen_id = SCREEN_MAP;
      fade_in_start();
    };
  }

  // Plays the level to its frame 400 at difficulty 4 and leaves it for the
  // map with the resume mark set, as leaving through the in-game menu does.
  void play_and_leave(int l) {
    // A mark left from an earlier round would make enter resume that level instead of starting it
    // with a full bar.
    PlayerProfile.saved_game[1] = 0;  // started afresh
    level.enter(l, 4);
    level.close_difficulty();
    run_to_frame(400);
    PlayerProfile.saved_game[1] = 1;
    goto_screen(SCREEN_MAP, 0);
    level.step(20);
    ASSERT_EQ(ScreenState.screen_id, SCREEN_MAP);
    // Read after the screen has changed, because the level's frames may go on while it is being
    // left; these are the values a resume must bring back.
    left_bar = GameSession.timebar;
    left_seconds = PlayerProfile.level_seconds[1];
  }
  int left_bar = 0, left_seconds = 0;
};

TEST_F(Resume, ANewLevelStartsWithAFullBarAndNoSeconds) {
  level.prepare_player(2, 3);
  // Without the mark, the planted bar of 77 and the 33 seconds must both be dropped.
  PlayerProfile.saved_game[1] = 0;
  PlayerProfile.saved_timebar[1] = 77;
  PlayerProfile.level_seconds[1] = 33;
  level.reenter();
  EXPECT_EQ(GameSession.timebar, 380);
  EXPECT_EQ(PlayerProfile.saved_timebar[1], 380);
  EXPECT_EQ(PlayerProfile.level_seconds[1], 0);
}

TEST_F(Resume, InTheSameRunAMainModeOrBallLevelGoesOnWithItsBarAndSeconds) {
  for (int l : {2, 15}) {
    SCOPED_TRACE(l);
    play_and_leave(l);
    // The bar has to lie between the floor of 150 and the full 380, or a resume could not be told
    // from a raised or a fresh bar. At 2 frames a unit, frames 220 to 400 take about 90 units and
    // leave about 290.
    ASSERT_GE(left_bar, 150);
    ASSERT_LT(left_bar, 380);
    level.reenter();
    EXPECT_EQ(PlayerProfile.saved_game[1], 0) << "the mark is used up";
    level.close_difficulty();
    EXPECT_EQ(GameSession.timebar, left_bar);
    EXPECT_EQ(PlayerProfile.level_seconds[1], left_seconds);
  }
}

TEST_F(Resume, ABarLeftBelow150ComesBackAt150) {
  play_and_leave(2);
  // The live bar and its drawn value are both put below the floor after leaving, and both must
  // come back at 150.
  GameSession.timebar = 60;
  PlayerProfile.saved_timebar[1] = 64;
  level.reenter();
  EXPECT_EQ(GameSession.timebar, 150);
  EXPECT_EQ(PlayerProfile.saved_timebar[1], 150);
}

TEST_F(Resume, AfterARestartTheBarIs150OnceTheDifficultyDialogCloses) {
  // A fresh run: the live bar is 0; the profile holds the mark.
  level.prepare_player(2, 3);
  PlayerProfile.saved_game[1] = 1;
  // The saved 300 must not come back as the bar: the live bar of 0 decides, raised to the floor of
  // 150. The seconds do come from the profile.
  PlayerProfile.saved_timebar[1] = 300;
  PlayerProfile.level_seconds[1] = 17;
  level.reenter();
  EXPECT_EQ(GameSession.timebar, 150) << "at the floor before the dialog, which keeps it";
  level.close_difficulty();
  EXPECT_EQ(GameSession.timebar, 150);
  EXPECT_EQ(PlayerProfile.saved_timebar[1], 150);
  EXPECT_EQ(PlayerProfile.level_seconds[1], 17);
}

TEST_F(Resume, TheLiveBarOfAnotherPlayerOrLevelIsNotTakenOver) {
  struct Case {
    const char* what;
    int slot, level;
  };
  // Each case differs from the level just left in one thing, the slot or the level, so each
  // condition is tested alone.
  const Case cases[] = {{"another player", 2, 2}, {"another level", 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    play_and_leave(2);
    ASSERT_GT(left_bar, 150);
    level.prepare_player(c.level, 3, 0, c.slot);
    PlayerProfile.saved_game[c.slot] = 1;
    // A saved value above the floor, as the live bar is too. A result of 150 therefore shows that
    // neither was taken over.
    PlayerProfile.saved_timebar[c.slot] = 320;
    level.reenter();
    level.close_difficulty();
    EXPECT_EQ(GameSession.timebar, 150) << "as after a restart";
    // play_and_leave works on slot 1, so the next round needs that player back.
    Settings.current_player = 1;
  }
}

}  // namespace
