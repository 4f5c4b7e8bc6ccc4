// The minigame host through its real routines: set-up and dispatch, the
// running rule, the release routine, the artifact reveal (burst, sparkles
// from the shape, flash, the dialog) and the HUD; and the generated
// minigame pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/minigame.h"
#include "gameplay/puzzle/puzzle.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "services/artifacts.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "tests/support/harness.h"
#include "tests/support/minigames.h"

namespace fs = std::filesystem;

namespace {

using harness::Harness;

// Fixture for the tests that need a running game. Every test gets its own Harness, but several
// change screen routines and global records, so within a test the state a case leaves behind has
// to be reset by hand.
class Host : public ::testing::Test {
 protected:
  // A skip or a failed start here keeps the test body from running, so the bodies may rely on a
  // started game.
  void SetUp() override {
    if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
    ASSERT_TRUE(minigames::start(game));
    // Read after the start, when Display has been filled in; the 512 given to the member is just
    // its value before that.
    cx = Display.center_x;
  }

  // One reveal step outside the frame loop, from state s.
  void reveal_from(int artifact, int s) {
    // The tests watch slot 1 throughout, because reveal_artifact advances the state kept for that
    // player. The step is counted from s: a call from 150 leaves 151.
    PlayerProfile.artifact_state[1][artifact] = s;
    game.call([&] { reveal_artifact(artifact); });
  }

  Harness game;
  int cx = 512;
};

// Levels 5, 10 and 15 all have ordinal 1, so the ordinal counts within one kind of minigame: 65 is
// the fifth puzzle level here and 100 the seventh of its own kind.
TEST_F(Host, TheSetUpTakesTheOrdinalLoadsTheFrameAndStartsTheLevelsMinigame) {
  struct C {
    int level, ordinal;
    bool puzzle, door;
  };
  const C cases[] = {{5, 1, true, false}, {10, 1, false, true}, {15, 1, false, true},
                     {65, 5, true, false}, {100, 7, false, true}};
  for (const C& c : cases) {
    SCOPED_TRACE(c.level);
    // Values that a set-up has to overwrite. The -5 is a marker: a puzzle level replaces it with a
    // real tile count, while a door level must leave it alone.
    MinigameState.done = 7;
    MinigameState.running_frames = 9;
    TilePuzzle.tiles_across = -5;
    // Emptied for each case, otherwise pictures loaded for the level before would satisfy the
    // checks below.
    MinigameFrameImages = MinigameFrameImagesRecord{};
    minigames::enter_level(c.level);
    EXPECT_EQ(MinigameState.ordinal, c.ordinal);
    EXPECT_EQ(MinigameState.done, 0);
    EXPECT_EQ(MinigameState.running_frames, 0);
    EXPECT_TRUE(MinigameFrameImages.door_background);
    EXPECT_TRUE(MinigameFrameImages.door_front);
    EXPECT_TRUE(MinigameFrameImages.bottom_bar);
    EXPECT_EQ(static_cast<bool>(MinigameFrameImages.door), c.door) << "the puzzle's picture is its door";
    // Only a puzzle level sets up the tiles.
    EXPECT_EQ(TilePuzzle.tiles_across != -5, c.puzzle);
  }
  // Looks through all the output of the five set-ups, so a load that failed with a message but
  // left the records plausible still fails the test.
  for (const std::string& line : game.output()) EXPECT_EQ(line.find("error"), std::string::npos) << line;
}

// Level 20 is a puzzle level, so the release has both the shared frame pictures and the puzzle's
// own picture to drop.
TEST_F(Host, TheReleaseDropsTheFramePicturesAndThePuzzlePicture) {
  minigames::enter_level(20);
  ASSERT_TRUE(PuzzleImages.picture);
  deleteminigamestuff_dynamic();
  EXPECT_FALSE(MinigameFrameImages.door_background);
  EXPECT_FALSE(MinigameFrameImages.door);
  EXPECT_FALSE(MinigameFrameImages.door_front);
  EXPECT_FALSE(MinigameFrameImages.bottom_bar);
  EXPECT_FALSE(PuzzleImages.picture);
  EXPECT_TRUE(PuzzleImages.tile_shadow_128) << "the start-up pictures stay";
  // A level drawn without its pictures goes on.
  GameSession.game_frame = 180;
  game.step(5);
  EXPECT_EQ(MinigameState.running, 1);
}

// Starts from one running state and breaks one condition per case. The frame counter goes up
// before the rule is tested, so 178 is judged as 179 and refused, while 179 is judged as 180 and
// runs.
TEST_F(Host, TheMinigameRunsOnlyAfterTheOpeningWithoutDialogPauseWinOrLoss) {
  struct C {
    const char* what;
    int game_frame;
    int popup_level, pause, lost, done;
    int running;
  };
  const C cases[] = {
      {"opening", 178, 0, -1, 0, 0, 0},  // the frame counts to 179 in the frame
      {"running", 179, 0, -1, 0, 0, 1},  // and to 180 here
      {"popup", 200, 5, -1, 0, 0, 0},    {"paused", 200, 0, 1, 0, 0, 0},
      {"lost", 200, 0, -1, 3, 0, 0},     {"solved", 200, 0, -1, 0, 5, 0},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.what);
    // Every tile stands a quarter turn off, so the board is unsolved and an accepted click has a
    // visible effect: the target of the tile goes from 90 to 180.
    for (int i = 1; i <= PROFILE_TILES; ++i) PlayerProfile.tile_angle[1][i] = 90;
    minigames::enter_level(5, true);
    // Set after enter_level, since the set-up resets some of these fields, done among them.
    GameSession.game_frame = c.game_frame;
    PopupState.level = c.popup_level;
    AppState.pause_state = c.pause;
    GameSession.lost_counter = c.lost;
    MinigameState.done = c.done;
    const int frames_before = MinigameState.running_frames;
    // The centre of tile 0: the board is 640 wide and starts at row 50, with tiles of 128, so x is
    // 320 - 64 = 256 left of the centre and y is 50 + 64 = 114.
    game.mouse_layout(cx - 256, 114);
    game.click(2);
    game.step(1);
    EXPECT_EQ(MinigameState.running, c.running);
    // The expected flag doubles as the amount: the counter grows by 1 in a running frame and by 0
    // otherwise.
    EXPECT_EQ(MinigameState.running_frames, frames_before + c.running);
    // Only a running minigame takes the click.
    EXPECT_EQ(TilePuzzle.turning_tile, c.running ? 0 : -1);
    // A turning_tile of -1 means that no tile turns, so 0 stands for the first tile and not for
    // none.
    EXPECT_EQ(TilePuzzle.tile_target[0], c.running ? 180 : 90);
    // Cleared before the next enter_level, which would otherwise begin under this case's dialog or
    // pause.
    PopupState.level = 0;
    AppState.pause_state = -1;
  }
}

