// The tile-rotation puzzle through its real routines, on the game screen's
// frames run headless: set-up, resume, turning, the solved test, the win
// timeline, the developer key, the drawn tiles and the map preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>
#include <set>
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
#include "platform/text.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/levels.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "tests/support/harness.h"
#include "tests/support/minigames.h"

namespace {

using harness::Harness;

constexpr int kSmoke = 891;
constexpr int kF2 = 113;

bool played(int id) {
  const std::vector<int>& s = minigames::sounds_of_last_frame();
  return std::find(s.begin(), s.end(), id) != s.end();
}

int smoke_count(float x) {
  int n = 0;
  for (int s = 1; s <= EFFECT_SLOTS; ++s) n += EffectPool.kind[s] == kSmoke && EffectPool.x[s] == x;
  return n;
}

class Puzzle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
    ASSERT_TRUE(minigames::start(game));
    cx = Display.center_x;
  }

  // A resumed level 5 (5 x 5 tiles of 128) whose tiles stand at these
  // angles, every other tile upright; the level has passed its opening.
  void board(const std::vector<std::pair<int, int>>& angles, int level = 5) {
    for (int i = 1; i <= PROFILE_TILES; ++i) PlayerProfile.tile_angle[1][i] = 0;
    for (auto [tile, angle] : angles) PlayerProfile.tile_angle[1][tile + 1] = angle;
    minigames::enter_level(level, true);
    GameSession.game_frame = 180;
    EffectPool = EffectPoolRecord{};
    clear_glows();
  }

  // The centre of tile i on the screen.
  int tile_x(int i) const { return cx - 320 + TilePuzzle.tile_x[i] - TilePuzzle.tile_width / 2; }
  int tile_y(int i) const { return TilePuzzle.tile_y[i] + 50 - TilePuzzle.tile_height / 2; }

  void click_at(int x, int y, int button) {
    game.mouse_layout(x, y);
    game.click(button);
    game.step(1);
  }

  Harness game;
  int cx = 512;
};

TEST_F(Puzzle, TheOrdinalChoosesTheGridAndThePicture) {
  struct C {
    int level, ordinal, across, width;
  };
  const C cases[] = {{5, 1, 5, 128}, {35, 3, 5, 128}, {50, 4, 8, 80}, {95, 7, 8, 80}};
  for (const C& c : cases) {
    SCOPED_TRACE(c.level);
    minigames::enter_level(c.level);
    const int n = c.across * c.across;
    EXPECT_EQ(MinigameState.ordinal, c.ordinal);
    EXPECT_EQ(TilePuzzle.tiles_across, c.across);
    EXPECT_EQ(TilePuzzle.tiles_down, c.across);
    EXPECT_EQ(TilePuzzle.tile_width, c.width);
    EXPECT_EQ(TilePuzzle.tile_height, c.width);
    ASSERT_TRUE(PuzzleImages.picture);
    EXPECT_EQ(ImageFrames(PuzzleImages.picture), n);
    EXPECT_EQ(ImageWidth(PuzzleImages.picture), c.width);
    // Row by row from the top-left tile, columns and rows counted from 1.
    EXPECT_EQ(TilePuzzle.tile_x[0], c.width);
    EXPECT_EQ(TilePuzzle.tile_y[0], c.width);
    EXPECT_EQ(TilePuzzle.tile_x[1], 2 * c.width);
    EXPECT_EQ(TilePuzzle.tile_y[c.across], 2 * c.width);
    EXPECT_EQ(TilePuzzle.tile_x[n - 1], 640);
    EXPECT_EQ(TilePuzzle.tile_y[n - 1], 640);
    EXPECT_EQ(MinigameState.door_y, 366);
    EXPECT_EQ(TilePuzzle.turning_tile, -1);
    EXPECT_EQ(MinigameState.done, 0);
  }
  // Outside the seven map puzzles the grid is the fine one.
  for (int ordinal : {0, 8, -1}) {
    set_puzzle_grid(ordinal);
    EXPECT_EQ(TilePuzzle.tiles_across, 8) << ordinal;
    EXPECT_EQ(TilePuzzle.tile_width, 80) << ordinal;
  }
}

