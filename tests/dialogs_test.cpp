// The dialog popups, opened over the adventure map and driven through the
// real frame loop: their buttons, Esc rules, switches in place, the saves they
// make and the screens they request; the ranking's order; the minigame info
// starting the win once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/dialogs.h"
#include "frontend/map.h"
#include "platform/audio.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/textdraw.h"
#include "services/texts.h"
#include "tests/support/harness.h"
#include "tests/support/params.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

const std::vector<FakeMode> kModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32}};
constexpr int kSlot = 2;
constexpr int kEsc = 27;
// Button places are written as offsets from this centre, so moving a button in a dialog means
// changing its offset here too.
constexpr int cx = 512, cy = 384;  // the 1024 x 768 layout

// Starts the program in a harness, gives the player in kSlot a game in progress and goes to the
// map. The tests then open a dialog, click or press Esc, and read the outcome from the global
// state records.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    game.fake_desktop(1366, 768, kModes);
    game.write_settings({"1", "3", "280", "280", std::to_string(kSlot), "1", "-1"});
    ASSERT_TRUE(game.start());
    // The tests only check that these screens are requested in ScreenState; they don't look at the
    // screens themselves.
    for (int id : {SCREEN_GAME, SCREEN_STORY, SCREEN_MENU}) screen_routine(id)->inst = nullptr;
    PlayerProfile.name[kSlot] = U"BORIS";
    PlayerProfile.play_mode[kSlot] = 1;
    // The highest and the current level differ, so a test can tell which of the two a dialog
    // picked.
    PlayerProfile.highest_level[kSlot] = 12;
    PlayerProfile.current_level[kSlot] = 11;
    // Filled in so that the new game test can see unlocks and stars being cleared.
    for (int k = 1; k <= 12; ++k) PlayerProfile.level_unlock[kSlot][k] = 201;
    for (int k = 1; k <= 11; ++k) PlayerProfile.level_stars[kSlot][k] = 3;
    game.call([] { goto_screen(SCREEN_MAP, 0); });
    // A screen change takes 17 frames to fade out, as the quit test shows; the other 40 let the
    // map come in.
    game.step(17 + 40);
    ASSERT_EQ(ScreenState.screen_id, SCREEN_MAP);
  }

  // Opens the dialog and lets it fade in.
  void open(int id) {
    // The fade takes 16 frames, one level each. A failed ASSERT here only leaves this helper and
    // the test goes on, so later failures may just follow from this one.
    game.call([id] { open_popup(id); });
    game.step(16);
    ASSERT_EQ(PopupState.id, id);
    ASSERT_EQ(PopupState.level, 16);
  }

  // The position is in the 1024 x 768 layout, not in desktop pixels. One frame is run, so the
  // checks that follow see the state right after the click.
  void click_at(int x, int y) {
    game.mouse_layout(x, y);
    game.click();
    game.step(1);
  }

  fs::path profile() const { return game.save_folder() / ("players" + std::to_string(kSlot) + ".ppp"); }
  // Stays true only while the old screen fades out, so ask before stepping through the whole
  // change.
  bool change_requested() const { return ScreenState.fade_state == 2; }
  // Direction 2 is a popup fading out; its id stays set until the fade is over.
  bool closing() const { return PopupState.direction == 2; }

  Harness game;
};

// ---------------------------------------------------------------------------
// Quit

TEST_F(Dialogs, QuitConfirmedSavesStopsTheMusicAndEndsTheProgram17FramesLater) {
  // Something has to be playing, or the check that the music stopped would pass by itself.
  game.call([] { playmusic(U"/music/title.ogg"); });
  open(POPUP_QUIT);
  // Deleted after the dialog is open, so a file found later was written by the click.
  fs::remove(profile());
  click_at(cx + 110, cy + 200);
  EXPECT_EQ(Harness::bytes_of(profile()).size(), 29105u);
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_QUIT);
  // Sixteen frames after the click the program must still be running; the next one sets
  // quit_requested.
  EXPECT_EQ(game.step(16), 16);
  EXPECT_EQ(AppState.quit_requested, 0);
  game.step(1);
  EXPECT_EQ(AppState.quit_requested, 1);
}