// All angles at 0 make a solved board, so the ending begins without a click. The reveal reaches
// its resting state 301 under the pause and holds it; the dialog then opens in the first frame
// without the pause.
TEST_F(Host, TheEndingGoesOnUnderAPauseButTheDialogWaits) {
  for (int i = 1; i <= PROFILE_TILES; ++i) PlayerProfile.tile_angle[1][i] = 0;
  minigames::enter_level(5, true);
  AppState.pause_state = 1;
  game.step(510);
  EXPECT_EQ(MinigameState.done, 511) << "the picture rises while paused";
  EXPECT_EQ(PlayerProfile.artifact_state[1][1], 301);
  EXPECT_EQ(PopupState.id, 0);
  AppState.pause_state = -1;
  game.step(1);
  EXPECT_EQ(PopupState.id, 780);
}

// The ending that the match-3 and ball boards run: door sound, fading board,
// dust along the door as it rises, the artifact from 101, the door rising
// behind the board. A tile puzzle solved before in the same run leaves its
// picture far above the screen; the dust does not follow that one.
TEST_F(Host, TheDoorEndingOfTheBoardGames) {
  // Solves a puzzle first to leave door_y far above the screen. Dust placed by that leftover value
  // would miss the range checked below.
  for (int i = 1; i <= PROFILE_TILES; ++i) PlayerProfile.tile_angle[1][i] = 0;
  minigames::enter_level(5, true);
  game.step(500);
  ASSERT_LT(MinigameState.door_y, -320) << "the solved puzzle's picture rose away";

  minigames::enter_level(10);
  ASSERT_TRUE(MinigameFrameImages.door);
  // A marker beyond the states a reveal passes through. As long as it reads 302, the ending has
  // not touched the artifact.
  PlayerProfile.artifact_state[1][2] = 302;
  EffectPool = EffectPoolRecord{};
  // Static so that the lambda below can reach it without a capture; cleared because it outlives
  // the test and would keep its entries if the test were repeated in one process.
  static std::vector<int> sounds;
  sounds.clear();
  // Replaces the game screen's drawing, so a frame runs just the ending and the door. The played
  // flag is zeroed first, so a 1 afterwards means that this very frame played the sound.
  screen_routine(SCREEN_GAME)->show = [] {
    SoundBank.played[46] = 0;
    play_door_ending();
    draw_minigame_door();
    if (SoundBank.played[46] == 1) sounds.push_back(MinigameState.done);
  };
  const float left = static_cast<float>(cx - 320), right = static_cast<float>(cx + 320);
  // The height from which the door rises by 3 per count of done: with a centre of 384 it rests at
  // 430 and stands at 430 - 3 * 100 = 130 when done is 100.
  const int door_at_rest = Display.center_y + 46;
  int puffs = 0;  // no puff dies here (the pool is not run), so they fill the slots in order
  int lowest_puff = 0;
  // The puffs of this frame: at the door's sides, from 51 down to 370 below the door's centre.
  auto new_smoke = [&](int door) {
    // Slots up to puffs were checked in an earlier frame against a lower door, so they are
    // skipped; only new puffs are compared with the door's present place.
    for (int s = 1; s <= EFFECT_SLOTS; ++s) {
      if (EffectPool.kind[s] != 891 || s <= puffs) continue;
      EXPECT_TRUE(EffectPool.x[s] == left || EffectPool.x[s] == right);
      EXPECT_GE(EffectPool.y[s], 51) << "slot " << s;
      EXPECT_LE(EffectPool.y[s], door + 370) << "slot " << s;
      lowest_puff = std::max(lowest_puff, static_cast<int>(EffectPool.y[s]));
      puffs = s;
    }
  };
  // Not solved: nothing moves.
  MinigameState.done = 0;
  MinigameState.board_alpha = 1;
  game.step(3);
  EXPECT_EQ(MinigameState.done, 0);
  new_smoke(door_at_rest);
  EXPECT_EQ(puffs, 0);
  EXPECT_NE(game.pixel(cx + 200, door_at_rest) & 0xFFFFFF, 0u) << "the door at rest";

  // The ending counts on from 1, so done is frame + 1 after each step and the sound, played in the
  // first frame, is recorded with 2.
  MinigameState.done = 1;
  int dust_at_179 = 0;
  for (int frame = 1; frame <= 420; ++frame) {
    game.step(1);
    const int done = frame + 1;
    ASSERT_EQ(MinigameState.done, done);
    // The board fades by a tenth per count: 0.8 at done 2, 0.1 at 9, and 0 from 10 on, where the
    // maximum keeps it from going negative.
    ASSERT_FLOAT_EQ(MinigameState.board_alpha, std::max(0.0f, (10 - done) * 0.1f)) << done;
    const int state = PlayerProfile.artifact_state[1][2];
    // At done 101 the state already reads 2, since it is set and advanced in the same frame. At
    // 398 it is 299, and at 399 the formula gives 300, which is never seen because it becomes 301.
    if (done < 101) ASSERT_EQ(state, 302) << done;
    else ASSERT_EQ(state, done - 99 < 300 ? done - 99 : 301) << done;  // 300 turns to 301 at once
    new_smoke(door_at_rest - 3 * done);
    if (done == 179) dust_at_179 = puffs;
  }
  EXPECT_EQ(sounds, std::vector<int>{2});
  EXPECT_GT(dust_at_179, 40);
  EXPECT_EQ(puffs, dust_at_179) << "no dust from 180 on";
  EXPECT_GT(lowest_puff, Display.center_y) << "the dust reaches down the door's sides";
  EXPECT_EQ(PopupState.id, 780);
  EXPECT_EQ(game.pixel(cx + 200, door_at_rest) & 0xFFFFFF, 0u) << "the door has risen away";
}

