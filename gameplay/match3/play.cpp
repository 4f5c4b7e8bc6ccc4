#include "gameplay/match3/play.h"

#include "frame/display.h"
#include "frame/settings.h"
#include "gameplay/levels.h"
#include "gameplay/match3/board.h"
#include "gameplay/match3/drawing.h"
#include "gameplay/match3/rules.h"
#include "gameplay/minigame.h"
#include "gameplay/session.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/profiles.h"
#include "services/sound.h"

namespace {

constexpr int REVEAL_FROM = 101;  // the artifact shows once the door is well open
constexpr int DUST_UNTIL = 180;
constexpr int DOOR_REST = 46;     // the door rests this far below the centre
constexpr int DOOR_SPEED = 3;
constexpr int DOOR_EDGE = 320;    // the smoke rises along both door edges
constexpr int SOUND_DOOR = 46;

// The smoke rises along the door's edges from just below the top of the
// screen to about its middle; the height does not depend on what a tile
// puzzle played before left behind.
float dust_height() { return static_cast<float>(50 + Rand(1, DOOR_EDGE)); }

void run_ending(int cx) {
  MinigameStateRecord& m = MinigameState;
  if (m.done == 1) playsfx(SOUND_DOOR, static_cast<float>(cx));
  m.done += 1;
  const int artifact = GameSession.running_level / 5;
  const int slot = current_slot();
  if (m.done == REVEAL_FROM && slot != 0 && artifact >= 1 && artifact <= PROFILE_ARTIFACTS)
    PlayerProfile.artifact_state[slot][artifact] = 0;
  if (m.done >= REVEAL_FROM) reveal_artifact(artifact);
  m.board_alpha = clamp_min0((10 - m.done) * 0.1f);
  if (m.done < DUST_UNTIL) {
    if (Rand(1, 3) == 1) addeff(static_cast<float>(cx - DOOR_EDGE), dust_height(), EffectKind::smoke + 1, 0, 0);
    if (Rand(1, 3) == 1) addeff(static_cast<float>(cx + DOOR_EDGE), dust_height(), EffectKind::smoke + 1, 0, 0);
  }
}

bool match3_level_running() {
  const int level = GameSession.running_level;
  return level >= 1 && level <= LEVEL_KIND_SLOTS && LevelCatalogue.level_kind[level] == LevelKind.match3;
}

}  // namespace

void playmatch3() {
  Match3BoardRecord& b = Match3Board;
  MinigameStateRecord& m = MinigameState;
  const int cx = Display.center_x, cy = Display.center_y;

  if (Display.screen_width == 1024) b.board_x_offset = 0;
  else if (Display.screen_width == 1280) b.board_x_offset = 128;
  else if (Display.screen_width == 1366) b.board_x_offset = 171;

  m.board_alpha = 1;
  SetAlpha(1);
  SetBlend(SOLIDBLEND);
  draw_im(MinigameFrameImages.door_background, static_cast<float>(cx), static_cast<float>(cy));
  SetBlend(ALPHABLEND);

  if (m.done > 0) run_ending(cx);

  draw_im(MinigameFrameImages.door, static_cast<float>(cx),
          static_cast<float>(cy + DOOR_REST - DOOR_SPEED * m.done));
  SetAlpha(m.board_alpha);

  if (m.done == 0) {
    drop_items();
    if (match3_level_running()) {
      match3_input();
      find_hint();
      animate_swap();
    }
    remove_matches();
  }

  SetAlpha(m.board_alpha);
  drawcells();
  SetAlpha(m.board_alpha);
  drawitems();
  SetAlpha(m.board_alpha);
  draw_selected_items();
  SetAlpha(1);
  draw_minigame_hud();

  // The host's ending takes over from the next frame.
  if (b.marks_left <= 0 && m.done == 0) m.done = 1;
  SetAlpha(1);
}