TEST_F(Dialogs, QuitWithoutAPlayerWritesNoProfile) {
  // With no player selected there is no slot to save, and the file list must be the same before
  // and after quitting.
  Settings.current_player = -1;
  open(POPUP_QUIT);
  const std::vector<std::string> before = Harness::list_files(game.save_folder());
  click_at(cx + 110, cy + 200);
  game.step(17);
  EXPECT_EQ(AppState.quit_requested, 1);
  EXPECT_EQ(Harness::list_files(game.save_folder()), before);
}

TEST_F(Dialogs, QuitRefusedOrEscHeldClosesTheDialog) {
  open(POPUP_QUIT);
  click_at(cx - 110, cy + 200);
  EXPECT_TRUE(closing());
  EXPECT_FALSE(change_requested());
  // After 17 frames the fade out is over and the id is back at 0, so the dialog can be opened
  // afresh.
  game.step(17);
  EXPECT_EQ(PopupState.id, 0);

  open(POPUP_QUIT);
  game.key(kEsc, true);
  game.step(1);
  EXPECT_TRUE(closing());
  EXPECT_FALSE(change_requested());
}

// ---------------------------------------------------------------------------
// Play choice and new game

TEST_F(Dialogs, PlayChoiceAndNewGameSwitchToEachOtherInPlace) {
  open(POPUP_PLAY_CHOICE);
  click_at(cx - 180, cy + 210);
  // The new-game dialog comes later in the dispatch: it shows in this frame.
  EXPECT_EQ(PopupState.id, POPUP_NEW_GAME);
  // A full level and direction 1 show that the dialogs were swapped without fading out and in
  // again.
  EXPECT_EQ(PopupState.level, 16);
  EXPECT_EQ(PopupState.direction, 1);
  // Esc does nothing in the new-game dialog.
  game.key(kEsc, true);
  // Several frames, so that a reaction to Esc that came late would be noticed as well.
  game.step(5);
  game.key(kEsc, false);
  EXPECT_EQ(PopupState.id, POPUP_NEW_GAME);
  EXPECT_FALSE(closing());
  click_at(cx + 110, cy + 200);
  EXPECT_EQ(PopupState.id, POPUP_PLAY_CHOICE);
  EXPECT_EQ(PopupState.level, 16);
  EXPECT_FALSE(change_requested());
}

TEST_F(Dialogs, PlayChoiceContinueGoesToTheMapWithTheCurrentLevel) {
  open(POPUP_PLAY_CHOICE);
  click_at(cx + 180, cy + 210);
  ASSERT_TRUE(change_requested());
  EXPECT_EQ(ScreenState.target_screen, SCREEN_MAP);
  EXPECT_EQ(GameSession.play_started, 1);
  // 11 is the current level; the highest one, 12, would be wrong here.
  EXPECT_EQ(GameSession.selected_level, 11);
}

TEST_F(Dialogs, PlayChoiceBackOrEscClosesIt) {
  open(POPUP_PLAY_CHOICE);
  click_at(cx, cy + 210);
  EXPECT_TRUE(closing());
  game.step(17);
  open(POPUP_PLAY_CHOICE);
  game.key(kEsc, true);
  game.step(1);
  EXPECT_TRUE(closing());
  EXPECT_FALSE(change_requested());
}

TEST_F(Dialogs, NewGameRestartsTheProfileAndOpensChapterOne) {
  // Values that a new game has to clear; the profile's name must survive.
  PlayerProfile.score[kSlot] = 5000;
  PlayerProfile.artifact_state[kSlot][1] = 302;
  open(POPUP_PLAY_CHOICE);
  click_at(cx - 180, cy + 210);
  // The second click lands in the new game dialog, which the first one opened in the same frame,
  // so no waiting is needed.
  click_at(cx - 110, cy + 200);
  ASSERT_TRUE(change_requested());
  EXPECT_EQ(ScreenState.target_screen, SCREEN_STORY);
  EXPECT_EQ(ScreenState.target_arg, 1);
  EXPECT_EQ(GameSession.play_started, 1);
  EXPECT_EQ(GameSession.selected_level, 1);
  EXPECT_EQ(PlayerProfile.name[kSlot], U"BORIS");
  EXPECT_EQ(PlayerProfile.current_level[kSlot], 1);
  EXPECT_EQ(PlayerProfile.highest_level[kSlot], 1);
  EXPECT_EQ(PlayerProfile.score[kSlot], 0);
  EXPECT_EQ(PlayerProfile.level_stars[kSlot][3], 0);
  // Only level 1 is open again: level 2 was unlocked by the fixture and must be back at 0.
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][1], 201);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][2], 0);
  EXPECT_EQ(PlayerProfile.artifact_state[kSlot][1], 0);
}

