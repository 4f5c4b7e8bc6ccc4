// The level being played: what instgame resets for every level, and what the
// front end hands over before the game screen is entered.
#pragma once

struct GameSessionRecord {
  int selected_level = 0;   // chosen next; not reset by instgame
  int running_level = 0;
  int play_started = 0;     // set once play starts from the menu, never cleared
  int game_frame = 0;
  int won_counter = 0;      // 0 = not won, else frames since the win began
  int lost_counter = 0;     // 0 = not lost, else frames since the loss began
  int timebar = 0;          // 0..380
  // Whose live bar that is (profile slot and level, 0 none): a resume in the
  // same run continues it only for the same player and level.
  int timebar_slot = 0;
  int timebar_level = 0;
  int timebar_x = 0;
  float timebar_y = 0;
  float timebar_target_y = 0;
  int empty_bar_frames = 0;
  int level_points = 0;
  int win_rating = -99;
  int time_taken = 999;
  int win_finished = 0;
  float win_panel_y = 0;
  float lose_panel_y = 0;
  float win_line_x[5] = {};  // lines 1..4 of the win panel
  int combo_timer = 0;
  int combo_multiplier = 0;
  int combo_flags[21] = {};  // entries 1..20, reset by the main mode's set-up
  int stars_anim_level = 0;
  int ball_done = 0;
  int moss_sound_x = -1;     // -1 = no sound request this frame
  int tint_1 = 0;
  int tint_2 = 0, tint_3 = 0, tint_4 = 0;
  int limit1_pulse = 0, limit1_fade = 0;
  int limit2_pulse = 0, limit2_fade = 0;
};
extern GameSessionRecord GameSession;
