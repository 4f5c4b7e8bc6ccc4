/*
 * Runs the level map, where the pages lie side by side on one sliding strip. instadventuremap has
 * to come first: it loads the pictures, resets MapState and places the levels, and
 * showadventuremap then handles and draws one frame at a time. The player's progress is read from
 * and written to PlayerProfile under the current slot, while GameSession names the level whose new
 * stars are to be animated. MapState.map_frame is the clock that times the stars, the page turn
 * after a stage and the first moment a preview may open.
 */
#include "frontend/map.h"

#include <algorithm>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "services/backgrounds.h"
#include "services/button.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/spawners.h"
#include "services/textdraw.h"
#include "services/texts.h"

MapImagesRecord MapImages;
MapStateRecord MapState;
constinit LevelPreviewsRecord LevelPreviews;

namespace {

// A mode that has set no hook gets no preview drawing; the frame, stars and door around it still
// appear.
void draw_preview(void (*draw)(int x, int y, int ordinal), int x, int y, int ordinal) {
  if (draw) draw(x, y, ordinal);
}

// Called on every frame without a hovered level as well as on leaving the map, so the hook must
// cope with having nothing to release.
void release_previews() {
  if (LevelPreviews.release) LevelPreviews.release();
}

constexpr int kMapBackground = 11;
constexpr int kStyleArrowRight = 1, kStyleArrowLeft = 2, kStylePage = 12, kStyleLevel = 13,
              kStyleMinigameLevel = 14, kStyleBottom = 10;
constexpr int kSoundLocked = 10, kSoundStar = 21, kSoundStart = 32, kSoundChainBurst = 68;
// Value 6 is a fifth row of stars in which the middle one is gold, not a sixth star.
constexpr int kGoldStarValue = 6;
constexpr int kGoldSlot = 3;

// Star slots 1..5 of each star value, as x offsets from the level's centre.
constexpr float kMapStarX[7][5] = {{},
                                   {0},
                                   {-12, 12},
                                   {-24, 0, 24},
                                   {-33, -11, 11, 33},
                                   {-44, -22, 0, 22, 44},
                                   {-44, -24, 0, 24, 44}};
// The same layout at the wider spacing of the preview. Both tables are read as [value][slot - 1],
// so slot 3 of value 6 is the gold star at 0.
constexpr float kPreviewStarX[7][5] = {{},
                                       {0},
                                       {-13, 13},
                                       {-26, 0, 26},
                                       {-39, -13, 13, 39},
                                       {-52, -26, 0, 26, 52},
                                       {-54, -28, 0, 28, 54}};

// Stars shown for a stored value; a value the game never writes shows none.
int star_slots(int value) { return value >= 1 && value <= kGoldStarValue ? std::min(value, 5) : 0; }

const TImage& star_image(int value, int slot) {
  return value == kGoldStarValue && slot == kGoldSlot ? MapImages.star_gold : MapImages.star;
}


// A highest level of 0 makes the caller pass -1; it becomes 0 and the caller's loop does nothing.
int clamp_level(int level) { return std::clamp(level, 0, MAP_LEVEL_SLOTS); }

void set_page(int page) { MapState.page = std::clamp(page, 1, MAP_PAGES); }

// Turns clicks into a page number and eases the strip towards that page.
void page_controls() {
  const float cx = static_cast<float>(Display.center_x);
  const float bottom = static_cast<float>(Display.screen_height - 50);
  // The arrows at the ends are drawn but never react.
  if (button(4, cx + 250, bottom, kStyleArrowRight, MapState.page <= MAP_PAGES - 1 ? 1 : -1, Text()) ==
      BUTTON_CLICKED)
    set_page(MapState.page + 1);
  if (button(5, cx - 250, bottom, kStyleArrowLeft, MapState.page >= 2 ? 1 : -1, Text()) == BUTTON_CLICKED)
    set_page(MapState.page - 1);
  // Ids 6..12 belong to the page buttons, after the arrows' 4 and 5 and well below the levels' 20
  // + k. They stand 64 apart, from cx - 192 to cx + 192.
  for (int i = 1; i <= MAP_PAGES; ++i)
    if (button(5 + i, cx - 256 + 64.0f * i, bottom, kStylePage, 1, Text()) == BUTTON_CLICKED) set_page(i);
  // Drawn after the clicks are handled, so the marker is on the new page in the same frame.
  draw_im(MapImages.page_marker, cx - 256 + 64.0f * MapState.page, static_cast<float>(Display.screen_height - 49));

  // Page 3 rests at -2732, two page widths to the left. Each frame covers a tenth of the way left:
  // 100 units away becomes 90, then 81.
  MapState.scroll_target = -static_cast<float>(MAP_PAGE_WIDTH) * static_cast<float>(MapState.page - 1);
  MapState.scroll_x -= (MapState.scroll_x - MapState.scroll_target) * 0.1f;
  // Cleared each frame before level_buttons can set it again, so the preview follows the mouse
  // without a separate leave event.
  MapState.hovered_level = 0;
}

// The saved game must be compared with the old current_level, so the reset comes before
// current_level is overwritten.
void click_level(int slot, int level) {
  // A click on the saved level itself keeps it, so the game resumes it.
  if (PlayerProfile.saved_game[slot] > 0 && level != PlayerProfile.current_level[slot])
    reset_player_data_for_new_level();
  GameSession.selected_level = level;
  PlayerProfile.current_level[slot] = level;
  playsfx(kSoundStart, static_cast<float>(InputState.mouse_x));
  start_level(level);
}

// The stars of a level; the level of the star request grows its stars in.
void draw_level_stars(int slot, int level, float x, float y, float a0) {
  const int value = PlayerProfile.level_stars[slot][level];
  const int shown = star_slots(value);
  // A stars_anim_level of 0 means no animation, as levels count from 1.
  const bool animated = level == GameSession.stars_anim_level;
  for (int s = 1; s <= 5; ++s) {
    // The table is read for filled slots only; a value outside 1..6 has none, so it never becomes
    // an index.
    const float dx = s <= shown ? kMapStarX[value][s - 1] : 0;
    const float sy = y + (value == kGoldStarValue && s == kGoldSlot ? 33 : 37);
    if (animated) {
      // Slots start 8 frames apart: slot 1 begins after frame 38 and is full at 48, slot 5 begins
      // after 70 and is full at 80.
      const int since = MapState.map_frame - 30 - 8 * s;
      const float t = std::clamp(static_cast<float>(since) * 0.1f, 0.0f, 1.0f);
      // Every slot rings, whether or not it holds a star.
      if (since == 10) playsfx(kSoundStar, x + dx);
      if (s > shown || t <= 0) continue;
      SetAlpha(a0 * t);
      // Shrinks from double size to the resting 0.8; halfway, at t = 0.5, the scale is 1.4.
      SetScale(2 - 1.2f * t, 2 - 1.2f * t);
    } else {
      if (s > shown) continue;
      SetAlpha(a0);
      SetScale(0.8f, 0.8f);
    }
    draw_im(star_image(value, s), x + dx, sy);
  }
  // The chain and the next level's button follow, so the star's scale and alpha must not carry
  // over.
  SetScale(1, 1);
  SetAlpha(a0);

  // A won stage turns the page once its stars are in, and the next level's
  // chain starts again where it can be seen.
  const int highest = PlayerProfile.highest_level[slot];
  // Frame 88 comes 8 frames after the fifth star is full. With level 15 just won and 16 the
  // highest, page 2 is shown and level 16 starts its count at 1. The last stage is excluded
  // because no page follows it.
  if (animated && MapState.map_frame == 88 && level % MAP_PAGE_LEVELS == 0 &&
      level <= MAP_LEVELS - MAP_PAGE_LEVELS && highest == level + 1) {
    set_page(level / MAP_PAGE_LEVELS + 1);
    PlayerProfile.level_unlock[slot][level + 1] = 1;
  }
}

// The unlock value is a frame counter kept in the profile. At 0 the chain stays; from 1 it rises
// by one per frame under a drawn chain and bursts on reaching UNLOCK_OPEN, 89 steps later. Larger
// values, such as UNLOCK_OPEN_AT_ONCE, draw nothing and stay put.
void draw_level_chain(int slot, int level, float x, float y, float a0) {
  int& unlock = PlayerProfile.level_unlock[slot][level];
  SetScale(1, 1);
  SetAlpha(a0);
  if (unlock < UNLOCK_OPEN) draw_im(MapImages.chain, x, y);
  if (unlock >= 1 && unlock < UNLOCK_OPEN) {
    ++unlock;
    if (unlock == UNLOCK_OPEN) {
      spawn_chain_cross(x, y);
      playsfx(kSoundChainBurst, static_cast<float>(Display.center_x));
    }
  }
}

void level_buttons(float a0) {
  const int slot = current_slot();
  const float offset = static_cast<float>(map_offset());
  for (int k = 1; k <= MAP_LEVEL_SLOTS; ++k) {
    // Slots above MAP_LEVELS are never marked shown on entry, so the loop may run over the whole
    // array.
    if (MapState.level_shown[k] != 1) continue;
    // Buttons of the other pages are handled too, off screen.
    const float x = MapState.scroll_x + MapState.level_x[k] + offset;
    const float y = MapState.level_y[k];
    // The fifth column of every row has the minigame look.
    const int style = k % 5 == 0 ? kStyleMinigameLevel : kStyleLevel;
    const int result = button(20 + k, x, y, style, 1, Text());
    // Open from the first count on, so a level can be played while its chain is still shown.
    const bool open = PlayerProfile.level_unlock[slot][k] > 0;
    if ((result == BUTTON_HOVERED || result == BUTTON_CLICKED) && open) {
      MapState.hovered_level = k;
      if (result == BUTTON_CLICKED) click_level(slot, k);
    }
    if (result == BUTTON_CLICKED && !open) playsfx(kSoundLocked, static_cast<float>(InputState.mouse_x));
    drawtext(1, IntToString(k), x, y + 1, ALIGN_CENTRE, 0.6f, 0.3f, 0.2f, 0.1f);
    draw_level_stars(slot, k, x, y, a0);
    draw_level_chain(slot, k, x, y, a0);
  }
  // Ends the star request once all slots are done; from the next frame the stars are drawn at rest
  // and previews may open.
  if (MapState.map_frame == 100) GameSession.stars_anim_level = 0;
}

void preview() {
  if (MapState.hovered_level == 0) release_previews();
  if (MapState.hovered_level > 0 && MapState.map_frame > 100) {
    // Twenty steps of 0.05 bring the preview to full alpha. Moving straight from one open level to
    // another keeps the fade; a frame between levels restarts it.
    MapState.preview_fade = std::min(MapState.preview_fade + 1, 20);
    SetAlpha(static_cast<float>(MapState.preview_fade) * 0.05f);
    drawpreviewlevel();
    SetAlpha(1);
  } else {
    MapState.preview_fade = 0;
  }
}

// Continues with the furthest level. As in click_level, a saved game survives only if it belongs
// to the level about to start.
void play_button() {
  const int slot = current_slot();
  const int highest = PlayerProfile.highest_level[slot];
  if (highest > MAP_LEVELS) {
    // Every level is done: the closing story.
    goto_screen(SCREEN_STORY, 8);
    playsfx(kSoundStart, static_cast<float>(InputState.mouse_x));
    return;
  }
  if (PlayerProfile.saved_game[slot] > 0 && highest != PlayerProfile.current_level[slot])
    reset_player_data_for_new_level();
  PlayerProfile.current_level[slot] = highest;
  GameSession.selected_level = highest;
  playsfx(kSoundStart, static_cast<float>(InputState.mouse_x));
  start_level(highest);
}

// Slot 0 means no player is chosen, so there is nothing to save.
void save_current_player() {
  if (current_slot() > 0) saveplayer(current_slot());
}

}  // namespace

