/*
 * Plays the tile puzzle: a picture cut into a square grid whose tiles are turned by quarters until
 * all stand upright. instpuzzle sets the grid, picture and angles; playpuzzle then draws the
 * tiles, takes clicks and checks for the solution each frame, while turn_tile animates the one
 * tile allowed to turn. The angles live in the player's profile and are reached through
 * puzzle_tile_angle. Once solved, MinigameState.done drives the ending: glowing eyes, a shake,
 * then the picture rising off the artifact.
 */
#include "gameplay/puzzle/puzzle.h"

#include <cstdlib>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/minigame.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "platform/text.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/images.h"
#include "services/profiles.h"
#include "services/sound.h"

PuzzleImagesRecord PuzzleImages;
TilePuzzleRecord TilePuzzle;

namespace {

constexpr int PICTURE_TOP = 50;     // the picture covers y 50..690
constexpr int PICTURE_DOOR_Y = 366; // its centre line at set-up

// Where the eyes light up, by ordinal: x offsets from the centre, y from the
// picture's centre line, and the glow picture.
struct Eyes {
  // Colour 0 marks an ordinal without eyes; entry 0 of the table is used for all numbers outside 1
  // to 7.
  int left, right, dy, colour;
};
constexpr Eyes kEyes[8] = {
    {0, 0, 0, 0},         {-157, 150, -54, 7}, {-124, 120, -84, 8}, {-167, 163, -24, 2},
    {-196, 194, -94, 1},  {-162, 162, 82, 9},  {-204, 204, -22, 6}, {-179, 136, -155, 2},
};

const Eyes& eyes_of(int ordinal) { return kEyes[(ordinal >= 1 && ordinal <= 7) ? ordinal : 0]; }

int tile_count() { return TilePuzzle.tiles_across * TilePuzzle.tiles_down; }

// Left turns make angles negative, and this still holds for them: -360 is upright, -90 is not.
bool upright(int angle) { return angle % 360 == 0; }

Text picture_path(int ordinal) {
  return U"data\\minigames\\puzzle\\" + IntToString(ordinal) + U"\\puzzle.png";
}

// Reads the tile size and count from TilePuzzle, so set_puzzle_grid has to run first.
TImage load_picture(int ordinal) {
  return LoadAnimIm(picture_path(ordinal), TilePuzzle.tile_width, TilePuzzle.tile_height, tile_count());
}

// tile_x holds the tile's right edge within the picture, so half a width is taken off to get the
// centre: 128 px tiles put column 1 at 64 px from the left edge.
int tile_screen_x(int i) {
  return Display.center_x - PUZZLE_SIZE / 2 + TilePuzzle.tile_x[i] - TilePuzzle.tile_width / 2;
}
int tile_screen_y(int i) { return TilePuzzle.tile_y[i] + PICTURE_TOP - TilePuzzle.tile_height / 2; }

void draw_tile(int i, float x, float y) {
  draw_im_frame(PuzzleImages.picture, x, y, i, tile_count() - 1);
  draw_im(puzzle_tile_shadow(TilePuzzle.tile_width), x, y);
}

// The player's clicks on the tile under the mouse.
void take_clicks(int i, int x, int y) {
  const int hw = TilePuzzle.tile_width / 2, hh = TilePuzzle.tile_height / 2;
  const int mx = InputState.mouse_x, my = InputState.mouse_y;
  // Strict on all sides, so a point exactly on the seam between two tiles belongs to neither.
  if (!(x - hw < mx && mx < x + hw && y - hh < my && my < y + hh)) return;
  // One tile turns at a time; clicks made meanwhile are dropped, not queued.
  if (TilePuzzle.turning_tile != -1) return;
  // playpuzzle takes 1 off each frame, so a hovered tile gains 1 a frame up to about 10 and fades
  // once the mouse leaves.
  if (TilePuzzle.tile_glow[i] < 10) TilePuzzle.tile_glow[i] += 2;
  // Right turns clockwise, left the other way. Both in one frame cancel out: the target ends where
  // it began and turn_tile finishes at once.
  const int turns[2][2] = {{InputState.mouse_hit_2, 90}, {InputState.mouse_hit_1, -90}};
  for (const auto& turn : turns) {
    if (!turn[0]) continue;
    TilePuzzle.turning_tile = i;
    TilePuzzle.tile_target[i] += turn[1];
    playsfx(42, static_cast<float>(mx));
    // Each accepted click lengthens the time bar.
    GameSession.timebar += 10;
  }
}

void draw_eyes() {
  const int done = MinigameState.done;
  const Eyes& e = eyes_of(MinigameState.ordinal);
  float a = clamp_max1(0.1f * static_cast<float>(done));
  // Fades out over 20 frames: 0.5 at 210 and 0 from 220.
  if (done > 200) a = clamp_min0(static_cast<float>(220 - done) * 0.05f);
  const TImage none;
  const TImage& glow = (e.colour >= 1 && e.colour <= 9) ? EffectImages.glb[e.colour] : none;
  const int lx = Display.center_x + e.left, rx = Display.center_x + e.right;
  const int ey = MinigameState.door_y + e.dy;
  // Swings between -180 and 180 degrees, one full swing in 360 frames.
  const float spin = 180.0f * SinDeg(static_cast<float>(FrameClock.frame_count));
  SetAlpha(a);
  SetScale(5 * a, 5 * a);
  SetRotation(spin);
  draw_im(glow, static_cast<float>(lx), static_cast<float>(ey));
  SetRotation(-spin);
  // The negative width mirrors the glow, so the right eye is the reflection of the left.
  SetScale(-5 * a, 5 * a);
  draw_im(glow, static_cast<float>(rx), static_cast<float>(ey));
  SetRotation(0);
  SetAlpha(1);
  SetScale(1, 1);
  if (done >= 200 || e.colour == 0) return;  // glow picture 0 is none: nothing to spawn
  for (int eye_x : {lx, rx}) {
    if (Rand(1, 2) != 1) continue;
    const int gx = eye_x + Rand(-20, 20);
    const int gy = ey + Rand(-20, 20);
    spawn_glow(gx, gy, 200, e.colour);
  }
}

// The tile being turned: 5 degrees a frame, swelling a little on the way.
void turn_tile() {
  // An index outside the grid ends the turn, which lets clicks through again.
  const int i = TilePuzzle.turning_tile;
  if (i < 0 || i >= tile_count()) {
    TilePuzzle.turning_tile = -1;
    return;
  }
  // This is the profile's own value, so a game saved now holds an angle in mid-turn; instpuzzle
  // rounds it on resuming.
  int& angle = puzzle_tile_angle(i);
  const int target = TilePuzzle.tile_target[i];
  // Angles stay on the 5-degree grid; a step never passes the target.
  if (angle > target) angle = angle - 5 < target ? target : angle - 5;
  else if (angle < target) angle = angle + 5 > target ? target : angle + 5;
  const int x = tile_screen_x(i), y = tile_screen_y(i);
  // The size depends on the degrees left: about 0.95 with 85 to go, 1.1 with 35, and exactly 1 on
  // arrival.
  const float s = 1 + 0.1f * SinDeg(2.5f * static_cast<float>(std::abs(target - angle)));
  SetRotation(static_cast<float>(angle));
  SetScale(s, s);
  draw_tile(i, static_cast<float>(x), static_cast<float>(y));
  SetRotation(0);
  SetScale(1, 1);
  if (angle != target) return;
  // Kept within a turn, however often the tile is turned, as a saved angle
  // is read back.
  angle %= 360;
  // The target must be reduced along with the angle. After 270 + 90 the angle becomes 0, and a
  // target left at 360 would send the next click through an extra full turn.
  TilePuzzle.tile_target[i] = angle;
  TilePuzzle.turning_tile = -1;
  const int hw = TilePuzzle.tile_width / 2, hh = TilePuzzle.tile_height / 2;
  for (int sy : {-1, 1})
    for (int sx : {-1, 1}) addeff(static_cast<float>(x + sx * hw), static_cast<float>(y + sy * hh), EffectKind::smoke_puff, 0, 0);
  playsfx(23, static_cast<float>(x));
}

// The solved picture: the door sounds, the picture rises and smokes at its edges.
void win_step() {
  const int cx = Display.center_x;
  // done goes up at the end of this step, so each equality test below is met in one frame only.
  int& done = MinigameState.done;
  if (done == 1) playsfx(65, static_cast<float>(cx));
  if (done == 100) playsfx(46, static_cast<float>(cx));
  // playpuzzle lifts the tiles by the same 3 px under the same condition, which keeps eyes and
  // dust in line with the picture.
  if (done > 150) MinigameState.door_y -= 3;
  if (done > 150 && done < 320) {
    for (int side : {-320, 320}) {
      if (Rand(1, 3) != 1) continue;
      // The range ends at the picture's lower edge and shrinks as it rises, from 686 at rest to
      // 179 at done 319.
      const int y = Rand(1, MinigameState.door_y + 320) + 50;
      addeff(static_cast<float>(cx + side), static_cast<float>(y), EffectKind::smoke_puff, 0, 0);
    }
  }
  done += 1;
}

}  // namespace

