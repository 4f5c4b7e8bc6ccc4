// The difficulty dialog and the win and lose sequences through the real
// frame loop: the timeline of a win, the star values, unlocking, the save,
// the screen that follows; the lose sequence and its buttons.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/map.h"
#include "gameplay/game.h"
#include "gameplay/outcome.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/level.h"
#include "platform/audio.h"
#include "platform/image.h"
#include "platform/text.h"
#include "services/backgrounds.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "tests/support/gamelevel.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"
#include "tests/support/params.h"

namespace fs = std::filesystem;
using gamelevel::cx;
using gamelevel::cy;
using harness::Harness;

namespace {

constexpr int kEsc = 27;

// Fixture for one level played by player 1. The tests write straight to the game's globals, such
// as PlayerProfile and GameSession, and then step frames, so a written value takes effect in the
// next frame that reads it. Profile arrays are indexed by player slot first: level_stars[1][2] is
// level 2 of player 1.
class Outcome : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works on a game that did not
  // start.
  void SetUp() override { ASSERT_TRUE(game.start()); }

  // A level entered, its difficulty dialog closed, the win started as the
  // minigame-info dialog starts it.
  void win(int l, int difficulty, int seconds) {
    level.enter(l, difficulty);
    level.close_difficulty();
    // The first frame of the win copies this into time_taken, so it has to be set before the next
    // step.
    PlayerProfile.level_seconds[1] = seconds;
    // Starts the win without playing the board empty: the next frame leaves the counter at 2.
    GameSession.won_counter = 1;
  }
  // Runs to the given won counter, then a click in the next frame.
  void click_at(int counter) {
    // The counter rises by one a frame, so the click is handled in the frame that ends at the
    // given value: click_at(51) waits for 50, clicks and steps to 51.
    level.run_until([counter] { return GameSession.won_counter >= counter - 1; }, 800);
    // If the counter is already past the wanted value, the wait ends at once and this check fails.
    // The assertion leaves the helper alone; the calling test goes on.
    ASSERT_EQ(GameSession.won_counter, counter - 1);
    game.click();
    level.step(1);
  }
  void lose(int l) {
    level.enter(l, 3);
    level.close_difficulty();
    // The time bar is emptied well into the level and the game itself has to notice it, as
    // lost_counter is not written here. On return the counter stands at 2, the end of the loss's
    // first frame.
    level.run_until([] { return GameSession.game_frame >= 230; }, 400);
    GameSession.timebar = 0;
    level.run_until([] { return GameSession.lost_counter > 0; }, 120);
    ASSERT_GT(GameSession.lost_counter, 0);
  }
  fs::path profile_file() const { return game.save_folder() / "players1.ppp"; }
  // The stars of a level as the profile file holds them.
  int stars_in_file(int l) const {
    const std::string bytes = Harness::bytes_of(profile_file());
    // The levels lie 8 bytes apart and the first four of them are the stars: level 2 is read at
    // 296 + 8 = 304. A file that ends too early gives -1, which cannot be mistaken for 0 stars.
    const size_t at = 296 + static_cast<size_t>(l - 1) * 8;
    if (bytes.size() < at + 4) return -1;
    int32_t v;
    // Copied because the offset in the string promises no alignment for an int; the bytes are
    // taken in the machine's own order.
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }

  // Must stay above level, which is built from it: members are initialised in the order of their
  // declaration and destroyed in reverse.
  Harness game;
  gamelevel::GameLevel level{game};
};

// ---------------------------------------------------------------------------
// The difficulty dialog.

TEST_F(Outcome, ARowOfTheDifficultyDialogChoosesItsDifficulty) {
  level.enter(2, 3);
  level.run_until([] { return PopupState.level == 16; }, 80);
  ASSERT_EQ(PopupState.id, 777);
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    // The rows count from the bottom up: row 1 lies at cy + 132 and row 4 at cy - 57.
    const int y = cy() + 195 - 63 * i;
    game.mouse_layout(cx() + 300, y);  // beside the row
    game.click();
    level.step(1);
    // In the first pass nothing has been chosen, so the 3 given to enter() still stands;
    // afterwards it is the row of the pass before.
    EXPECT_EQ(PlayerProfile.difficulty[1], i == 1 ? 3 : i - 1) << "a click beside the rows chooses nothing";
    // Read while the pointer is still beside the row. Taken after the move and the step, it would
    // already show the lit row and the comparison would prove nothing.
    const uint32_t plain = game.pixel(cx() - 200, y);
    game.mouse_layout(cx() - 200, y);
    level.step(1);
    EXPECT_NE(game.pixel(cx() - 200, y), plain) << "the hovered row lights up";
    game.click();
    level.step(1);
    EXPECT_EQ(PlayerProfile.difficulty[1], i);
    EXPECT_EQ(PopupState.direction, 1) << "choosing does not close the dialog";
  }
  EXPECT_EQ(GameSession.game_frame, 36);
}