TEST_F(Puzzle, ANewBoardIsScrambledInQuarterTurnsAndDropsTheSavedFlag) {
  for (int i = 1; i <= PROFILE_TILES; ++i) PlayerProfile.tile_angle[1][i] = 45;
  minigames::enter_level(50, false);
  std::set<int> seen;
  for (int i = 0; i < 64; ++i) {
    const int a = PlayerProfile.tile_angle[1][i + 1];
    EXPECT_TRUE(a == 0 || a == 90 || a == 180 || a == 270) << "tile " << i << ": " << a;
    EXPECT_EQ(TilePuzzle.tile_target[i], a);
    EXPECT_EQ(TilePuzzle.tile_glow[i], 0);
    seen.insert(a);
  }
  EXPECT_GT(seen.size(), 1u);
  EXPECT_EQ(PlayerProfile.tile_angle[1][65], 45) << "entries past the grid stay";
  EXPECT_EQ(PlayerProfile.saved_game[1], 0);
}

TEST_F(Puzzle, AResumedBoardKeepsItsAnglesOnTheQuarterGrid) {
  // Tile 0 is profile entry 1; angles saved in mid-turn go to the nearest
  // quarter, halves away from 0.
  board({{0, 270}, {1, -90}, {2, 720}, {3, 135}, {4, 40}, {5, -50}, {6, -45}, {7, 45}, {24, 95}});
  const int expected[25] = {270, -90, 720, 180, 0, -90, -90, 90, 0, 0, 0, 0, 0,
                            0,   0,   0,   0,   0, 0, 0,   0,   0, 0, 0, 90};
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(PlayerProfile.tile_angle[1][i + 1], expected[i]) << "tile " << i;
    EXPECT_EQ(TilePuzzle.tile_target[i], expected[i]) << "tile " << i;
  }
  EXPECT_EQ(PlayerProfile.saved_game[1], 0) << "the set-up takes the flag";
}

TEST_F(Puzzle, TheSavedProfileBringsBackEveryTileTileZeroIncluded) {
  board({{0, 270}, {1, 180}, {24, 90}});
  // The player leaves the running level: the profile is written with the
  // saved-game flag, then read again as after a restart of the program.
  GameSession.play_started = 1;
  saveplayer(1);
  const std::string bytes = Harness::bytes_of(game.save_folder() / "players1.ppp");
  ASSERT_GE(bytes.size(), 1896u + 400u);
  auto int_at = [&](size_t at) {
    return static_cast<int>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8) |
                            (static_cast<uint8_t>(bytes[at + 2]) << 16) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24));
  };
  EXPECT_EQ(int_at(1896), 270) << "tile 0 is the file's first angle";
  EXPECT_EQ(int_at(1900), 180);
  EXPECT_EQ(int_at(1896 + 24 * 4), 90);

  for (int i = 0; i <= PROFILE_TILES; ++i) PlayerProfile.tile_angle[1][i] = 0;
  PlayerProfile.saved_game[1] = 0;
  game.call([] { loadplayers(0); });
  EXPECT_EQ(PlayerProfile.saved_game[1], 1);
  minigames::enter_saved_level(5);
  EXPECT_EQ(puzzle_tile_angle(0), 270);
  EXPECT_EQ(puzzle_tile_angle(1), 180);
  EXPECT_EQ(puzzle_tile_angle(24), 90);
  EXPECT_EQ(puzzle_tile_angle(2), 0);
}