// ---------------------------------------------------------------------------
// Restart

TEST_F(Dialogs, RestartSavesDropsTheResumeMarkAndStartsTheGameScreen) {
  // None of these is the value expected after the restart, so each check below proves a change.
  PlayerProfile.saved_game[kSlot] = 1;
  PlayerProfile.level_seconds[kSlot] = 77;
  PlayerProfile.saved_timebar[kSlot] = 222;
  open(POPUP_RESTART);
  fs::remove(profile());
  // Drops what was printed so far, so the line searched for at the end must come from this click.
  game.clear_output();
  click_at(cx - 110, cy + 210);
  ASSERT_TRUE(change_requested());
  EXPECT_EQ(ScreenState.target_screen, SCREEN_GAME);
  const std::string bytes = Harness::bytes_of(profile());
  // Checked with ASSERT, because the next line reads byte 16 and needs a complete file.
  ASSERT_EQ(bytes.size(), 29105u);
  // The file still holds 1 while the record in memory holds 0. Saving after the reset would lose
  // the mark from the file as well.
  EXPECT_EQ(bytes[4 * 4], 1) << "saved as it stood, before the mark was dropped";
  EXPECT_EQ(PlayerProfile.saved_game[kSlot], 0);
  EXPECT_EQ(PlayerProfile.level_seconds[kSlot], 0);
  EXPECT_EQ(PlayerProfile.saved_timebar[kSlot], 380);
  EXPECT_NE(std::find(game.output().begin(), game.output().end(), "reset_player_data_for_new_level()"),
            game.output().end());
}

TEST_F(Dialogs, RestartBackOrEscKeepsTheLevel) {
  PlayerProfile.saved_game[kSlot] = 1;
  open(POPUP_RESTART);
  click_at(cx + 110, cy + 210);
  EXPECT_TRUE(closing());
  game.step(17);
  open(POPUP_RESTART);
  game.key(kEsc, true);
  game.step(1);
  EXPECT_TRUE(closing());
  EXPECT_EQ(PlayerProfile.saved_game[kSlot], 1);
  EXPECT_FALSE(change_requested());
}

// ---------------------------------------------------------------------------
// In-game menu

struct MenuCase {
  int x, y;
  int popup_after;  // the dialog switched to, or 298 when it stays
  int target;       // the screen requested, or 99999 for none
  bool saves;
};

// GoogleTest finds this by its argument type and uses it to print a case; otherwise it would show
// the raw bytes.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << "button at " << c.x << "," << c.y; }

class GameMenu : public Dialogs, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(GameMenu, EachButtonLeadsToItsTarget) {
  const MenuCase& c = GetParam();
  open(POPUP_GAME_MENU);
  fs::remove(profile());
  // Cleared first, so a 1 afterwards was set by the menu's help button.
  PopupState.help_all_pages = 0;
  click_at(c.x, c.y);
  EXPECT_EQ(PopupState.id, c.popup_after);
  // The dialog is at full level at once, including when the menu stays open under a screen change.
  EXPECT_EQ(PopupState.level, 16) << "switched in place, without a new fade";
  EXPECT_EQ(PopupState.help_all_pages, c.popup_after == POPUP_HELP ? 1 : 0);
  EXPECT_EQ(change_requested(), c.target != 99999);
  if (c.target != 99999) {
    EXPECT_EQ(ScreenState.target_screen, c.target);
  }
  // Only leaving for the menu or the map saves; switching to another dialog doesn't touch the
  // file.
  EXPECT_EQ(fs::exists(profile()), c.saves);
}

