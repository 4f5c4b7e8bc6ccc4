/*
 * Hosts the three minigames: it loads the shared door pictures, sets up the game that fits the
 * level, and once a frame decides whether input counts before handing over to that game's routine.
 * MinigameState is the state they share, with done as the clock of the ending: 0 during play,
 * above 0 once solved. instminigame has to run before playminigame, as it resets that clock and
 * picks the level's ordinal. The reveal keeps its own clock in the player's profile, so the door
 * ending only has to reset it once and then call it each frame.
 */
#include "gameplay/minigame.h"

#include "frame/display.h"
#include "frame/records.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/ball/ball.h"
#include "gameplay/game.h"
#include "gameplay/match3/board.h"
#include "gameplay/match3/play.h"
#include "gameplay/puzzle/puzzle.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "platform/text.h"
#include "services/artifacts.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/numbers.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/spawners.h"
#include "services/texts.h"

MinigameFrameImagesRecord MinigameFrameImages;
MinigameStateRecord MinigameState;

namespace {

// Value of the reveal's own counter, not of done, at which the sound and sparkle fountains go off.
constexpr int REVEAL_BURST = 150;
// By this frame of done the door has risen 303 px.
constexpr int DOOR_REVEAL_FROM = 101;
constexpr int DOOR_DUST_UNTIL = 180;

// Where each artifact rises and the colour of its sparkles.
struct ArtifactPlace {
  int y, colour;
};
// Entry 0 serves numbers outside the table, so artifact n sits at index n.
constexpr ArtifactPlace kArtifactPlaces[ARTIFACT_COUNT + 1] = {
    {395, 9}, {400, 5}, {400, 9}, {388, 4}, {411, 8}, {364, 9}, {397, 6}, {430, 8},
    {390, 5}, {393, 6}, {404, 7}, {401, 6}, {408, 2}, {375, 6}, {384, 8}, {376, 8},
    {375, 8}, {376, 5}, {378, 2}, {375, 7}, {406, 8}, {267, 1},
};

// The door of the board games: 46 below the centre at rest, rising 3 px a
// frame once solved.
int door_y() { return Display.center_y + 46 - 3 * MinigameState.done; }

bool known_artifact(int n) { return n >= 1 && n <= ARTIFACT_COUNT; }

// Returned by reference, so the empty picture has to be static to outlive the call.
const TImage& reveal_picture(int n) {
  static const TImage none;
  return known_artifact(n) ? ArtifactImages.reveal[n] : none;
}

// Sparkles rise only where the artifact has a solid shape: a random point of
// its box is probed against the picture.
void sample_glow(const TImage& picture, int x, int y, int colour) {
  if (!picture || !UiImages.coll) return;
  // About one frame in four tries a point; a point that misses the shape spawns nothing and is not
  // retried.
  if (Rand(1, 4) != 1) return;
  const int w = ImageWidth(picture) / 2, h = ImageHeight(picture) / 2;
  const int px = x + Rand(-w, w);
  const int py = y + Rand(-h, h);
  if (ImagesCollide(picture, static_cast<float>(x), static_cast<float>(y), 0, UiImages.coll,
                    static_cast<float>(px), static_cast<float>(py), 0))
    spawn_glow(px, py, 200, colour);
}

}  // namespace

int artifact_y(int artifact) { return kArtifactPlaces[known_artifact(artifact) ? artifact : 0].y; }

int artifact_colour(int artifact) { return kArtifactPlaces[known_artifact(artifact) ? artifact : 0].colour; }

// The spare is one static shared by all numbers outside the table, so a value written through it
// is read back by the next such call.
int& artifact_state_of(int artifact) {
  static int spare = 0;
  if (!known_artifact(artifact)) return spare;
  return PlayerProfile.artifact_state[current_slot()][artifact];
}

void reset_artifact(int artifact) { artifact_state_of(artifact) = 0; }