// One bar below 150 is enough to set both to 150, so a high partner comes down: live 100 and saved
// 300 both end at 150. A bar at exactly 150 does not count as low, and 200 with 250 stays as it
// is.
TEST_F(Outcome, ClosingTheDifficultyDialogLiftsABarBelow150) {
  struct Case {
    const char* what;
    bool by_esc;
    int live, saved, live_after, saved_after;
  };
  const Case cases[] = {
      {"live bar low, button", false, 100, 300, 150, 150},
      {"saved bar low, Esc", true, 300, 90, 150, 150},
      {"both high", false, 200, 250, 200, 250},
      {"both at 150, Esc", true, 150, 150, 150, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    level.enter(2, 3);
    level.run_until([] { return PopupState.level == 16; }, 80);
    // Written once the dialog is open, so these values replace what entering the level gave the
    // bars before the closing looks at them.
    GameSession.timebar = c.live;
    PlayerProfile.saved_timebar[1] = c.saved;
    if (c.by_esc) {
      game.key(kEsc, true);
    } else {
      game.mouse_layout(cx(), cy() + 218);
      game.click();
    }
    level.step(1);
    // Released after the frame that handled it, so that the next case begins with the key up.
    game.key(kEsc, false);
    EXPECT_EQ(PopupState.direction, 2);
    EXPECT_EQ(GameSession.timebar, c.live_after);
    EXPECT_EQ(PlayerProfile.saved_timebar[1], c.saved_after);
    level.run_until([] { return PopupState.level == 0; }, 30);
    level.step(2);
    EXPECT_GT(GameSession.game_frame, 36) << "the level goes on";
  }
}

// The window's close button while the dialog is open: the quit dialog takes
// its place, and refused it gives the difficulty dialog back; the level
// waits for it and runs at the difficulty chosen there.
TEST_F(Outcome, AfterARefusedQuitTheDifficultyDialogComesBack) {
  level.enter(2, 3);
  level.run_until([] { return PopupState.level == 16; }, 80);
  ASSERT_EQ(PopupState.id, POPUP_DIFFICULTY);
  game.close_request();
  level.step(1);
  ASSERT_EQ(PopupState.id, POPUP_QUIT);
  level.run_until([] { return PopupState.level == 16; }, 20);
  level.click_at(cx() - 110, cy() + 200);  // no
  EXPECT_EQ(PopupState.id, POPUP_DIFFICULTY);
  // The dialog comes back fully open, with no second fade-in to wait for.
  EXPECT_EQ(PopupState.level, 16);
  level.step(30);
  EXPECT_EQ(PopupState.id, POPUP_DIFFICULTY) << "it stays until closed";
  EXPECT_EQ(GameSession.game_frame, 36) << "the level waits for it";
  level.click_at(cx() - 200, cy() + 195 - 63 * 4);
  EXPECT_EQ(PlayerProfile.difficulty[1], 4);
  level.click_at(cx(), cy() + 218);
  EXPECT_EQ(PopupState.direction, 2);
  level.run_until([] { return PopupState.level == 0; }, 30);
  level.run_until([] { return GameSession.game_frame >= 300; }, 400);
  const int bar = GameSession.timebar;
  level.step(20);
  EXPECT_EQ(GameSession.timebar, bar - 10) << "difficulty 4: one unit every second frame";
}

// ---------------------------------------------------------------------------
// The win.

TEST_F(Outcome, TheWinRunsItsTimelineAndEndsByItselfAt700) {
  // Gives the tracks lengths of their own. The win music is recognised below by its number of
  // sound frames, so two tracks of one length could not be told apart.
  gamelevel::distinct_music(game);
  win(2, 4, 20);  // within the first limit at difficulty 4: five stars and the gold one
  const TSound before = SoundBank.music_sound;
  level.step(1);
  EXPECT_EQ(GameSession.won_counter, 2);
  ASSERT_NE(SoundBank.music_sound, before);
  EXPECT_EQ(SoundFrames(SoundBank.music_sound), gamelevel::track_frames("win.wav")) << "the win music";
  // The first win frame puts the panel and the lines at their starting places, where they wait for
  // their own start frames.
  EXPECT_FLOAT_EQ(GameSession.win_panel_y, static_cast<float>(cy()));
  for (int j = 1; j <= 4; ++j) EXPECT_FLOAT_EQ(GameSession.win_line_x[j], -1000);
  EXPECT_EQ(GameSession.time_taken, 20);
  // If the time were read again, 99 seconds would miss both limits (30 and 50) and the rating
  // would be 4 + 1 = 5 instead of 7.
  PlayerProfile.level_seconds[1] = 99;  // the time taken is fixed now
  EXPECT_EQ(GameSession.win_rating, 7);

  float line1 = 0;
  level.run_until([&] {
    if (GameSession.won_counter == 150) line1 = GameSession.win_line_x[1];
    return GameSession.won_counter == 151;
  }, 200);
  EXPECT_FLOAT_EQ(line1, -1000) << "line 1 waits until its start frame";
  EXPECT_GT(GameSession.win_line_x[1], -1000);
  EXPECT_LT(GameSession.win_panel_y, static_cast<float>(cy())) << "the panel rises from frame 151";

  auto sparkles = [] {
    int n = 0;
    for (int s = 1; s <= EFFECT_SLOTS; ++s) n += EffectPool.kind[s] == 904;
    return n;
  };
  level.run_until([] { return GameSession.won_counter == 294; }, 200);
  EXPECT_EQ(sparkles(), 0);
  level.step(1);
  EXPECT_GT(sparkles(), 0) << "the first big star lands in a fountain at 295";

  // From 295 to 700 is 405 frames, within the 500 allowed. No click is sent, so the sequence has
  // to end of itself.
  level.run_until([] { return GameSession.win_finished == 1; }, 500);
  EXPECT_EQ(GameSession.won_counter, 700);
  EXPECT_EQ(GameSession.time_taken, 20);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_MAP);
  // The stored value is the rating less one: 7 is stored as 6, which stands for five stars and the
  // gold one.
  EXPECT_EQ(PlayerProfile.level_stars[1][2], 6);
  EXPECT_EQ(GameSession.stars_anim_level, 2);

  // The sounds by won counter.
  std::map<int, std::set<int>> sounds;
  // Gathers the sounds under the won counter of their frame and leaves out the frames before the
  // win. Below, sounds[frame] creates an empty set for a counter without a record, so a missing
  // frame shows up as a failed check.
  for (const auto& r : level.records())
    if (r.won > 0) sounds[r.won].insert(r.sounds.begin(), r.sounds.end());
  for (int frame : {150, 170, 190, 210}) EXPECT_TRUE(sounds[frame].count(5)) << frame;
  // The stars land 25 frames apart from 295 on, each with its own sound: star 1 plays 59 and star
  // 5 plays 63.
  const int landings[] = {295, 320, 345, 370, 395};
  for (int s = 1; s <= 5; ++s) EXPECT_TRUE(sounds[landings[s - 1]].count(58 + s)) << "star " << s;
  EXPECT_TRUE(sounds[440].count(64)) << "the gold star";
  // The sum over the whole win shows that sound 5 came at the four frames checked above and at no
  // other.
  int fives = 0;
  for (const auto& [frame, ids] : sounds) fives += ids.count(5);
  EXPECT_EQ(fives, 4);
}