// The middle column lies at 540 on its page, so 1366 puts it at 686, 1280 at 643 and 1024 at 515,
// each close to half the width. Other widths get no shift.
int map_offset() {
  switch (Display.screen_width) {
    case 1366: return 146;
    case 1280: return 103;
    case 1024: return -25;
    default: return 0;
  }
}

void loadmapstuff() {
  MapImages.star = LoadIm(U"data\\map\\star1.png");
  MapImages.star_empty = LoadIm(U"data\\map\\star0.png");
  MapImages.star_gold = LoadIm(U"data\\map\\star2.png");
  MapImages.game_star = LoadIm(U"data\\game\\star1.png");
  MapImages.game_star_empty = LoadIm(U"data\\game\\star0.png");
  MapImages.game_star_gold = LoadIm(U"data\\game\\star2.png");
}

void loadmapstuff_dynamic() {
  SetAutoMidHandle(1);
  MapImages.page_marker = LoadIm(U"data\\map\\navfull.png");
  MapImages.preview_background = LoadIm(U"data\\map\\downbackmap.png");
  MapImages.chain = LoadIm(U"data\\map\\chain.png");
  MapImages.preview_door = LoadIm(U"data\\map\\previewtempledoor.png");
}

// The release hook runs too, so a picture loaded for a preview does not outlive the map.
void deletemapstuff_dynamic() {
  MapImages.page_marker = nullptr;
  MapImages.preview_background = nullptr;
  MapImages.chain = nullptr;
  MapImages.preview_door = nullptr;
  release_previews();
}