TEST_F(Puzzle, TheMouseHoversATileOnlyStrictlyInsideIt) {
  board({{24, 180}});
  // Tile 0 covers x 192..320 and y 50..178 on a 1024 layout; its borders
  // belong to no tile.
  ASSERT_EQ(tile_x(0), cx - 256);
  ASSERT_EQ(tile_y(0), 114);
  struct C {
    int x, y, tile;  // -1: none
  };
  const C cases[] = {{cx - 319, 51, 0},  {cx - 193, 177, 0}, {cx - 320, 100, -1}, {cx - 192, 100, -1},
                     {cx - 191, 100, 1}, {cx - 250, 50, -1}, {cx - 250, 178, -1}, {cx - 250, 179, 5},
                     {cx + 319, 689, 24}, {cx + 320, 600, -1}, {cx, 690, -1}};
  for (const C& c : cases) {
    for (int i = 0; i < 25; ++i) TilePuzzle.tile_glow[i] = 0;
    game.mouse_layout(c.x, c.y);
    game.step(1);
    for (int i = 0; i < 25; ++i)
      EXPECT_EQ(TilePuzzle.tile_glow[i], i == c.tile ? 1 : 0) << "mouse " << c.x << "," << c.y << " tile " << i;
  }
  // Held over a tile the glow settles at about half strength and fades
  // when the mouse leaves.
  game.mouse_layout(tile_x(6), tile_y(6));
  game.step(30);
  EXPECT_GE(TilePuzzle.tile_glow[6], 9);
  EXPECT_LE(TilePuzzle.tile_glow[6], 11);
  const int held = TilePuzzle.tile_glow[6];
  game.mouse_layout(5, 5);
  game.step(4);
  EXPECT_EQ(TilePuzzle.tile_glow[6], held - 4);
  game.step(20);
  EXPECT_EQ(TilePuzzle.tile_glow[6], 0);
}

TEST_F(Puzzle, AQuarterTurnTakesEighteenFramesAndIgnoresClicksMeanwhile) {
  board({{0, 270}, {1, 90}, {24, 180}});
  GameSession.timebar = 200;
  click_at(tile_x(0), tile_y(0), 2);  // right: a quarter turn clockwise
  EXPECT_EQ(TilePuzzle.turning_tile, 0);
  EXPECT_EQ(TilePuzzle.tile_target[0], 360);
  EXPECT_EQ(puzzle_tile_angle(0), 275) << "the click frame turns too";
  EXPECT_EQ(GameSession.timebar, 210);
  EXPECT_TRUE(played(42));
  EXPECT_EQ(TilePuzzle.wrong_tiles, 3) << "the turning tile counts until it stands";

  for (int frame = 2; frame <= 18; ++frame) {
    // Clicks on the turning tile and on another one do nothing.
    if (frame == 5) game.click(2);
    if (frame == 9) {
      game.mouse_layout(tile_x(1), tile_y(1));
      game.click(1);
    }
    game.step(1);
    // Home from the full turn, the angle is kept within a turn.
    EXPECT_EQ(puzzle_tile_angle(0), frame < 18 ? 270 + 5 * frame : 0) << "frame " << frame;
    EXPECT_FALSE(played(42)) << "frame " << frame;
    EXPECT_EQ(TilePuzzle.turning_tile, frame < 18 ? 0 : -1) << "frame " << frame;
    EXPECT_EQ(played(23), frame == 18) << "frame " << frame;
  }
  EXPECT_EQ(GameSession.timebar, 210);
  EXPECT_EQ(TilePuzzle.tile_target[1], 90);
  // The turn ends with a puff of smoke at each corner.
  const int x = tile_x(0), y = tile_y(0);
  std::multiset<std::pair<float, float>> puffs;
  for (int s = 1; s <= EFFECT_SLOTS; ++s)
    if (EffectPool.kind[s] == kSmoke) puffs.insert({EffectPool.x[s], EffectPool.y[s]});
  const std::multiset<std::pair<float, float>> corners = {
      {x - 64.0f, y - 64.0f}, {x + 64.0f, y - 64.0f}, {x - 64.0f, y + 64.0f}, {x + 64.0f, y + 64.0f}};
  EXPECT_EQ(puffs, corners);
  game.step(1);
  EXPECT_EQ(TilePuzzle.wrong_tiles, 2);

  // Left turns go the other way; once free again a click counts.
  click_at(tile_x(1), tile_y(1), 1);
  EXPECT_EQ(TilePuzzle.tile_target[1], 0);
  EXPECT_EQ(puzzle_tile_angle(1), 85);
  EXPECT_EQ(GameSession.timebar, 220);
}

