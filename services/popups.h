// The popup core: one modal popup at a time, fading in and out.
#pragma once
#include "platform/text.h"

// The popups by id.
constexpr int POPUP_QUIT = 99, POPUP_OPTIONS = 100, POPUP_HELP = 102, POPUP_PLAYER_LIST = 103,
              POPUP_PLAYER_NAME = 105, POPUP_DELETE_PLAYER = 106, POPUP_PLAY_CHOICE = 107, POPUP_RANKING = 111,
              POPUP_GAME_MENU = 298, POPUP_NEW_GAME = 432, POPUP_DIFFICULTY = 777, POPUP_RESTART = 779,
              POPUP_MINIGAME_INFO = 780;

struct PopupStateRecord {
  int level = 0;       // 0..16
  int direction = 1;   // 1 opening, 2 closing
  int id = 0;
  int help_page = 0;
  int help_all_pages = 0;
  int help_anim = 0;
  int music_slider_drag = 0;
  int sound_slider_drag = 0;
  int replaced_id = 0;  // the dialog the open quit dialog took the place of, 0 none
  Text ranking_name[17];
  int ranking_level[17] = {};
  int ranking_score[17] = {};
};
extern PopupStateRecord PopupState;

// The popup handlers in the order show_popup tests their ids, filled by the
// program body (app/wiring.cpp); a null handler shows nothing.
struct PopupHandler {
  int id;
  void (*handler)();
};
constexpr int POPUP_HANDLER_COUNT = 16;
extern PopupHandler PopupHandlers[POPUP_HANDLER_COUNT];

// The help page of a running level, 0 when it has none.
int help_page_for_level(int level);

void open_popup(int id);
// After the quit dialog is refused: the dialog it took the place of shows
// again at once, as it was; false when it replaced none.
bool restore_replaced_popup();
void show_popup();
void draw_popup_frame(int x, int y, float scale, const Text& title);