struct RevealPlace {
  int artifact, y, colour;
};

// Covers artifacts with their own place and colour, and 0 and 22 on either side of the valid
// range, which must fall back to height 395 and colour 9.
TEST_F(Host, TheBurstAtStep150RisesAtEachArtifactsPlaceInItsColour) {
  const RevealPlace cases[] = {{1, 400, 5}, {2, 400, 9}, {5, 364, 9},  {7, 430, 8},
                               {18, 378, 2}, {21, 267, 1}, {0, 395, 9}, {22, 395, 9}};
  for (const RevealPlace& c : cases) {
    SCOPED_TRACE(c.artifact);
    EXPECT_EQ(artifact_y(c.artifact), c.y);
    EXPECT_EQ(artifact_colour(c.artifact), c.colour);
    EffectPool = EffectPoolRecord{};
    SoundBank.played[47] = 0;
    if (c.artifact >= 1 && c.artifact <= ARTIFACT_COUNT) {
      reveal_from(c.artifact, 150);
      EXPECT_EQ(PlayerProfile.artifact_state[1][c.artifact], 151);
    } else {
      // No profile entry: a spare state counts instead.
      artifact_state_of(c.artifact) = 150;
      game.call([&] { reveal_artifact(c.artifact); });
      EXPECT_EQ(artifact_state_of(c.artifact), 151);
    }
    EXPECT_EQ(SoundBank.played[47], 1);
    std::multiset<int> kinds;
    for (int s = 1; s <= EFFECT_SLOTS; ++s) {
      if (EffectPool.kind[s] == 0) continue;
      kinds.insert(EffectPool.kind[s]);
      EXPECT_LE(std::abs(EffectPool.x[s] - cx), 40.0f);
      EXPECT_GE(EffectPool.y[s], c.y - 40.0f);
      EXPECT_LE(EffectPool.y[s], c.y + 26.0f);
    }
    // Four fountains of 5 sparkles and 20 falling glows.
    EXPECT_EQ(kinds.count(900 + c.colour), 20u);
    EXPECT_EQ(kinds.count(100 + c.colour), 80u);
    EXPECT_EQ(kinds.size(), 100u);
  }
  // Steps other than 150 add no burst.
  EffectPool = EffectPoolRecord{};
  // The steps on both sides of 150 show that the burst hangs on that exact state and cannot fire
  // twice in a reveal.
  reveal_from(3, 149);
  reveal_from(3, 151);
  for (int s = 1; s <= EFFECT_SLOTS; ++s) EXPECT_EQ(EffectPool.kind[s], 0);
}