void loadminigamestuff_dynamic() {
  MinigameFrameImages.door_background = LoadIm(U"data\\minigames\\templedoorbg.jpg");
  // On a puzzle level the picture itself is the door.
  MinigameFrameImages.door = nullptr;
  if (kind_of_level(GameSession.selected_level) != LevelKind.tile_puzzle)
    MinigameFrameImages.door = LoadIm(U"data\\minigames\\templedoor.png");
  MinigameFrameImages.door_front = LoadIm(U"data\\minigames\\templedoorfront.png");
  MinigameFrameImages.bottom_bar = LoadIm(U"data\\minigames\\downpuzzle.png");
}

// Drops the puzzle and ball pictures whichever game was played, then clears the frame pictures by
// assigning a fresh record.
void deleteminigamestuff_dynamic() {
  deletepuzzlestuff_dynamic();
  deleteballstuff_dynamic();
  MinigameFrameImages = MinigameFrameImagesRecord{};
}

// The door picture follows selected_level, the setup follows current_level and playminigame
// follows running_level, so the three must name levels of the same kind.
void instminigame() {
  const int level = GameSession.selected_level;
  // Must be set before the setup call below, since instpuzzle picks its grid and picture by this
  // ordinal. A level outside the catalogue gets 0.
  MinigameState.ordinal = (level >= 1 && level <= LEVEL_COUNT) ? LevelCatalogue.level_ordinal[level] : 0;
  MinigameState.running_frames = 0;
  loadminigamestuff_dynamic();
  const int kind = kind_of_level(PlayerProfile.current_level[current_slot()]);
  if (kind == LevelKind.ball) instball();
  else if (kind == LevelKind.tile_puzzle) instpuzzle();
  else if (kind == LevelKind.match3) instmatch3();
  MinigameState.done = 0;
}

void playminigame() {
  MinigameState.running = 1;
  // Input is closed under a pause or popup, in the first 180 frames, once solved and once lost.
  // running is worked out afresh each frame, so it opens again by itself.
  if (AppState.pause_state == 1 || PopupState.level > 0 || GameSession.game_frame < 180 ||
      MinigameState.done > 0 || GameSession.lost_counter > 0)
    MinigameState.running = 0;
  // Counts input frames only, so pauses and the opening frames are left out.
  if (MinigameState.running == 1) MinigameState.running_frames += 1;

  // Every frame, paused or not: the ending runs on under a dialog.
  const int kind = kind_of_level(GameSession.running_level);
  if (kind == LevelKind.tile_puzzle) playpuzzle();
  else if (kind == LevelKind.ball) playball();
  else if (kind == LevelKind.match3) playmatch3();
}

void draw_minigame_hud() {
  const float cx = static_cast<float>(Display.center_x), cy = static_cast<float>(Display.center_y);
  // Signs, time and bar hang from the bottom edge: on a screen 768 high h is 677 and the points
  // sign sits at 582.
  const float h = static_cast<float>(Display.screen_height - 91);
  draw_im(MinigameFrameImages.door_front, cx, cy);
  draw_im(GameHudImages.points_sign, cx + 438, h - 95);
  draw_im(GameHudImages.time_sign, cx - 438, h - 105);

  const int kind = kind_of_level(GameSession.running_level);
  Text counter;
  // The ball game counts up towards its goal, as in 3/10, while the other two show what is left
  // and fall to 0.
  if (kind == LevelKind.ball)
    counter = IntToString(BallGame.caught) + U"/" + IntToString(BallGame.needed) + U" " + game_text(6, 1);
  else if (kind == LevelKind.tile_puzzle)
    counter = IntToString(TilePuzzle.wrong_tiles) + U" " + game_text(6, 2);
  else if (kind == LevelKind.match3)
    counter = IntToString(Match3Board.marks_left) + U" " + game_text(6, 3);
  // Any other kind of level leaves the counter empty, and no text is drawn.
  if (!counter.empty()) draw_tilted_text(cx + 438, h - 87, counter);

  draw_hud_time(cx - 438, h - 91, PlayerProfile.level_seconds[current_slot()]);
  draw_im(MinigameFrameImages.bottom_bar, cx, h);
}