TEST_F(Puzzle, HoweverOftenATileIsTurnedItsAngleReadsBackFromTheSave) {
  // A tile a player has turned round a hundred times.
  board({{1, 35910}, {2, -35910}, {3, 90}});
  for (int turn = 1; turn <= 2; ++turn) {
    click_at(tile_x(1), tile_y(1), 2);
    game.step(18);
    click_at(tile_x(2), tile_y(2), 1);
    game.step(18);
  }
  EXPECT_EQ(puzzle_tile_angle(1), 90);
  EXPECT_EQ(puzzle_tile_angle(2), -90);
  game.clear_output();
  game.call([] {
    saveplayer(1);
    loadplayers(0);
  });
  EXPECT_EQ(PlayerProfile.tile_angle[1][2], 90);
  EXPECT_EQ(PlayerProfile.tile_angle[1][3], -90);
  for (const std::string& line : game.output()) EXPECT_EQ(line.find("players1.ppp"), std::string::npos) << line;
}

TEST_F(Puzzle, TheLastTileUprightSolvesThePuzzleInTheNextFrame) {
  board({{7, 90}});
  click_at(tile_x(7), tile_y(7), 1);
  game.step(17);
  EXPECT_EQ(TilePuzzle.turning_tile, -1);
  EXPECT_EQ(MinigameState.done, 0) << "not in the frame the turn ends";
  EXPECT_EQ(TilePuzzle.wrong_tiles, 1) << "counted before the last step of the turn";
  game.step(1);
  EXPECT_EQ(TilePuzzle.wrong_tiles, 0);
  EXPECT_TRUE(played(65));
  EXPECT_EQ(MinigameState.done, 2);
  // Solved: the tiles no longer react.
  click_at(tile_x(3), tile_y(3), 2);
  EXPECT_EQ(TilePuzzle.turning_tile, -1);
  EXPECT_EQ(TilePuzzle.tile_glow[3], 0);
}

TEST_F(Puzzle, UprightMeansAMultipleOfAFullTurn) {
  struct C {
    int angle;
    bool upright;
  };
  const C cases[] = {{0, true}, {-360, true}, {720, true}, {450, false}, {-90, false}, {180, false}};
  for (const C& c : cases) {
    board({{12, c.angle}});
    // Before frame 180 too: a board set up solved is won at once.
    GameSession.game_frame = 0;
    game.step(1);
    EXPECT_EQ(MinigameState.done > 0, c.upright) << c.angle;
    EXPECT_EQ(TilePuzzle.wrong_tiles, c.upright ? 0 : 1) << c.angle;
  }
}