// One frame after the key the counter is 2, just as after win(), and a click at 51 ends this win
// too.
TEST_F(Outcome, TheDeveloperKeyStartsTheSameWin) {
  AppState.developer_mode = 1;
  level.enter(2, 3);
  level.close_difficulty();
  game.key(114, true);
  level.step(1);
  game.key(114, false);
  EXPECT_EQ(GameSession.won_counter, 2);
  click_at(51);
  EXPECT_EQ(GameSession.win_finished, 1);
}

TEST_F(Outcome, AClickEndsTheWinOnlyAfterFrame50AndStillStoresTheFullRating) {
  win(2, 3, 10);  // 3 + 3 - 1 = 5 stars
  click_at(50);
  EXPECT_EQ(GameSession.win_finished, 0) << "too early";
  EXPECT_EQ(PlayerProfile.level_stars[1][2], 0);
  // The counter stands at 50 now, so this click falls in the frame that ends at 51 and is
  // accepted.
  game.click();
  level.step(1);
  EXPECT_EQ(GameSession.won_counter, 51);
  EXPECT_EQ(GameSession.win_finished, 1);
  // The first big star would land at 295, yet all 5 stars are stored at 51: the value comes from
  // the rating and not from the stars shown so far.
  EXPECT_EQ(PlayerProfile.level_stars[1][2], 5);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_MAP);
}