// The width has to match a shadow picture exactly: a 640 px picture gives 128 for a grid of 5 and
// 80 for a grid of 8.
const TImage& puzzle_tile_shadow(int width) {
  static const TImage none;
  if (width == 128) return PuzzleImages.tile_shadow_128;
  if (width == 80) return PuzzleImages.tile_shadow_80;
  if (width == 64) return PuzzleImages.tile_shadow_64;
  return none;
}

// Tiles count from 0 but the profile's table from 1. An index outside the table gets a scratch
// value set back to 0 on each call, so it reads as upright.
int& puzzle_tile_angle(int tile) {
  static int outside = 0;
  if (tile < 0 || tile >= PUZZLE_TILES) {
    outside = 0;
    return outside;
  }
  return PlayerProfile.tile_angle[current_slot()][tile + 1];
}

void set_puzzle_grid(int ordinal) {
  // Ordinals 1 to 3 get 5 by 5 tiles; all others, 0 included, get 8 by 8.
  const int n = (ordinal >= 1 && ordinal <= 3) ? 5 : 8;
  TilePuzzle.tiles_across = TilePuzzle.tiles_down = n;
  TilePuzzle.tile_width = TilePuzzle.tile_height = PUZZLE_SIZE / n;
}

void loadpuzzlestuff() {
  PuzzleImages.tile_shadow_64 = LoadIm(U"data\\minigames\\puzzle\\tileshadow64.png");
  PuzzleImages.tile_shadow_80 = LoadIm(U"data\\minigames\\puzzle\\tileshadow80.png");
  PuzzleImages.tile_shadow_128 = LoadIm(U"data\\minigames\\puzzle\\tileshadow128.png");
}