void instadventuremap() {
  // Noted before anything else, because screen_id changes at the end and the background and music
  // choices below depend on where the player came from.
  ScreenState.previous_screen = ScreenState.screen_id;
  release_other_screens(SCREEN_MAP);
  loadmapstuff_dynamic();

  const int previous = ScreenState.previous_screen;
  if (previous == SCREEN_GAME || previous == SCREEN_STORY || previous == SCREEN_MENU || previous == SCREEN_TENT) {
    deletegamebg_dynamic();
    loadgamebg_dynamic(kMapBackground);
  }

  // Levels passed over before (below the highest) open at once, without a chain.
  const int slot = current_slot();
  // With 20 as the highest, levels 1..19 that are still locked are opened; level 20 keeps its own
  // value and so its chain.
  const int below = clamp_level(PlayerProfile.highest_level[slot] - 1);
  for (int k = 1; k <= below; ++k)
    if (PlayerProfile.level_unlock[slot][k] == 0) PlayerProfile.level_unlock[slot][k] = UNLOCK_OPEN_AT_ONCE;

  clear_effects();

  PopupState.help_page = 1;
  InputState.input_enabled = 1;
  PopupState.level = 0;
  AppState.pause_state = -1;
  ScreenState.menu_frame = 0;
  // Wipes the whole visit, so page, scroll and level positions have to be set after this.
  MapState = MapStateRecord{};

  // The page of the level just played, or after the main menu the furthest
  // stage whose first level is open.
  const int running = GameSession.running_level;
  int page = 1;
  if (running >= MAP_PAGE_LEVELS + 1 && running <= MAP_LEVELS) {
    // Level 16 gives (16 - 1) / 15 + 1 = page 2; levels 1..15 keep the default page 1.
    page = (running - 1) / MAP_PAGE_LEVELS + 1;
  } else if (running == 0) {
    // No early exit: a later open stage overrides an earlier one.
    for (int p = 1; p <= MAP_PAGES; ++p)
      if (PlayerProfile.level_unlock[slot][MAP_PAGE_LEVELS * (p - 1) + 1] > 0) page = p;
  }
  MapState.page = page;
  // The strip eases in from 100 units to the right.
  MapState.scroll_x = 100 - static_cast<float>(MAP_PAGE_WIDTH) * static_cast<float>(page - 1);
  MapState.scroll_target = -static_cast<float>(MAP_PAGE_WIDTH) * static_cast<float>(page - 1);

  // Three rows of five per page. Level 23 is on page 2, row 2, column 3, so x = 540 + 1366 = 1906
  // and y = 360.
  for (int k = 1; k <= MAP_LEVELS; ++k) {
    const int p = (k - 1) / MAP_PAGE_LEVELS + 1;
    const int row = ((k - 1) % MAP_PAGE_LEVELS) / 5 + 1;
    const int column = (k - 1) % 5 + 1;
    MapState.level_x[k] = static_cast<float>(180 * column + MAP_PAGE_WIDTH * (p - 1));
    MapState.level_y[k] = static_cast<float>(180 * row);
    MapState.level_shown[k] = 1;
  }

  if (previous == SCREEN_GAME) playmusic(U"/music/title.ogg");

  GameSession.won_counter = 0;
  reset_button_hover();
  ScreenState.screen_id = SCREEN_MAP;
  fade_in_start();
}