TEST_F(Host, SparklesRiseOnlyFromTheArtifactsSolidShape) {
  for (int artifact : {4, 13, 21}) {
    SCOPED_TRACE(artifact);
    Pixels pic;
    const fs::path file = game.program_folder() / "data" / "artifacts" / ("a" + std::to_string(artifact) + ".png");
    ASSERT_TRUE(DecodePictureFile(FromUtf8(file.string()), pic));
    clear_glows();
    // Before step 151 nothing is sampled.
    for (int s = 1; s <= 150; ++s) reveal_from(artifact, s);
    for (int s = 1; s <= GLOW_SLOTS; ++s) EXPECT_EQ(GlowPool.image[s], 0);
    PlayerProfile.artifact_state[1][artifact] = 151;
    PopupState.level = 1;  // keeps the dialog away
    // Far more calls than the reveal needs: 151 reaches 301 in under 150 of them and then stays
    // there. The number gives the random sampling enough tries to spread over the shape.
    for (int n = 0; n < 500; ++n) game.call([&] { reveal_artifact(artifact); });
    PopupState.level = 0;
    EXPECT_EQ(PlayerProfile.artifact_state[1][artifact], 301);
    // The picture is drawn centred on (cx, artifact_y), so its top left corner is half its size
    // away; subtracting it turns a glow's place into a pixel of the picture.
    const int left = cx - pic.width / 2, top = artifact_y(artifact) - pic.height / 2;
    int glows = 0;
    std::set<std::pair<int, int>> spots;
    for (int s = 1; s <= GLOW_SLOTS; ++s) {
      if (GlowPool.image[s] == 0) continue;
      ++glows;
      EXPECT_EQ(GlowPool.image[s], artifact_colour(artifact));
      // The probe's 4 x 4 pixels from the point touch a solid pixel.
      const int gx = static_cast<int>(GlowPool.x[s]) - left, gy = static_cast<int>(GlowPool.y[s]) - top;
      bool solid = false;
      // One solid pixel in the 4 x 4 square is enough, so a glow may start slightly outside the
      // shape. The bounds test is needed because such a square can reach over the picture's edge.
      for (int y = gy; y < gy + 4; ++y)
        for (int x = gx; x < gx + 4; ++x)
          if (x >= 0 && y >= 0 && x < pic.width && y < pic.height &&
              (pic.rgba[static_cast<size_t>(y) * pic.width + x] >> 24) >= 128)
            solid = true;
      EXPECT_TRUE(solid) << "glow at " << GlowPool.x[s] << "," << GlowPool.y[s];
      // Counts glows by cells of 10 x 10 pixels: one at (37, 52) falls into cell (3, 5). Many
      // glows from a single spot would fill one cell and fail the check below.
      spots.insert({gx / 10, gy / 10});
    }
    EXPECT_GT(glows, 30);
    EXPECT_GT(spots.size(), 10u) << "spread over the shape";
  }
}