// The shadows stay loaded, since the map preview draws with them too.
void deletepuzzlestuff_dynamic() { PuzzleImages.picture = nullptr; }

void instpuzzle() {
  MinigameState.done = 0;
  set_puzzle_grid(MinigameState.ordinal);
  PuzzleImages.picture = load_picture(MinigameState.ordinal);

  const int slot = current_slot();
  // Read before the flag is cleared below; it decides between the saved angles and new random
  // ones.
  const bool resumed = PlayerProfile.saved_game[slot] != 0;
  int i = 0;
  for (int row = 1; row <= TilePuzzle.tiles_down; ++row) {
    for (int column = 1; column <= TilePuzzle.tiles_across; ++column, ++i) {
      TilePuzzle.tile_x[i] = column * TilePuzzle.tile_width;
      TilePuzzle.tile_y[i] = row * TilePuzzle.tile_height;
      int& angle = puzzle_tile_angle(i);
      if (!resumed) {
        // A tile may be dealt upright, as 0 is among the four turns.
        angle = Rand(0, 3) * 90;
      } else {
        // An angle saved in the middle of a turn goes to the nearest quarter,
        // or no number of turns could make it upright.
        const int rest = angle % 90;
        // Halves round away from zero, and the remainder keeps the sign of the angle: 50 becomes
        // 90, 130 becomes 90 and -50 becomes -90.
        if (rest != 0) angle += (rest >= 45 ? 90 - rest : (rest <= -45 ? -90 - rest : -rest));
      }
      TilePuzzle.tile_glow[i] = 0;
      TilePuzzle.tile_target[i] = angle;
    }
  }
  // The save is used up here, so a later start deals new angles unless the game has been saved
  // again.
  PlayerProfile.saved_game[slot] = 0;
  TilePuzzle.turning_tile = -1;
  MinigameState.door_y = PICTURE_DOOR_Y;
}