void showadventuremap() {
  const int fade = ScreenState.fade_level;
  SetColor(fade, fade, fade);
  EffectPool.layer_alpha = 1;
  SetBlend(ALPHABLEND);
  draw_gamebg(static_cast<float>(InputState.mouse_x));
  SetScale(1, 1);
  SetBlend(ALPHABLEND);
  SetAlpha(1);

  // Developer shortcut: every level open, the chains burst once F3 is let go.
  const int slot = current_slot();
  if (AppState.developer_mode == 1 && InputState.key_f3 == 1) {
    for (int k = 1; k <= MAP_LEVELS - 1; ++k) {
      // While the key is held the counters are put back to 1 each frame, so they cannot reach the
      // burst.
      PlayerProfile.level_unlock[slot][k] = 1;
      PlayerProfile.level_stars[slot][k] = 1;
    }
    PlayerProfile.level_unlock[slot][MAP_LEVELS] = 1;
    PlayerProfile.highest_level[slot] = MAP_LEVELS;
  }

  MapState.map_frame += 1;

  drawadventuremap();
  draweff();
  adventuremap_buttons();
  SetAlpha(1);
  show_popup();
}

// The order matters: page_controls clears the hovered level, level_buttons finds it anew, and
// preview uses it.
void drawadventuremap() {
  const float a0 = GetAlpha();
  page_controls();
  level_buttons(a0);
  preview();
}