TEST_F(Host, WithoutItsPictureOrTheProbeTheRevealSparklesNothingButStillEnds) {
  for (int missing : {0, 1}) {
    SCOPED_TRACE(missing == 0 ? "artifact picture" : "probe");
    // Both are kept and put back before the checks, because the second pass takes away only the
    // probe and needs the artifact's picture again.
    const TImage picture = ArtifactImages.reveal[6], probe = UiImages.coll;
    if (missing == 0) ArtifactImages.reveal[6] = nullptr;
    else UiImages.coll = nullptr;
    clear_glows();
    PopupState.id = PopupState.level = 0;
    PlayerProfile.artifact_state[1][6] = 0;
    // Exactly enough calls to end the reveal: the first takes 0 to 2, so n calls give n + 1, and
    // the 299th meets 300, which turns into 301 and opens the dialog.
    for (int n = 0; n < 299; ++n) game.call([] { reveal_artifact(6); });
    ArtifactImages.reveal[6] = picture;
    UiImages.coll = probe;
    for (int s = 1; s <= GLOW_SLOTS; ++s) EXPECT_EQ(GlowPool.image[s], 0);
    EXPECT_EQ(PlayerProfile.artifact_state[1][6], 301);
    EXPECT_EQ(PopupState.id, 780) << "the level can still be won";
  }
}

// The dialog needs either the final state 301 or a click from state 100 on, and in both cases no
// pause, no other dialog and no win under way. The last three cases each break one of those
// conditions at 301 and with a click.
TEST_F(Host, TheDialogOpensAtTheEndOrOnAClickAfterStep100) {
  struct C {
    const char* what;
    int state;
    bool click;
    int popup_level, pause, won;
    int state_after;
    bool opens;
  };
  const C cases[] = {
      {"first step", 0, true, 0, -1, 0, 2, false},
      {"click at 99", 99, true, 0, -1, 0, 100, false},
      {"click at 100", 100, true, 0, -1, 0, 101, true},
      {"no click at 200", 200, false, 0, -1, 0, 201, false},
      {"step 298", 298, false, 0, -1, 0, 299, false},
      {"step 299", 299, false, 0, -1, 0, 301, true},
      {"found", 301, false, 0, -1, 0, 301, true},
      {"paused", 301, true, 0, 1, 0, 301, false},
      {"another dialog", 301, true, 3, -1, 0, 301, false},
      {"win begun", 301, true, 0, -1, 1, 301, false},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.what);
    PopupState.id = 0;
    PopupState.level = c.popup_level;
    AppState.pause_state = c.pause;
    GameSession.won_counter = c.won;
    // The hit flag is set directly, since reveal_from calls the routine outside the frame loop,
    // where no mouse events are read.
    InputState.mouse_hit_1 = c.click ? 1 : 0;
    reveal_from(9, c.state);
    EXPECT_EQ(PlayerProfile.artifact_state[1][9], c.state_after);
    EXPECT_EQ(PopupState.id, c.opens ? 780 : 0);
    InputState.mouse_hit_1 = 0;
    AppState.pause_state = -1;
    GameSession.won_counter = 0;
  }
}

