/*
 * Runs one frame of the minigame: background and door first, then the board rules, then the board
 * and the HUD on top. The rules stop once done is set, while drawing goes on. Input, hints and
 * swaps also need a running match-3 level; falling and removal do not.
 */
#include "gameplay/match3/play.h"

#include "frame/display.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/game.h"
#include "gameplay/match3/board.h"
#include "gameplay/match3/drawing.h"
#include "gameplay/match3/rules.h"
#include "gameplay/minigame.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/profiles.h"
#include "services/sound.h"

namespace {

bool match3_level_running() { return kind_of_level(GameSession.running_level) == LevelKind.match3; }

}  // namespace

void playmatch3() {
  Match3BoardRecord& b = Match3Board;
  MinigameStateRecord& m = MinigameState;
  const int cx = Display.center_x, cy = Display.center_y;

  // Half the width beyond 1024, as in (1366 - 1024) / 2 = 171; other widths keep the previous
  // offset.
  if (Display.screen_width == 1024) b.board_x_offset = 0;
  else if (Display.screen_width == 1280) b.board_x_offset = 128;
  else if (Display.screen_width == 1366) b.board_x_offset = 171;

  m.board_alpha = 1;
  SetAlpha(1);
  SetBlend(SOLIDBLEND);
  draw_im(MinigameFrameImages.door_background, static_cast<float>(cx), static_cast<float>(cy));
  SetBlend(ALPHABLEND);

  play_door_ending();
  draw_minigame_door();
  SetAlpha(m.board_alpha);

  if (m.done == 0) {
    // Must come first: it relinks items to cells, and picking, hints and runs skip items without
    // one.
    drop_items();
    if (match3_level_running()) {
      match3_input();
      find_hint();
      animate_swap();
    }
    // Empties the list that a bomb click or run search filled this frame, before anything is
    // drawn.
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