// The drawing order matters: background, artifact, resting tiles, eyes, HUD, then the turning tile
// above them all. win_step comes last, so the whole frame sees one value of done.
void playpuzzle() {
  const int cx = Display.center_x, cy = Display.center_y;
  const int n = tile_count();

  SetAlpha(1);
  SetBlend(SOLIDBLEND);
  draw_im(MinigameFrameImages.door_background, static_cast<float>(cx), static_cast<float>(cy));
  SetBlend(ALPHABLEND);

  // The artifact shows behind the picture as it rises.
  if (MinigameState.done > 200) {
    const int artifact = GameSession.running_level / 5;
    // Reset in the first frame of the reveal only; doing it in later frames would hold the reveal
    // at its start.
    if (MinigameState.done == 201) reset_artifact(artifact);
    reveal_artifact(artifact);
  }

  // The loop skips the turning tile, so a turn in progress has to rule out a solution here.
  bool solved = TilePuzzle.turning_tile == -1;
  int dx = 0, dy = 0;
  if (MinigameState.done > 40 && MinigameState.done <= 150) {
    // One offset for all tiles, so the picture shakes as a whole.
    dx = Rand(-1, 1);
    dy = Rand(-1, 1);
  }

  const bool developer_f2 = InputState.key_f2 == 1 && AppState.developer_mode == 1;
  SetScale(1, 1);
  for (int i = 0; i < n; ++i) {
    if (i == TilePuzzle.turning_tile) continue;
    if (MinigameState.done > 150) TilePuzzle.tile_y[i] -= 3;
    const int x = tile_screen_x(i) + dx, y = tile_screen_y(i) + dy;
    int& angle = puzzle_tile_angle(i);
    // Leaves the first three tiles as they are, so a developer still has the last moves to make.
    if (developer_f2 && i >= 3) {
      angle = 0;
      TilePuzzle.tile_target[i] = 0;
    }
    if (!upright(angle)) solved = false;

    SetRotation(static_cast<float>(angle));
    draw_tile(i, static_cast<float>(x), static_cast<float>(y));
    if (MinigameState.running == 1) take_clicks(i, x, y);
    int& glow = TilePuzzle.tile_glow[i];
    if (glow > 0) glow -= 1;
    if (glow > 0) {
      SetBlend(LIGHTBLEND);
      SetAlpha(0.05f * static_cast<float>(glow));
      draw_im_frame(PuzzleImages.picture, static_cast<float>(x), static_cast<float>(y), i, n - 1);
      SetAlpha(1);
      SetBlend(ALPHABLEND);
    }
  }

  if (MinigameState.done == 0 && solved) MinigameState.done = 1;
  SetScale(1, 1);
  SetRotation(0);
  SetAlpha(1);

  if (MinigameState.done > 0) draw_eyes();

  // Counted apart from the loop above because that one skips the turning tile, which belongs in
  // the total unless upright.
  int wrong = 0;
  for (int i = 0; i < n; ++i)
    if (!upright(puzzle_tile_angle(i))) ++wrong;
  TilePuzzle.wrong_tiles = wrong;
  draw_minigame_hud();

  // Runs after the solution check, so a last tile that lands now is recognised in the next frame.
  if (TilePuzzle.turning_tile != -1) turn_tile();

  if (MinigameState.done > 0) win_step();

  SetScale(1, 1);
  SetRotation(0);
  SetAlpha(1);
}