// The artifact fades in over 20 steps and flashes, brightest 30 steps
// after the burst.
TEST_F(Host, TheArtifactFadesInAndFlashesAfterTheBurst) {
  static int step = 0;
  // Writes the wanted state before every reveal, so a frame shows one chosen step however many
  // frames have gone by. The popup level is raised only around the call to hold the dialog back.
  screen_routine(SCREEN_GAME)->show = [] {
    PlayerProfile.artifact_state[1][1] = step;
    PopupState.level = 1;  // no dialog
    reveal_artifact(1);
    PopupState.level = 0;
  };
  auto brightness = [&](int s) {
    step = s;
    game.step(1);
    const uint32_t p = game.pixel(cx, artifact_y(1));
    return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
  };
  // Step 5 lies within the fade of 20 steps, 260 is well after the flash, 180 is the burst at 150
  // plus 30, and 209 is just before the flash ends. Brightness is the sum of three channels, so it
  // runs from 0 to 765.
  const int faint = brightness(5), settled = brightness(260), flash = brightness(180), late = brightness(209);
  EXPECT_GT(settled, 0);
  EXPECT_LT(faint, settled);
  EXPECT_GT(flash, settled + 60);
  EXPECT_LE(std::abs(late - settled), 12) << "the flash is over by 210";
}

TEST_F(Host, TheHudShowsTheCounterOfTheRunningKindAndTheSeconds) {
  minigames::enter_level(5);
  static int level = 5;
  screen_routine(SCREEN_GAME)->show = [] {
    GameSession.running_level = level;
    draw_minigame_hud();
  };
  const int h = Display.screen_height - 91;
  // Draws a frame and cuts out the 120 x 40 pixels around a point. The HUD's numbers are compared
  // as pictures, without reading the digits, so the test holds for any font.
  auto region = [&](int x0, int y0) {
    game.step(1);
    std::vector<uint32_t> all, px;
    int w = 0, hh = 0;
    EXPECT_TRUE(game.back_buffer(all, w, hh));
    for (int y = y0 - 20; y < y0 + 20; ++y)
      for (int x = x0 - 60; x < x0 + 60; ++x) px.push_back(all[static_cast<size_t>(y) * w + x]);
    return px;
  };
  TilePuzzle.wrong_tiles = 5;
  const auto five = region(cx + 438, h - 87);
  TilePuzzle.wrong_tiles = 12;
  const auto twelve = region(cx + 438, h - 87);
  EXPECT_NE(five, twelve);
  // With level 4 a change of wrong_tiles must leave the same pixels, and these must differ from
  // the earlier ones, which proves that the counter really was drawn in that region.
  level = 4;  // a main-mode level has no counter here
  const auto none_a = region(cx + 438, h - 87);
  TilePuzzle.wrong_tiles = 5;
  const auto none_b = region(cx + 438, h - 87);
  EXPECT_EQ(none_a, none_b);
  EXPECT_NE(none_a, five);
  level = 5;
  PlayerProfile.level_seconds[1] = 7;
  const auto seven = region(cx - 438, h - 91);
  PlayerProfile.level_seconds[1] = 95;
  EXPECT_NE(region(cx - 438, h - 91), seven);
}

// ---------------------------------------------------------------------------
// The generated pictures.

class MinigamePictures : public ::testing::Test {
 protected:
  // Needs only the data folder: the pictures are decoded straight from their files without
  // starting a game.
  void SetUp() override {
    folder_ = harness::shared_sample_data();
    if (folder_.empty()) GTEST_SKIP() << "no sample data";
  }
  Pixels read(const fs::path& relative) {
    Pixels p;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(DecodePictureFile(FromUtf8((folder_ / "data" / relative).string()), p)) << relative;
    return p;
  }
  fs::path folder_;
};

// Pixels lie row by row with alpha in the top byte, hence the shifts by 24 in the callers. The
// coordinates are not checked and must lie inside the picture.
uint32_t at(const Pixels& p, int x, int y) { return p.rgba[static_cast<size_t>(y) * p.width + x]; }