INSTANTIATE_TEST_SUITE_P(Buttons, GameMenu,
                         ::testing::Values(MenuCase{cx - 110, cy + 60, POPUP_HELP, 99999, false},
                                           MenuCase{cx - 110, cy + 130, POPUP_OPTIONS, 99999, false},
                                           MenuCase{cx - 110, cy + 200, POPUP_RESTART, 99999, false},
                                           MenuCase{cx + 110, cy + 60, POPUP_GAME_MENU, SCREEN_MENU, true},
                                           MenuCase{cx + 110, cy + 130, POPUP_GAME_MENU, SCREEN_MAP, true}),
                         params::Printed());

TEST_F(Dialogs, GameMenuResumeEndsThePause) {
  open(POPUP_GAME_MENU);
  // button() ignores clicks unless pause_state is -1, so a game left paused would make the menu
  // unusable by mouse.
  AppState.pause_state = 1;
  // A paused game takes no button: resume with a fresh Esc press.
  game.key(kEsc, true);
  game.step(1);
  EXPECT_TRUE(closing());
  EXPECT_EQ(AppState.pause_state, -1);
  game.key(kEsc, false);
  // More than the 17 frames of the fade out, so the menu is gone before it is opened again.
  game.step(20);

  open(POPUP_GAME_MENU);
  click_at(cx + 110, cy + 200);
  EXPECT_TRUE(closing());
  EXPECT_EQ(AppState.pause_state, -1);
  EXPECT_FALSE(change_requested());
}

TEST_F(Dialogs, GameMenuTakesOnlyAFreshEscPress) {
  // Esc went down before the menu opened: held, but not pressed in the menu.
  game.key(kEsc, true);
  // Three frames with Esc down and no popup, so the press itself is over when the menu opens.
  game.step(3);
  ASSERT_EQ(PopupState.id, 0);
  game.call([] { open_popup(POPUP_GAME_MENU); });
  // Esc has now been down for 23 frames in all, and the menu must have ignored it.
  game.step(20);
  EXPECT_FALSE(closing());
  EXPECT_EQ(PopupState.id, POPUP_GAME_MENU);
  // Held on, Esc counts as pressed again once its delay has run out.
  game.step(10);
  EXPECT_TRUE(closing());
}

// ---------------------------------------------------------------------------
// Ranking

struct RankedPlayer {
  int slot;
  const char32_t* name;
  int highest, play_mode, score;
};

TEST_F(Dialogs, RankingOrdersByHighestLevelThenSlotAndShowsDashesForTheRest) {
  // Clears the player made by the fixture too, so that only those listed below can be ranked.
  for (int s = 1; s <= 15; ++s) {
    PlayerProfile.name[s].clear();
    PlayerProfile.highest_level[s] = 1;
    PlayerProfile.play_mode[s] = 0;
    PlayerProfile.score[s] = 0;
  }
  // Slots 3 and 5 tie on level 12, so the lower slot goes first. Slot 7 is on level 1 but has
  // played and is ranked. Slot 4 is left out for its play_mode of 0 and slot 11 for lying past 10,
  // although their levels are the highest.
  for (const RankedPlayer& p : {RankedPlayer{5, U"EVE", 12, 1, 900}, RankedPlayer{2, U"BORIS", 30, 1, 10},
                                RankedPlayer{3, U"CARL", 12, 1, 99999}, RankedPlayer{7, U"GUS", 1, 1, 0},
                                RankedPlayer{4, U"DORA", 80, 0, 5000}, RankedPlayer{11, U"KIM", 90, 1, 5}}) {
    PlayerProfile.name[p.slot] = p.name;
    PlayerProfile.highest_level[p.slot] = p.highest;
    PlayerProfile.play_mode[p.slot] = p.play_mode;
    PlayerProfile.score[p.slot] = p.score;
  }
  // The players must be in place by now, since opening the dialog fills the ranking.
  open(POPUP_RANKING);
  struct Row {
    const char32_t* name;
    int level, score;
  };
  // The level shown is the highest level less one: 30 becomes 29, and a player still on level 1
  // shows 0.
  const Row rows[] = {{U"BORIS", 29, 10}, {U"CARL", 11, 99999}, {U"EVE", 11, 900}, {U"GUS", 0, 0}};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(PopupState.ranking_name[i], rows[i - 1].name) << i;
    EXPECT_EQ(PopupState.ranking_level[i], rows[i - 1].level) << i;
    EXPECT_EQ(PopupState.ranking_score[i], rows[i - 1].score) << i;
  }
  // Players who never pressed play and slots past 10 are not ranked.
  for (int i = 5; i <= 10; ++i) {
    EXPECT_EQ(PopupState.ranking_name[i], U"") << i;
    // Empty rows have -1, which keeps them apart from a ranked player with level 0.
    EXPECT_EQ(PopupState.ranking_level[i], -1) << i;
    EXPECT_EQ(PopupState.ranking_score[i], 0) << i;
  }
}