// The big stars of the win: as many fly in as the rating earns (at most
// five), each landing with its own sound; the gold one only at 7, over the
// middle star. Plain pictures of their own colours stand in for the stars.
struct BigStarCase {
  const char* name;
  int difficulty, seconds, rating;
};

// GoogleTest finds this through the namespace of the type and uses it to print a failing case by
// name; without it the struct would appear as raw bytes.
void PrintTo(const BigStarCase& c, std::ostream* os) { *os << c.name; }

class BigStars : public Outcome, public ::testing::WithParamInterface<BigStarCase> {};

TEST_P(BigStars, FlyInByTheRatingAndTheGoldOneOnlyAtSeven) {
  const BigStarCase& c = GetParam();
  const fs::path dir = game.program_folder() / "data" / "plain";
  fs::create_directories(dir);
  // Writes a solid 40 x 40 picture and loads it through the game's own loader. A fatal assertion
  // cannot stand in a function that returns a value, hence EXPECT here and the ASSERT on the three
  // pictures below.
  auto plain = [&](const char* name, uint32_t colour) {
    EXPECT_TRUE(testpics::write_png_rgba(dir / name, 40, 40, testpics::filled(40, 40, colour)));
    SetAutoMidHandle(1);
    return LoadIm(U"data\\plain\\" + FromUtf8(name));
  };
  MapImages.game_star = plain("star.png", testpics::argb(255, 0, 0));
  MapImages.game_star_empty = plain("empty.png", testpics::argb(0, 0, 255));
  MapImages.game_star_gold = plain("gold.png", testpics::argb(0, 255, 0));
  ASSERT_TRUE(MapImages.game_star && MapImages.game_star_empty && MapImages.game_star_gold);

  win(2, c.difficulty, c.seconds);  // level 2: limits 30 and 50 seconds
  // 460 lies after the last landing, the gold star at 440, and well before the end at 700, so the
  // stars are in place and their sounds recorded.
  level.run_until([] { return GameSession.won_counter >= 460; }, 500);
  ASSERT_EQ(GameSession.win_rating, c.rating);
  auto channel = [&](int x, int y) {
    const uint32_t p = game.pixel(x, y);
    const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    // Gives a letter for a nearly pure colour, one channel above 200 and the other two below 60.
    // Anything else becomes '?', which no expectation matches.
    return r > 200 && g < 60 && b < 60 ? 'r' : g > 200 && r < 60 && b < 60 ? 'g' : b > 200 && r < 60 && g < 60 ? 'b' : '?';
  };
  std::set<int> sounds;
  for (const auto& r : level.records())
    if (r.won > 0) sounds.insert(r.sounds.begin(), r.sounds.end());
  for (int s = 1; s <= 5; ++s) {
    SCOPED_TRACE(s);
    // The stars that fly in are the rating less one, limited by the five places: rating 4 fills
    // places 1 to 3, while 6 and 7 both fill all five.
    const bool earned = s < c.rating;
    const char expected = s == 3 && c.rating == 7 ? 'g' : earned ? 'r' : 'b';
    // The places are 80 apart around the middle: star 1 at cx - 160, star 3 at cx, star 5 at cx +
    // 160.
    EXPECT_EQ(channel(cx() - 240 + 80 * s, 590), expected);
    EXPECT_EQ(sounds.count(58 + s), earned ? 1u : 0u) << "its landing sound";
  }
  EXPECT_EQ(sounds.count(64), c.rating == 7 ? 1u : 0u) << "the gold star's sound";
}