TEST_F(Puzzle, TheWinTimelineRunsByTheDoneCount) {
  board({});
  PlayerProfile.artifact_state[1][1] = 302;  // found and seen before
  const float left = static_cast<float>(cx - 320), right = static_cast<float>(cx + 320);
  int eye_glows = 0, puffs_at_319 = 0;
  std::vector<int> sounds_65, sounds_46, sounds_47;
  for (int frame = 1; frame <= 520; ++frame) {
    const int d = frame;  // done in this frame
    game.step(1);
    ASSERT_EQ(MinigameState.done, d + 1);
    if (played(65)) sounds_65.push_back(d);
    if (played(46)) sounds_46.push_back(d);
    if (played(47)) sounds_47.push_back(d);
    // The picture and its centre line stand until 150, then rise 3 a frame.
    const int rise = d > 150 ? 3 * (d - 150) : 0;
    ASSERT_EQ(MinigameState.door_y, 366 - rise) << d;
    ASSERT_EQ(TilePuzzle.tile_y[0], 128 - rise) << d;
    ASSERT_EQ(TilePuzzle.tile_y[24], 640 - rise) << d;
    // The artifact is reset at 201 and then revealed one step a frame.
    const int state = PlayerProfile.artifact_state[1][1];
    if (d <= 200) ASSERT_EQ(state, 302) << d;
    else if (d < 499) ASSERT_EQ(state, d - 199) << d;
    else ASSERT_EQ(state, 301) << d;
    // The reveal's dialog opens when the state reaches 301.
    ASSERT_EQ(PopupState.id, d >= 499 ? 780 : 0) << d;
    if (d == 150) {
      EXPECT_EQ(smoke_count(left) + smoke_count(right), 0) << "no smoke before the rise";
      for (int s = 1; s <= GLOW_SLOTS; ++s) {
        // The eyes of puzzle 1 at (cx - 157, y - 54) and (cx + 150, y - 54), glow 7.
        if (GlowPool.image[s] != 7) continue;
        const bool near_left = std::abs(GlowPool.x[s] - (cx - 157)) <= 20;
        const bool near_right = std::abs(GlowPool.x[s] - (cx + 150)) <= 20;
        EXPECT_TRUE(near_left || near_right) << GlowPool.x[s];
        EXPECT_LE(std::abs(GlowPool.y[s] - (366 - 54)), 20);
        ++eye_glows;
      }
    }
    if (d == 319) {
      puffs_at_319 = smoke_count(left) + smoke_count(right);
      EXPECT_GT(smoke_count(left), 20);
      EXPECT_GT(smoke_count(right), 20);
      for (int s = 1; s <= EFFECT_SLOTS; ++s)
        if (EffectPool.kind[s] == kSmoke) {
          EXPECT_GE(EffectPool.y[s], 51);
          EXPECT_LE(EffectPool.y[s], 366 + 370);
        }
    }
    if (d == 400) {
      EXPECT_EQ(smoke_count(left) + smoke_count(right), puffs_at_319) << "the smoke ends at 319";
    }
  }
  EXPECT_GT(eye_glows, 20) << "both eyes sparkle";
  EXPECT_EQ(sounds_65, std::vector<int>{1});
  EXPECT_EQ(sounds_46, std::vector<int>{100});
  EXPECT_EQ(sounds_47, std::vector<int>{350}) << "the reveal's burst at its step 150";
  EXPECT_EQ(MinigameState.running, 0);
}

TEST_F(Puzzle, HoldingF2InDeveloperModeSetsAllButThreeTilesUpright) {
  std::vector<std::pair<int, int>> angles;
  for (int i = 0; i < 25; ++i) angles.push_back({i, 90});
  for (int developer : {0, 1}) {
    board(angles);
    AppState.developer_mode = developer;
    game.key(kF2, true);
    game.step(1);
    game.key(kF2, false);
    for (int i = 0; i < 25; ++i)
      EXPECT_EQ(puzzle_tile_angle(i), developer == 1 && i >= 3 ? 0 : 90) << developer << " tile " << i;
    EXPECT_EQ(TilePuzzle.wrong_tiles, developer == 1 ? 3 : 25);
  }
  // Turning the three left solves the puzzle.
  for (int i = 0; i < 3; ++i) {
    click_at(tile_x(i), tile_y(i), 1);
    game.step(17);
  }
  game.step(1);
  EXPECT_GT(MinigameState.done, 0);
}

// Which way a tile drawn around the screen point (x, y) at this scale
// stands: the quarter turn under which the picture's square (left, top,
// size) matches the screen best, and how many times worse the next best
// turn matches.
struct SeenTurn {
  int angle = -1;
  double margin = 0;
};