void play_door_ending() {
  int& done = MinigameState.done;
  if (done <= 0) return;
  const int cx = Display.center_x;
  // Tested before the increment, so it sounds in the one frame where done is still 1.
  if (done == 1) playsfx(46, static_cast<float>(cx));
  done += 1;
  // One artifact per five levels by whole division: level 15 gives artifact 3.
  const int artifact = GameSession.running_level / 5;
  // Must come before the first reveal call in this same frame, or an artifact found earlier would
  // not rise again.
  if (done == DOOR_REVEAL_FROM) reset_artifact(artifact);
  if (done >= DOOR_REVEAL_FROM) reveal_artifact(artifact);
  // 0.8 in the first frame, where done has become 2, and 0 from 10 on.
  MinigameState.board_alpha = clamp_min0(static_cast<float>(10 - done) * 0.1f);
  if (done < DOOR_DUST_UNTIL) {
    // Puffs along the door's sides, following it up; a puzzle played before
    // has left its own picture elsewhere.
    for (int side : {-320, 320}) {
      if (Rand(1, 3) != 1) continue;
      // The lower bound follows the door: with a centre of 384 it falls from 750 at rest to 213 at
      // done 179.
      const int y = 50 + Rand(1, door_y() + 320);
      addeff(static_cast<float>(cx + side), static_cast<float>(y), EffectKind::smoke_puff, 0, 0);
    }
  }
}

void draw_minigame_door() {
  draw_im(MinigameFrameImages.door, static_cast<float>(Display.center_x), static_cast<float>(door_y()));
}

// The stored state is also the animation clock. The first call turns 0 into 1, later calls add 1
// each, and on reaching ARTIFACT_REVEAL_FRAMES it becomes ARTIFACT_FOUND. It therefore has to be
// called every frame of the reveal.
void reveal_artifact(int artifact) {
  int& s = artifact_state_of(artifact);
  if (s == 0) s = 1;
  if (s <= 0) return;

  const int x = Display.center_x, y = artifact_y(artifact), k = artifact_colour(artifact);
  const TImage& picture = reveal_picture(artifact);
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  // The probe test places both pictures under the drawing state.
  SetScale(1, 1);
  SetRotation(0);

  // The counter moves by one a frame, so the equality fires once per reveal. The fountains start
  // from the corners of a 40 px square.
  if (s == REVEAL_BURST) {
    playsfx(47, fx);
    spawn_sparkle_fountain(x - 20, y - 20, k);
    spawn_sparkle_fountain(x - 20, y + 20, k);
    spawn_sparkle_fountain(x + 20, y - 20, k);
    spawn_sparkle_fountain(x + 20, y + 20, k);
  }
  if (s > REVEAL_BURST) sample_glow(picture, x, y, k);

  // Fully opaque from frame 20.
  SetAlpha(clamp_max1(static_cast<float>(s) * 0.05f));
  draw_im(picture, fx, fy);
  if (s > REVEAL_BURST && s < 210) {
    // A flash that peaks 30 frames after the burst.
    SetBlend(LIGHTBLEND);
    // Half a sine wave over 60 frames: about 0.49 at 165, 0.7 at 180, and back to 0 at 210, where
    // the condition ends it without a jump.
    SetAlpha(0.7f * SinDeg(3.0f * static_cast<float>(s - REVEAL_BURST)));
    draw_im(picture, fx, fy);
  }

  if (s < ARTIFACT_REVEAL_FRAMES) {
    s += 1;
    if (s == ARTIFACT_REVEAL_FRAMES) s = ARTIFACT_FOUND;
  }

  const bool quiet = GameSession.won_counter == 0 && PopupState.level == 0 && AppState.pause_state != 1;
  // The dialog opens when the reveal is complete, or on a click after frame 100. The quiet test
  // keeps it from opening over another popup, a pause or a running win.
  if (quiet && (s == ARTIFACT_FOUND || (s > 100 && InputState.mouse_hit_1 != 0))) open_popup(POPUP_MINIGAME_INFO);

  // Callers go on drawing after this, so the changed blend, alpha and scale are put back.
  SetBlend(ALPHABLEND);
  SetAlpha(1);
  SetScale(1, 1);
}