// A tile that looked the same after a turn would seem right to the player while its angle still
// counted as wrong.
TEST_F(MinigamePictures, PuzzleTilesLookDifferentTurnedAndHaveNoPureBlack) {
  for (int ordinal = 1; ordinal <= 7; ++ordinal) {
    SCOPED_TRACE(ordinal);
    const Pixels p = read(fs::path("minigames") / "puzzle" / std::to_string(ordinal) / "puzzle.png");
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 640);
    for (uint32_t v : p.rgba) {
      ASSERT_NE(v & 0xFFFFFF, 0u) << "pure black";
      ASSERT_EQ(v >> 24, 0xFFu) << "opaque";
    }
    // The first three puzzles are cut into 5 x 5 tiles of 128, the other four into 8 x 8 tiles of
    // 80; both fill 640 exactly.
    const int t = ordinal <= 3 ? 128 : 80;
    for (int ty = 0; ty < 640; ty += t)
      for (int tx = 0; tx < 640; tx += t) {
        // The tile against itself turned a quarter, a half and three quarters.
        for (int turn = 1; turn <= 3; ++turn) {
          int differ = 0;
          for (int y = 0; y < t; ++y)
            for (int x = 0; x < t; ++x) {
              int u = x, v = y;
              // One quarter turn per pass. The pair is built from the old u and v before either is
              // assigned. With t = 128 the corner (0, 0) goes to (127, 0), then (127, 127), then
              // (0, 127).
              for (int k = 0; k < turn; ++k) std::tie(u, v) = std::pair{t - 1 - v, u};
              differ += at(p, tx + x, ty + y) != at(p, tx + u, ty + v);
            }
          // At least a twentieth of the pixels must change: more than 819 of 16384 for a tile of
          // 128, more than 320 of 6400 for one of 80.
          EXPECT_GT(differ, t * t / 20) << "tile " << tx / t << "," << ty / t << " turn " << turn;
        }
      }
  }
}

TEST_F(MinigamePictures, TheDoorPicturesFrameTheBoard) {
  const Pixels bg = read(fs::path("minigames") / "templedoorbg.jpg");
  EXPECT_FALSE(bg.has_alpha);
  EXPECT_GE(bg.width, 1366);
  EXPECT_GE(bg.height, 768);
  for (uint32_t v : bg.rgba) ASSERT_NE(v & 0xFFFFFF, 0u) << "black would turn transparent";
  // The frame is open over the 640 x 640 picture at rows 50..690 of the layout.
  const Pixels front = read(fs::path("minigames") / "templedoorfront.png");
  // The front is drawn centred on the layout's middle row 384, so oy is the picture row that lands
  // on layout row 0, and oy + 370 is the middle of the opening.
  const int ox = front.width / 2, oy = front.height / 2 - 384;
  EXPECT_EQ(at(front, ox, oy + 370) >> 24, 0u);
  // Two opposite corners, 5 pixels inside the opening of 320 to each side and rows 50 to 690. The
  // points after them, 340 to the left and at row 20, lie outside it and must be opaque.
  EXPECT_EQ(at(front, ox - 315, oy + 55) >> 24, 0u);
  EXPECT_EQ(at(front, ox + 315, oy + 685) >> 24, 0u);
  EXPECT_EQ(at(front, ox - 340, oy + 370) >> 24, 0xFFu);
  EXPECT_EQ(at(front, ox, oy + 20) >> 24, 0xFFu);
  const Pixels door = read(fs::path("minigames") / "templedoor.png");
  EXPECT_GE(door.width, 630);
  EXPECT_EQ(at(door, door.width / 2 + 5, door.height / 2) >> 24, 0xFFu);
  const Pixels bar = read(fs::path("minigames") / "downpuzzle.png");
  EXPECT_EQ(at(bar, bar.width / 2, 40) >> 24, 0u) << "the picture shows above the bar";
  for (int size : {64, 80, 128}) {
    const Pixels s = read(fs::path("minigames") / "puzzle" / ("tileshadow" + std::to_string(size) + ".png"));
    EXPECT_EQ(s.width, size);
    EXPECT_EQ(at(s, size / 2, size / 2) >> 24, 0u) << "the tile shows through";
    EXPECT_GT(at(s, 0, size / 2) >> 24, 0u);
  }
}

TEST_F(MinigamePictures, EveryArtifactHasASolidShapeOnAClearGround) {
  for (int n = 1; n <= ARTIFACT_COUNT; ++n) {
    SCOPED_TRACE(n);
    const Pixels p = read(fs::path("artifacts") / ("a" + std::to_string(n) + ".png"));
    ASSERT_TRUE(p.has_alpha);
    int solid = 0;
    for (uint32_t v : p.rgba) solid += (v >> 24) >= 128;
    // Solid uses the same alpha limit of 128 as the sparkle test. For a picture of 200 x 200 the
    // count must lie between 10000 and 36000, so there is both a shape to sparkle from and clear
    // ground around it.
    EXPECT_GT(solid, p.width * p.height / 4);
    EXPECT_LT(solid, p.width * p.height * 9 / 10);
    EXPECT_EQ(at(p, 0, 0) >> 24, 0u);
    EXPECT_EQ(at(p, p.width - 1, p.height - 1) >> 24, 0u);
  }
}

}  // namespace