// The rating is the difficulty plus 3, 2 or 1 for the time, so difficulty 1 at 60 seconds gives 1
// + 1 = 2. Rating 6 comes up in two ways, 3 + 3 and 4 + 2, and neither may bring the gold star.
INSTANTIATE_TEST_SUITE_P(Ratings, BigStars,
                         ::testing::Values(BigStarCase{"rating_2", 1, 60, 2},
                                           BigStarCase{"rating_4", 2, 40, 4}, BigStarCase{"rating_5", 4, 60, 5},
                                           BigStarCase{"rating_6_at_difficulty_3", 3, 20, 6},
                                           BigStarCase{"rating_6_at_difficulty_4", 4, 40, 6},
                                           BigStarCase{"rating_7", 4, 20, 7}),
                         [](const ::testing::TestParamInfo<BigStarCase>& info) { return std::string(info.param.name); });

class StarValues : public Outcome, public ::testing::WithParamInterface<int> {};

TEST_P(StarValues, AreTheDifficultyPlusTheTimeRatingLessOne) {
  const int d = GetParam();
  // Level 2's limits are 30 and 50 seconds; a time equal to a limit earns it.
  const struct {
    int seconds, rating;
  } times[] = {{0, 3}, {30, 3}, {31, 2}, {50, 2}, {51, 1}, {900, 1}};
  for (const auto& t : times) {
    SCOPED_TRACE(t.seconds);
    // Stored stars give way only to more, so a leftover would hide a lower result: at difficulty
    // 1, 30 seconds store 3 stars, which the 2 for 31 seconds would not replace.
    for (int l = 1; l <= 200; ++l) PlayerProfile.level_stars[1][l] = 0;
    win(2, d, t.seconds);
    click_at(51);
    EXPECT_EQ(GameSession.win_rating, d + t.rating);
    EXPECT_EQ(PlayerProfile.level_stars[1][2], d + t.rating - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Difficulties, StarValues, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "difficulty_" + std::to_string(info.param); });

TEST_F(Outcome, StoredStarsAreReplacedOnlyByMore) {
  struct Case {
    int stored, difficulty, seconds, after;
    bool animates;
  };
  // The wins are worth 3 against 5 stored, 3 against 3, 4 against 2 and 1 against 0. Equal is not
  // more, so the second case keeps its stars and starts no animation.
  const Case cases[] = {{5, 1, 10, 5, false}, {3, 2, 40, 3, false}, {2, 3, 40, 4, true}, {0, 1, 99, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    PlayerProfile.level_stars[1][2] = c.stored;
    win(2, c.difficulty, c.seconds);
    click_at(51);
    EXPECT_EQ(PlayerProfile.level_stars[1][2], c.after);
    EXPECT_EQ(GameSession.stars_anim_level, c.animates ? 2 : 0);
  }
}

TEST_F(Outcome, WinningTheFurthestLevelUnlocksTheNextOne) {
  struct Case {
    const char* what;
    int level, highest;
    int highest_after;
  };
  const Case cases[] = {
      {"the furthest level", 7, 7, 8},
      {"an older level", 4, 9, 9},
      {"the last map level", 105, 105, 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    level.prepare_player(c.level, 3, c.highest);
    // Level 1 as a new player has it, level 3 opened before, the others
    // still locked (the map opens those below the highest when entered).
    for (int l = 1; l <= 200; ++l) PlayerProfile.level_unlock[1][l] = 0;
    PlayerProfile.level_unlock[1][1] = 201;
    PlayerProfile.level_unlock[1][3] = 90;
    // Empties the captured output, so that the line looked for below can come from this case only.
    game.clear_output();
    level.reenter();
    level.close_difficulty();
    GameSession.won_counter = 1;
    click_at(51);
    const bool unlocked = c.highest_after > c.highest;
    EXPECT_EQ(PlayerProfile.highest_level[1], c.highest_after);
    EXPECT_EQ(PlayerProfile.current_level[1], unlocked ? c.level + 1 : c.level);
    EXPECT_EQ(GameSession.selected_level, unlocked ? c.level + 1 : c.level);
    // Three kinds of unlock value meet here: the new level starts at 1, a level below it that was
    // still locked is set to 50, and the levels opened before keep their 201 and 90.
    EXPECT_EQ(PlayerProfile.level_unlock[1][c.highest + 1], unlocked ? 1 : 0);
    EXPECT_EQ(PlayerProfile.level_unlock[1][1], 201);
    EXPECT_EQ(PlayerProfile.level_unlock[1][3], 90);
    EXPECT_EQ(PlayerProfile.level_unlock[1][2], unlocked ? 50 : 0) << "locked levels below it open";
    bool said = false;
    for (const std::string& line : game.output()) said = said || line == "unlock 1 new level";
    EXPECT_EQ(said, unlocked);
  }
}

TEST_F(Outcome, AWinAtTheLastLevelOfTheTablesUnlocksNothingBeyondThem) {
  level.prepare_player(200, 3, 200);
  // Called directly, with 200 as both the current and the highest level, so the step to 201 has to
  // be refused.
  game.call([] { unlock_next_level(); });
  EXPECT_EQ(PlayerProfile.highest_level[1], 200);
  EXPECT_EQ(PlayerProfile.current_level[1], 200);
  EXPECT_EQ(GameSession.selected_level, 200);
  // One level below still counts up.
  level.prepare_player(199, 3, 199);
  PlayerProfile.level_unlock[1][200] = 0;
  game.call([] { unlock_next_level(); });
  EXPECT_EQ(PlayerProfile.highest_level[1], 200);
  EXPECT_EQ(PlayerProfile.level_unlock[1][200], 1);
}

TEST_F(Outcome, TheWinSavesTheProfileOnce) {
  win(2, 3, 10);
  // A resumable game and some points, both of which the end of the win has to clear.
  PlayerProfile.saved_game[1] = 1;
  GameSession.level_points = 345;
  level.run_until([] { return GameSession.won_counter >= 40; }, 100);
  // Removes what was saved up to now, so the file found after the click was written by the end of
  // the win.
  fs::remove(profile_file());
  click_at(60);
  ASSERT_TRUE(fs::exists(profile_file()));
  EXPECT_EQ(stars_in_file(2), 5);
  EXPECT_EQ(PlayerProfile.saved_game[1], 0);
  EXPECT_EQ(GameSession.level_points, 0);
  fs::remove(profile_file());
  level.step(60);
  EXPECT_FALSE(fs::exists(profile_file())) << "the sequence stores and saves only once";
}

TEST_F(Outcome, TheArtifactTentFollowsEveryFifthLevel) {
  const struct {
    int level, screen;
  } cases[] = {{4, SCREEN_MAP}, {5, SCREEN_TENT}, {10, SCREEN_TENT}, {14, SCREEN_MAP}, {15, SCREEN_TENT},
               {105, SCREEN_TENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    win(c.level, 3, 10);
    click_at(51);
    EXPECT_EQ(ScreenState.target_screen, c.screen);
  }
}

TEST_F(Outcome, AClearedMainModeBoardStartsTheWin) {
  // This count has to arrive in items_removed when the win starts, as the 4 relics set below have
  // to arrive in relics_collected.
  StonePreviews.colour_stones[2] = 37;
  level.enter(2, 3, false);
  // The board is cleared: only the floor row is left.
  for (int j = 1; j <= STONE_ENTRIES; ++j)
    if (PlayerProfile.stone_type[1][j] != 10) PlayerProfile.stone_type[1][j] = 0;
  PlayerProfile.level_relics[1] = 4;
  level.close_difficulty();
  level.run_until([] { return GameSession.won_counter > 0; }, 200);
  EXPECT_EQ(GameSession.game_frame, 101) << "not before frame 101";
  EXPECT_EQ(PlayerProfile.items_removed[1], 37);
  EXPECT_EQ(PlayerProfile.relics_collected[1], 4);

  // A minigame level is not won by the main mode's count.
  level.enter(5, 3, false);
  StoneBoard.stones_left = 0;
  level.close_difficulty();
  level.step(80);
  EXPECT_EQ(GameSession.won_counter, 0);
  // A global and not a member of the fixture, so it is put back by hand and the 37 does not reach
  // a later test.
  StonePreviews.colour_stones[2] = 0;
}

TEST_F(Outcome, TheWinDimsTheSceneAndFadesTheBoardsLayer) {
  win(2, 3, 10);
  level.run_until([] { return GameSession.won_counter >= 10; }, 20);
  // The frame that ends at 10 worked with 9: 1 - 0.18 = 0.82, and 256 x 0.82 = 209.92 is cut to
  // 209. The layer has lost 9 x 0.025 and stands at 0.775.
  EXPECT_EQ(GameSession.tint_1, static_cast<int>(256 * 0.82f)) << "1 - 0.02 x 9 when the frame began";
  EXPECT_FLOAT_EQ(EffectPool.layer_alpha, 1.0f - 9 * 0.025f);
  level.run_until([] { return GameSession.won_counter >= 60; }, 60);
  // At 59 both formulas would be below zero. The tint stops at one half, reached after 25 steps,
  // and the layer at 0, reached after 40.
  EXPECT_EQ(GameSession.tint_1, 128) << "never below half";
  EXPECT_FLOAT_EQ(EffectPool.layer_alpha, 0.0f);
}

// ---------------------------------------------------------------------------
// The loss.

TEST_F(Outcome, TheLossStopsTheMusicAndReddensTheScene) {
  lose(2);
  EXPECT_EQ(GameSession.lost_counter, 2);
  EXPECT_FLOAT_EQ(GameSession.lose_panel_y, static_cast<float>(cy()));
  ASSERT_FALSE(level.records().empty());
  EXPECT_TRUE(level.records().back().sounds.count(27)) << "the lose sound";
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0);
  level.run_until([] { return GameSession.lost_counter >= 37; }, 40);
  // Frame 36 of the pulse: full green and blue again, scaled down by the loss's age.
  EXPECT_EQ(GameSession.tint_2, 256);
  // At age 36 the factor is (200 - 36) x 0.005 = 0.82, so tint_3 is cut to 209 while tint_2 is
  // back at 256.
  EXPECT_EQ(GameSession.tint_3, static_cast<int>(256.0f * 164 * 0.005f));
  level.run_until([] { return GameSession.lost_counter >= 120; }, 100);
  EXPECT_LT(GameSession.lose_panel_y, static_cast<float>(cy())) << "the panel rises after frame 100";
}

TEST_F(Outcome, ALostLevelIsNeverResumed) {
  // The steps of lose() written out, because the mark has to be set after the level is entered and
  // before the loss begins.
  level.enter(2, 3);
  level.close_difficulty();
  // The quit dialog opened and was cancelled: the level is marked.
  PlayerProfile.saved_game[1] = 1;
  level.run_until([] { return GameSession.game_frame >= 230; }, 400);
  GameSession.timebar = 0;
  level.run_until([] { return GameSession.lost_counter > 0; }, 120);
  EXPECT_EQ(PlayerProfile.saved_game[1], 0);
}

TEST_F(Outcome, TheMapButtonLeavesWithoutSavingEvenBeforeItShows) {
  lose(2);
  fs::remove(profile_file());
  // Set after lose(), since the start of a loss clears the mark. With the points it shows that
  // leaving by this button changes neither.
  PlayerProfile.saved_game[1] = 1;
  GameSession.level_points = 77;
  level.step(3);
  ASSERT_LT(GameSession.lost_counter, 150) << "the buttons are not visible yet";
  game.mouse_layout(cx() - 150, 620);
  game.click();
  level.step(1);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_MAP);
  EXPECT_EQ(ScreenState.fade_state, 2);
  EXPECT_FALSE(fs::exists(profile_file()));
  EXPECT_EQ(PlayerProfile.saved_game[1], 1);
  EXPECT_EQ(GameSession.level_points, 77);
}

TEST_F(Outcome, RetryingSavesAndStartsTheSameLevelAgain) {
  lose(2);
  level.run_until([] { return GameSession.lost_counter >= 170; }, 200);
  fs::remove(profile_file());
  GameSession.level_points = 77;
  const TImage hud_back = GameHudImages.back;
  // Weak on purpose: a shared copy would itself keep the old layer alive, and expired() could not
  // turn true.
  std::weak_ptr<PlatformImage> old_layer = GameBackground.layers[1];
  game.mouse_layout(cx() + 150, 620);
  game.click();
  level.step(1);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_GAME);
  EXPECT_TRUE(fs::exists(profile_file()));
  EXPECT_EQ(GameSession.level_points, 0);
  EXPECT_EQ(PlayerProfile.saved_game[1], 0);

  // The state is read in the first frame of the new level, before play can move the bar from its
  // starting 380.
  level.run_until([] { return GameSession.game_frame == 1; }, 30);
  EXPECT_EQ(ScreenState.previous_screen, SCREEN_GAME);
  EXPECT_EQ(GameSession.running_level, 2);
  EXPECT_EQ(GameSession.lost_counter, 0);
  EXPECT_EQ(GameSession.timebar, 380);
  EXPECT_EQ(GameHudImages.back, hud_back) << "a retry keeps the HUD pictures";
  EXPECT_TRUE(old_layer.expired()) << "the background is loaded afresh, the old one released";
  EXPECT_TRUE(GameBackground.layers[1]);
}

}  // namespace