void drawpreviewlevel() {
  const int k = MapState.hovered_level;
  if (k < 1 || k > MAP_LEVEL_SLOTS) return;
  const int slot = current_slot();
  const int cx = Display.center_x, cy = Display.center_y;
  const float fx = static_cast<float>(cx), fy = static_cast<float>(cy);
  draw_popup_frame(cx, cy, 0.7f, U"Level " + IntToString(k));

  const int value = PlayerProfile.level_stars[slot][k];
  SetScale(1, 1);
  for (int s = 1; s <= star_slots(value); ++s) {
    const float sy = value == kGoldStarValue && s == kGoldSlot ? fy - 155 : fy - 150;
    draw_im(star_image(value, s), fx + kPreviewStarX[value][s - 1], sy);
  }

  // The kind picks the mode and the ordinal tells that mode which of its levels to draw. A kind
  // matching none of these leaves only the frame and stars.
  const int ordinal = LevelCatalogue.level_ordinal[k];
  const int kind = LevelCatalogue.level_kind[k];
  if (kind == LevelKind.stone) {
    draw_im(MapImages.preview_background, fx, fy + 154);
    draw_preview(LevelPreviews.stone, cx, cy, ordinal);
  } else if (kind == LevelKind.tile_puzzle) {
    draw_im(MapImages.preview_door, fx, fy + 30);
    draw_preview(LevelPreviews.tile_puzzle, cx, cy, ordinal);
  } else if (kind == LevelKind.ball) {
    draw_im(MapImages.preview_door, fx, fy + 30);
    draw_preview(LevelPreviews.ball, cx, cy, ordinal);
  } else if (kind == LevelKind.match3) {
    draw_im(MapImages.preview_door, fx, fy + 30);
    draw_preview(LevelPreviews.match3, cx, cy, ordinal);
  }
  SetScale(1, 1);
}

void adventuremap_buttons() {
  // An open popup takes layer 2, leaving the map's own buttons, made for layer 1, inactive.
  ButtonWidgets.active_layer = PopupState.level > 0 ? 2 : 1;
  const float w = static_cast<float>(Display.screen_width), h = static_cast<float>(Display.screen_height);
  if (button(1, 120, h - 110, kStyleBottom, 1, menu_text(14, 7)) == BUTTON_CLICKED) {
    save_current_player();
    goto_screen(SCREEN_TENT, 0);
  }
  if (button(2, 120, h - 50, kStyleBottom, 1, menu_text(14, 4)) == BUTTON_CLICKED) {
    save_current_player();
    goto_screen(SCREEN_MENU, 0);
  }
  const bool all_done = PlayerProfile.highest_level[current_slot()] > MAP_LEVELS;
  if (button(3, w - 120, h - 50, kStyleBottom, 1, menu_text(14, all_done ? 8 : 6)) == BUTTON_CLICKED)
    play_button();
}

// Drops only the unfinished run of the current slot; stars, unlocks and the highest level stay.
void reset_player_data_for_new_level() {
  Print(U"reset_player_data_for_new_level()");
  const int slot = current_slot();
  PlayerProfile.saved_game[slot] = 0;
  PlayerProfile.level_seconds[slot] = 0;
  PlayerProfile.saved_timebar[slot] = 380;
}