TEST_F(Dialogs, ClosingTheRankingEndsTheRankingAfterALoss) {
  // Set as after a lost game; closing the ranking has to bring both back to 0, by button and by
  // Esc alike.
  GameSession.lost_counter = 300;
  GameSession.win_rating = 5;
  open(POPUP_RANKING);
  click_at(cx, cy + 210);
  EXPECT_TRUE(closing());
  EXPECT_EQ(GameSession.lost_counter, 0);
  EXPECT_EQ(GameSession.win_rating, 0);
  game.step(17);
  GameSession.lost_counter = 300;
  open(POPUP_RANKING);
  game.key(kEsc, true);
  game.step(1);
  EXPECT_TRUE(closing());
  EXPECT_EQ(GameSession.lost_counter, 0);
}

// Rows of the ranking: an empty row and the row of a player who pressed play
// but has not completed a level show "---" for the name, the score and the
// level; a ranked player's row shows its own texts there.
TEST_F(Dialogs, ARankingRowWithoutALevelShowsDashes) {
  for (int s = 1; s <= 15; ++s) {
    PlayerProfile.name[s].clear();
    PlayerProfile.highest_level[s] = 1;
    PlayerProfile.play_mode[s] = 0;
  }
  PlayerProfile.name[2] = U"BORIS";
  PlayerProfile.highest_level[2] = 30;
  PlayerProfile.play_mode[2] = 1;
  PlayerProfile.score[2] = 12345;
  PlayerProfile.name[7] = U"GUS";
  PlayerProfile.highest_level[7] = 1;  // none completed
  PlayerProfile.play_mode[7] = 1;
  open(POPUP_RANKING);
  ASSERT_EQ(PopupState.ranking_name[2], U"GUS");
  // The dark runs of one pixel row right of a ranking row's rank, gaps of up
  // to 10 px joined; each (first, last) column.
  std::vector<uint32_t> px;
  int bw = 0, bh = 0;
  ASSERT_TRUE(game.back_buffer(px, bw, bh));
  auto runs = [&](int y) {
    std::vector<std::pair<int, int>> out;
    for (int x = cx - 160; x <= cx + 220; ++x) {
      const uint32_t p = px[static_cast<size_t>(y) * bw + x];
      if ((((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3 >= 80) continue;
      if (!out.empty() && x - out.back().second <= 10) out.back().second = x;
      else out.push_back({x, x});
    }
    return out;
  };
  const int w = static_cast<int>(textwidth(2, U"---", 1));
  // Left-aligned at cx - 140, right-aligned at cx + 120 and cx + 200.
  const std::pair<int, int> places[3] = {{cx - 140, cx - 140 + w}, {cx + 120 - w, cx + 120}, {cx + 200 - w, cx + 200}};
  // A row shows dashes when one pixel row through its text line (which stands
  // on y - 15 of the row, wherever the font puts a dash's ink) holds just the
  // three dashes.
  auto dashes = [&](int row) {
    const int ty = cy - 70 + 40 * (row - 1) - 15;
    for (int y = ty - 15; y <= ty + 15; ++y) {
      const auto r = runs(y);
      if (r.size() != 3) continue;
      bool at_places = true;
      for (int i = 0; i < 3; ++i)
        if (std::abs(r[i].first - places[i].first) > 4 || std::abs(r[i].second - places[i].second) > 4)
          at_places = false;
      if (at_places) return true;
    }
    return false;
  };
  EXPECT_FALSE(dashes(1)) << "BORIS is ranked";
  for (int row = 2; row <= 7; ++row) EXPECT_TRUE(dashes(row)) << "row " << row;
}

// ---------------------------------------------------------------------------
// Minigame info

// The dialog names and describes the artifact of its own level: taking the
// name line of that artifact off the game texts takes the name off the
// dialog, its description line the description, and the lines of the other
// artifacts change nothing.
TEST_F(Dialogs, MinigameInfoShowsTheTextsOfItsOwnLevelsArtifact) {
  auto shown = [&] {
    game.step(1);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(game.back_buffer(px, w, h));
    return px;
  };
  // Rows of the picture that differ between two frames.
  auto changed_rows = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::vector<int> rows;
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x)
        if (a[static_cast<size_t>(y) * 1024 + x] != b[static_cast<size_t>(y) * 1024 + x]) {
          rows.push_back(y);
          break;
        }
    return rows;
  };
  for (int level : {5, 35, 105}) {
    SCOPED_TRACE(level);
    const int n = level / 5;
    GameSession.running_level = level;
    open(POPUP_MINIGAME_INFO);
    Text* lines = TextTables.game_texts + TextTables.game_sections[14];
    const std::vector<uint32_t> full = shown();
    ASSERT_FALSE(lines[2 * n + 1].empty());
    ASSERT_FALSE(lines[2 * n + 2].empty());
    for (int other : {n - 1, n + 1}) {
      if (other < 1 || other > 21) continue;
      const Text name = lines[2 * other + 1], text = lines[2 * other + 2];
      lines[2 * other + 1].clear();
      lines[2 * other + 2].clear();
      EXPECT_TRUE(changed_rows(full, shown()).empty()) << "artifact " << other << "'s texts are not shown";
      lines[2 * other + 1] = name;
      lines[2 * other + 2] = text;
    }
    const Text name = lines[2 * n + 1];
    lines[2 * n + 1].clear();
    const std::vector<int> name_rows = changed_rows(full, shown());
    lines[2 * n + 1] = name;
    ASSERT_FALSE(name_rows.empty()) << "the name is shown";
    EXPECT_GE(name_rows.front(), cy - 110 - 20);
    EXPECT_LE(name_rows.back(), cy - 110 + 20);
    const Text text = lines[2 * n + 2];
    lines[2 * n + 2].clear();
    const std::vector<int> text_rows = changed_rows(full, shown());
    lines[2 * n + 2] = text;
    ASSERT_FALSE(text_rows.empty()) << "the description is shown";
    EXPECT_GE(text_rows.front(), cy - 60 - 20) << "below the name";
    PopupState.level = 0;
    game.step(1);
  }
}

TEST_F(Dialogs, MinigameInfoStartsTheWinWhenClosed) {
  GameSession.running_level = 35;
  open(POPUP_MINIGAME_INFO);
  // Opening the dialog must not start the win; only closing it does.
  EXPECT_EQ(GameSession.won_counter, 0);
  click_at(cx, cy + 218);
  EXPECT_TRUE(closing());
  EXPECT_EQ(GameSession.won_counter, 1);
}

TEST_F(Dialogs, MinigameInfoStartsTheWinOnceHoweverLongEscIsHeld) {
  GameSession.running_level = 35;
  open(POPUP_MINIGAME_INFO);
  game.key(kEsc, true);
  game.step(1);
  EXPECT_TRUE(closing());
  EXPECT_EQ(GameSession.won_counter, 1);
  // The win runs on (as the game screen counts it) while the dialog fades.
  for (int frame = 2; frame <= 18; ++frame) {
    GameSession.won_counter = frame;
    game.step(1);
    EXPECT_EQ(GameSession.won_counter, frame) << "started again";
  }
  EXPECT_EQ(PopupState.id, 0);
  game.key(kEsc, false);
  // A click on the button's place while fading does not start it again either.
  open(POPUP_MINIGAME_INFO);
  click_at(cx, cy + 218);
  // The first click has closed the dialog and started the win. With 7 in the counter, the second
  // click, made during the fade, must leave it alone.
  GameSession.won_counter = 7;
  click_at(cx, cy + 218);
  EXPECT_EQ(GameSession.won_counter, 7);
}

}  // namespace