SeenTurn seen_turn(const Harness& game, const Pixels& picture, int left, int top, int size, float x, float y,
                   float scale) {
  const int reach = static_cast<int>(size * scale * 0.3f);  // inside the tile's shadowed edge
  std::vector<uint32_t> screen;
  int width = 0, height = 0;
  if (!game.back_buffer(screen, width, height)) return {};
  double cost[4] = {};
  for (int turns = 0; turns < 4; ++turns)
    for (int v = -reach; v <= reach; ++v)
      for (int u = -reach; u <= reach; ++u) {
        // Back from the screen to the picture: a quarter turn clockwise
        // took (a, b) to (-b, a).
        float a = static_cast<float>(u) / scale, b = static_cast<float>(v) / scale;
        for (int k = 0; k < turns; ++k) std::tie(a, b) = std::pair{b, -a};
        const int px = std::clamp(left + size / 2 + static_cast<int>(std::lround(a)), left, left + size - 1);
        const int py = std::clamp(top + size / 2 + static_cast<int>(std::lround(b)), top, top + size - 1);
        const uint32_t want = picture.rgba[static_cast<size_t>(py) * picture.width + px];
        const int sx = static_cast<int>(std::lround(x)) + u, sy = static_cast<int>(std::lround(y)) + v;
        if (sx < 0 || sy < 0 || sx >= width || sy >= height) return {};
        const uint32_t got = screen[static_cast<size_t>(sy) * width + sx];
        for (int shift : {16, 8, 0})
          cost[turns] += std::abs(static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF));
      }
  SeenTurn seen;
  const int best = static_cast<int>(std::min_element(cost, cost + 4) - cost);
  double next = 1e300;
  for (int t = 0; t < 4; ++t)
    if (t != best) next = std::min(next, cost[t]);
  seen.angle = best * 90;
  seen.margin = next / std::max(1.0, cost[best]);
  return seen;
}

Pixels puzzle_picture(int ordinal) {
  Pixels p;
  EXPECT_TRUE(DecodePictureFile(U"data\\minigames\\puzzle\\" + IntToString(ordinal) + U"\\puzzle.png", p));
  return p;
}

// The screen shows each tile as the picture's square turned by its angle.
TEST_F(Puzzle, EachTileIsDrawnTurnedByItsAngle) {
  const Pixels picture = puzzle_picture(1);
  ASSERT_GT(picture.width, 0);
  struct C {
    int angle, seen;
  };
  const C cases[] = {{0, 0}, {90, 90}, {180, 180}, {270, 270}, {-90, 270}};
  for (const C& c : cases) {
    board({{6, c.angle}});
    game.mouse_layout(5, 5);
    game.step(1);
    // Tile 6 of the 5 x 5 grid of 128 is the square at (128, 128).
    const SeenTurn seen = seen_turn(game, picture, 128, 128, 128, static_cast<float>(tile_x(6)),
                                    static_cast<float>(tile_y(6)), 1.0f);
    EXPECT_EQ(seen.angle, c.seen) << "angle " << c.angle;
    EXPECT_GT(seen.margin, 2.0) << "angle " << c.angle << ": the other turns should not match nearly as well";
  }
}

TEST_F(Puzzle, TheMapPreviewShowsTheTilesInAFixedPattern) {
  PuzzleImages.preview_picture = nullptr;
  struct C {
    int ordinal, across, frames;
  };
  for (const C& c : {C{2, 5, 25}, C{6, 8, 64}}) {
    PuzzleImages.preview_picture = nullptr;
    game.call([&] { draw_preview_puzzle(cx, 384, c.ordinal); });
    ASSERT_TRUE(PuzzleImages.preview_picture) << c.ordinal;
    EXPECT_EQ(ImageFrames(PuzzleImages.preview_picture), c.frames);
    EXPECT_EQ(TilePuzzle.tiles_across, c.across);
    float sx = 0, sy = 0;
    GetScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(GetRotation(), 0.0f);
  }
  for (const std::string& line : game.output()) EXPECT_EQ(line.find("error"), std::string::npos) << line;

  // Drawn: tile 0 of puzzle 1 is turned a quarter, tile 1 a half, in
  // squares of 0.39 times their size.
  PuzzleImages.preview_picture = nullptr;
  screen_routine(SCREEN_GAME)->show = [] { draw_preview_puzzle(Display.center_x, 384, 1); };
  game.step(1);
  const Pixels picture = puzzle_picture(1);
  ASSERT_GT(picture.width, 0);
  for (int tile : {0, 1}) {
    const float x = cx - 154 + 0.39f * 128 * static_cast<float>(tile + 1), y = 384 - 122 + 0.39f * 128;
    const SeenTurn seen = seen_turn(game, picture, 128 * tile, 0, 128, x, y, 0.39f);
    EXPECT_EQ(seen.angle, 90 * (tile + 1)) << "tile " << tile;
    EXPECT_GT(seen.margin, 1.5) << "tile " << tile;
  }
}

}  // namespace
