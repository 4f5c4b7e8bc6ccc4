// The whole game played headless through the real start-up and frame loop on
// the sample data, as a player would: from a first run through the splash
// pages, a new player, the first story chapter and level 1 won by aimed
// shots, then every level of the map in order with the developer's win, the
// stories, the tent and the minigames' endings, a restart from the saved
// files half way, the closing chapter and the quit dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/loading.h"
#include "frontend/map.h"
#include "frontend/splash.h"
#include "frontend/story.h"
#include "frontend/tent.h"
#include "gameplay/match3/board.h"
#include "gameplay/minigame.h"
#include "gameplay/puzzle/puzzle.h"
#include "gameplay/stones/board.h"
#include "platform/rand.h"
#include "services/button.h"
#include "services/levels.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "tests/support/harness.h"
#include "tests/support/minigameplayer.h"
#include "tests/support/pilot.h"
#include "tests/support/stoneplayer.h"
#include "tests/support/stonerig.h"

namespace fs = std::filesystem;
using harness::Harness;
using pilot::Pilot;

namespace {

constexpr int kLastLevel = 105;
constexpr int kRestartAfter = 52;

// Lines of each story chapter.
constexpr int kChapterLines[9] = {0, 12, 9, 5, 5, 4, 4, 4, 7};

int cx() { return Display.center_x; }
int cy() { return Display.center_y; }
int width() { return Display.screen_width; }
int height() { return Display.screen_height; }

bool on(int screen) { return ScreenState.screen_id == screen && ScreenState.fade_state == 1; }
bool popup_open(int id) { return PopupState.id == id && PopupState.level > 0 && PopupState.direction == 1; }
bool no_popup() { return PopupState.level == 0; }

// The map's rest place of a level's button: five columns 180 apart, three
// rows 180 apart, the strip offset by the layout's width.
int level_button_x(int level) { return 180 * ((level - 1) % 5 + 1) + map_offset(); }
int level_button_y(int level) { return 180 * (((level - 1) % 15) / 5 + 1); }

// The stars of a won level: its difficulty plus the time rating, less one.
int stars_for(int level, int difficulty, int seconds) {
  const int rating = seconds <= LevelCatalogue.level_times[level][1] ? 3
                     : seconds <= LevelCatalogue.level_times[level][2] ? 2
                                                                        : 1;
  return difficulty + rating - 1;
}

// What the game remembers of the player, read from memory and from its file.
struct Progress {
  int highest = 0, score = 0, current = 0;
  std::vector<int> stars, unlocked;
};

class Player {
 public:
  Player() : game_(std::make_unique<Harness>()), pilot_(*game_) {}

  Harness& game() { return *game_; }
  Pilot& pilot() { return pilot_; }
  int slot() const { return slot_; }

  pilot::SavedProfile saved() const {
    return pilot::read_profile(Harness::bytes_of(game_->save_folder() / ("players" + std::to_string(slot_) + ".ppp")));
  }

  // Before the start: a save folder with the settings (this player chosen),
  // the profile in the player's slot and the other slots cleared.
  void prepare_saves(const pilot::SavedProfile& profile) {
    game_->write_settings({"1", "1", "280", "280", std::to_string(slot_), "1", "-1"});
    for (int s = 1; s <= 15; ++s)
      game_->write_save_file("players" + std::to_string(s) + ".ppp",
                             pilot::profile_bytes(s == slot_ ? profile : pilot::cleared_profile()));
    game_->write_save_file("besttimes.ppp", pilot::empty_best_times());
  }

  // The splash pages and the loading screen at their length, with F3 held on
  // the first page for the developer's keys; true on the menu.
  bool run_start_screens(bool developer = true) {
    EXPECT_EQ(ScreenState.screen_id, SCREEN_SPLASH);
    const int pages = SplashPages.count;
    std::vector<int> page_frames(static_cast<size_t>(pages) + 1, 0);
    int loading_frames = 0;
    if (developer) {
      game_->key(pilot::KEY_F3, true);
      pilot_.frames(1);
      game_->key(pilot::KEY_F3, false);
    }
    EXPECT_EQ(AppState.developer_mode, developer ? 1 : 0) << "F3 held on a splash page";
    const bool ok = pilot_.until(
        [&] {
          if (ScreenState.screen_id == SCREEN_SPLASH && SplashPages.page >= 1 && SplashPages.page <= pages)
            page_frames[static_cast<size_t>(SplashPages.page)] =
                std::max(page_frames[static_cast<size_t>(SplashPages.page)], SplashPages.frame);
          if (ScreenState.screen_id == SCREEN_LOADING || ScreenState.screen_id == SCREEN_MENU)
            loading_frames = std::max(loading_frames, LoadScreen.frame);
          return ScreenState.screen_id == SCREEN_MENU;
        },
        5000, "the main menu after the splash pages and the loading screen");
    // Each page ran to its time and faded out; the loading screen ran its 340 frames.
    for (int p = 1; p <= pages; ++p)
      EXPECT_GE(page_frames[static_cast<size_t>(p)], SplashPages.time[p]) << "splash page " << p;
    EXPECT_EQ(loading_frames, 340);
    return ok;
  }

  // Ends the program through the window's close button and the quit dialog.
  bool quit() {
    game_->close_request();
    if (!pilot_.until([] { return popup_open(99); }, 50, "the quit dialog")) return false;
    pilot_.frames(16);
    pilot_.click_at(cx() + 110, cy() + 200);
    return pilot_.until([] { return AppState.quit_requested == 1; }, 60, "the end of the program");
  }

  // From the menu through Play and the play choice's "continue" to the map,
  // at rest on the page of `level`.
  bool menu_to_map(int level) {
    if (!pilot_.until([] { return ScreenState.menu_frame >= 50; }, 60, "the menu's buttons")) return false;
    EXPECT_EQ(Settings.current_player, slot_);
    pilot_.click_at(cx(), cy() + 80);
    if (!pilot_.until([] { return popup_open(107); }, 30, "the play choice")) return false;
    pilot_.frames(16);
    pilot_.click_at(cx() + 180, cy() + 210);
    if (!pilot_.until([] { return on(SCREEN_MAP) && ScreenState.fade_level >= 255; }, 60, "the map")) return false;
    return show_page(level);
  }

  // The map's page of `level`, through its page button when another shows.
  bool show_page(int level) {
    const int page = (level - 1) / 15 + 1;
    if (MapState.page != page) pilot_.click_at(cx() - 256 + 64 * page, height() - 50);
    return map_at_rest(level);
  }

  // A new run of the game on the save files the last one left.
  bool restart() {
    std::map<std::string, std::string> files;
    for (const std::string& name : Harness::list_files(game_->save_folder()))
      files[name] = Harness::bytes_of(game_->save_folder() / name);
    EXPECT_FALSE(files.empty());
    game_.reset();
    game_ = std::make_unique<Harness>();
    for (const auto& [name, bytes] : files) game_->write_save_file(name, bytes);
    pilot_.attach(*game_);
    return game_->start();
  }

  // The chapter shown: each line is clicked on once it has been read a
  // little, and the last line is left by the continue (or end) button.
  bool read_story(int chapter) {
    if (!pilot_.until([] { return on(SCREEN_STORY); }, 60, "the story screen")) return false;
    EXPECT_EQ(StoryState.chapter, chapter);
    const int lines = kChapterLines[chapter];
    std::vector<bool> shown(static_cast<size_t>(lines) + 1, false);
    auto note = [&] {
      for (int k = 1; k <= lines; ++k)
        if (StoryState.line_timer >= StoryState.timeline[k - 1] && StoryState.line_timer < StoryState.timeline[k])
          shown[static_cast<size_t>(k)] = true;
    };
    for (int k = 1; k <= lines; ++k) {
      const int t1 = StoryState.timeline[k - 1];
      if (!pilot_.until(
              [&] {
                note();
                return StoryState.line_timer >= t1 + 60;
              },
              2000, "line " + std::to_string(k) + " of chapter " + std::to_string(chapter)))
        return false;
      if (k < lines) {
        // A click where no button is moves the line on to its fade-out.
        pilot_.click_at(cx(), cy() - 250);
      } else {
        pilot_.click_at(width() - 100, height() - 40);
      }
      note();
    }
    for (int k = 1; k <= lines; ++k) EXPECT_TRUE(shown[static_cast<size_t>(k)]) << "chapter " << chapter << " line " << k;
    EXPECT_GT(StoryState.leave_timer, 0) << "chapter " << chapter << " left by its button";
    return true;
  }

  // After the level's start: the help page (its pages turned to the end), and
  // the difficulty dialog with the given difficulty chosen.
  bool start_dialogs(int level, int difficulty) {
    const int page = help_page_for_level(level);
    if (page > 0) {
      if (!pilot_.until([] { return popup_open(102); }, 80, "the help page of level " + std::to_string(level)))
        return false;
      pilot_.frames(2);
      // Level 1 chains three pages: next, next, then close.
      if (level == 1) {
        for (int i = 0; i < 2; ++i) {
          pilot_.click_at(cx() + 165, cy() + 218);
          pilot_.frames(5);
        }
      }
      pilot_.click_at(cx(), cy() + 218);
      if (!pilot_.until([] { return no_popup(); }, 40, "the help page closing")) return false;
    }
    if (!pilot_.until([] { return popup_open(777); }, 80, "the difficulty dialog of level " + std::to_string(level)))
      return false;
    pilot_.frames(2);
    if (difficulty != PlayerProfile.difficulty[slot_]) {
      pilot_.click_at(cx(), cy() + 195 - 63 * difficulty);
      EXPECT_EQ(PlayerProfile.difficulty[slot_], difficulty);
    }
    pilot_.click_at(cx(), cy() + 218);
    return pilot_.until([] { return no_popup(); }, 40, "the difficulty dialog closing");
  }

  // Shots aimed as a player would until the board is cleared.
  bool win_by_shots(int limit_frames) {
    int shots = 0;
    for (int n = 0; n < limit_frames; ++n) {
      if (GameSession.won_counter > 0) {
        shots_ = shots;
        return true;
      }
      if (GameSession.lost_counter > 0) break;
      if (stoneplayer::ready_to_shoot() && no_popup()) {
        const stoneplayer::Choice choice = stoneplayer::choose();
        const int x = StoneBoard.board_x + stonerig::column_x(choice.column);
        if (choice.swap) {
          pilot_.right_click_at(x, 300);
        } else {
          pilot_.click_at(x, 300);
          ++shots;
        }
      } else {
        pilot_.frames(1);
      }
    }
    ADD_FAILURE() << "level not won by " << shots << " shots; " << pilot::where();
    return false;
  }

  // The win sequence, to its own end or ended by a click once it may be.
  bool finish_win(bool to_the_end) {
    if (!pilot_.until([] { return GameSession.won_counter > (51); }, 100, "the win sequence")) return false;
    if (to_the_end) {
      return pilot_.until([] { return GameSession.win_finished == 1; }, 700, "the end of the win sequence");
    }
    pilot_.click_at(cx(), cy() + 300);
    return pilot_.until([] { return GameSession.win_finished == 1; }, 5, "the click ending the win");
  }

  // The map shown, its strip at rest on the page of `level`.
  bool map_at_rest(int level) {
    const int page = (level - 1) / 15 + 1;
    return pilot_.until(
        [&] {
          const float rest = -1366.0f * static_cast<float>(page - 1);
          return on(SCREEN_MAP) && ScreenState.fade_level >= 255 && MapState.page == page &&
                 MapState.scroll_target == rest && std::abs(MapState.scroll_x - rest) < 20;
        },
        400, "the map at rest on page " + std::to_string(page));
  }

  Progress progress_in_memory() const {
    Progress p;
    p.highest = PlayerProfile.highest_level[slot_];
    p.score = PlayerProfile.score[slot_];
    p.current = PlayerProfile.current_level[slot_];
    for (int l = 1; l <= kLastLevel + 1; ++l) {
      p.stars.push_back(PlayerProfile.level_stars[slot_][l]);
      p.unlocked.push_back(PlayerProfile.level_unlock[slot_][l] > 0);
    }
    return p;
  }

  static Progress progress_of(const pilot::SavedProfile& s) {
    Progress p;
    p.highest = s.highest_level;
    p.score = s.score;
    p.current = s.current_level;
    for (int l = 1; l <= kLastLevel + 1; ++l) {
      p.stars.push_back(s.level_stars[l]);
      p.unlocked.push_back(s.level_unlock[l] > 0);
    }
    return p;
  }

  // After the win of `level`, on the map: the file holds what the map shows.
  void check_saved_after(int level, int expected_stars) {
    const pilot::SavedProfile s = saved();
    ASSERT_TRUE(s.present);
    const Progress shown = progress_in_memory(), stored = progress_of(s);
    EXPECT_EQ(PlayerProfile.level_stars[slot_][level], expected_stars) << "level " << level;
    EXPECT_EQ(stored.stars, shown.stars) << "stars after level " << level;
    EXPECT_EQ(stored.unlocked, shown.unlocked) << "open levels after level " << level;
    EXPECT_EQ(s.highest_level, level + 1);
    EXPECT_EQ(shown.highest, level + 1);
    EXPECT_EQ(s.score, shown.score) << "score after level " << level;
    EXPECT_EQ(s.level_unlock[level + 1], 1) << "level " << level + 1 << " unlocked by the win";
    EXPECT_EQ(s.saved_game, 0);
  }

  // A level from its button on the map to the map again: its chapter where
  // one is due, its dialogs, the developer's win (or, on a minigame, its
  // solution and ending), the tent after every fifth level, and the files.
  void play_level(int level) {
    const int kind = LevelCatalogue.level_kind[level];
    const bool minigame = kind != LevelKind.stone;
    // A minigame played to its end runs without the time bar.
    const int difficulty = minigame && kind != LevelKind.tile_puzzle ? 1 : (level - 1) % 4 + 1;
    pilot_.click_at(level_button_x(level), level_button_y(level));
    if ((level - 1) % 15 == 0) {
      ASSERT_TRUE(read_story((level - 1) / 15 + 1));
    }
    ASSERT_TRUE(pilot_.until([&] { return on(SCREEN_GAME) && GameSession.running_level == level; }, 60, "the level"));
    ASSERT_TRUE(start_dialogs(level, difficulty));
    const int artifact = level / 5;
    if (kind == LevelKind.stone) {
      pilot_.hold_key(pilot::KEY_F3, 1);
      ASSERT_GT(GameSession.won_counter, 0);
    } else {
      if (kind == LevelKind.tile_puzzle) {
        ASSERT_TRUE(minigameplayer::solve_puzzle(pilot_));
      }
      if (kind == LevelKind.match3) {
        ASSERT_TRUE(minigameplayer::solve_match3(pilot_, 400));
      }
      if (kind == LevelKind.ball) {
        ASSERT_TRUE(minigameplayer::solve_ball(pilot_, 20000));
      }
      ASSERT_TRUE(finish_minigame(artifact));
    }
    const int seconds = PlayerProfile.level_seconds[slot_];
    ASSERT_TRUE(finish_win(false));
    if (level % 5 == 0) {
      // The tent: the artifact just found fades in, the others stand there.
      ASSERT_TRUE(pilot_.until([] { return on(SCREEN_TENT); }, 60, "the tent"));
      EXPECT_EQ(PlayerProfile.artifact_state[slot_][artifact], 302);
      pilot_.frames(75);
      for (int a = 1; a <= artifact; ++a) EXPECT_EQ(TentState.appear[a], 20) << "artifact " << a << " in the tent";
      EXPECT_EQ(TentState.appear[artifact + 1 <= 21 ? artifact + 1 : 21], artifact == 21 ? 20 : 0);
      pilot_.click_at(120, height() - 50);
    }
    if (level == kLastLevel) return;
    ASSERT_TRUE(map_at_rest(level + 1));
    check_saved_after(level, stars_for(level, difficulty, seconds));
  }

  // The door opens, the artifact rises to its end and its dialog starts the
  // win.
  bool finish_minigame(int artifact) {
    int& state = PlayerProfile.artifact_state[slot_][artifact];
    if (!pilot_.until([&] { return state == 301; }, 900, "the artifact's reveal")) return false;
    if (!pilot_.until([] { return popup_open(780); }, 5, "the artifact's dialog")) return false;
    pilot_.frames(16);
    pilot_.click_at(cx(), cy() + 218);
    return pilot_.until([] { return GameSession.won_counter > 0; }, 5, "the win after the artifact's dialog");
  }

  int shots() const { return shots_; }

 private:
  std::unique_ptr<Harness> game_;
  Pilot pilot_;
  int slot_ = 1;
  int shots_ = 0;
};

// A frame this slow is a hang, whatever else runs on the machine; how fast
// the frames are is the benchmarks' figure, not a rule of these tests.
constexpr double kHungFrameSeconds = 10.0;

// The figures of a run, and its one timing rule: no frame hangs.
void report(const char* name, const Pilot& p) {
  std::printf("%s: %lld frames, %.1f s, %.1f frames/s, slowest frame %.3f s (%s)\n", name, p.frames_run(),
              p.seconds(), static_cast<double>(p.frames_run()) / std::max(p.seconds(), 1e-9), p.slowest_frame(),
              p.slowest_where().c_str());
  EXPECT_LT(p.slowest_frame(), kHungFrameSeconds) << name << ": slowest frame at " << p.slowest_where();
}

TEST(Journey, FromTheFirstRunToTheEnding) {
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  Player j;
  Harness& first = j.game();
  Pilot& p = j.pilot();
  ASSERT_FALSE(fs::exists(first.save_folder()));
  ASSERT_TRUE(first.start());
  // A first run writes fifteen cleared profiles and the empty best times.
  for (int s = 1; s <= 15; ++s)
    EXPECT_EQ(Harness::bytes_of(first.save_folder() / ("players" + std::to_string(s) + ".ppp")).size(), 29100u);
  EXPECT_EQ(Harness::bytes_of(first.save_folder() / "besttimes.ppp").size(), 3200u);

  ASSERT_TRUE(j.run_start_screens());

  // A new player through the name entry: the greeting's button, the typed
  // name, Enter.
  ASSERT_TRUE(p.until([] { return ScreenState.menu_frame >= 50; }, 60, "the menu's buttons"));
  EXPECT_EQ(Settings.current_player, -1);
  p.click_at(cx(), cy() + 20);
  ASSERT_TRUE(p.until([] { return popup_open(105); }, 20, "the name entry"));
  for (const char* c : {"J", "o", "u", "r", "n", "e", "y"}) {
    j.game().type(c);
    p.frames(1);
  }
  j.game().key(pilot::KEY_ENTER, true);
  p.frames(1);
  j.game().key(pilot::KEY_ENTER, false);
  ASSERT_TRUE(p.until([] { return no_popup(); }, 30, "the name entry closing"));
  ASSERT_EQ(Settings.current_player, j.slot());
  EXPECT_EQ(PlayerProfile.name[j.slot()], U"JOURNEY");
  EXPECT_EQ(j.saved().name, "JOURNEY");

  // Play: the first chapter, then level 1.
  p.click_at(cx(), cy() + 80);
  ASSERT_TRUE(j.read_story(1));
  ASSERT_TRUE(p.until([] { return on(SCREEN_GAME) && GameSession.game_frame >= 1; }, 60, "level 1"));
  EXPECT_EQ(GameSession.running_level, 1);
  ASSERT_TRUE(j.start_dialogs(1, 3));
  ASSERT_TRUE(j.win_by_shots(40000));
  const int level1_seconds = PlayerProfile.level_seconds[j.slot()];
  EXPECT_GT(j.shots(), 0);
  ASSERT_TRUE(j.finish_win(true));
  ASSERT_TRUE(j.map_at_rest(2));
  j.check_saved_after(1, stars_for(1, 3, level1_seconds));
  EXPECT_GT(PlayerProfile.score[j.slot()], 0);

  for (int level = 2; level <= kLastLevel; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const long long f0 = p.frames_run();
    const double s0 = p.seconds();
    ASSERT_NO_FATAL_FAILURE(j.play_level(level));
    std::printf("level %d (kind %d): %lld frames, %.1f s\n", level, LevelCatalogue.level_kind[level],
                p.frames_run() - f0, p.seconds() - s0);
    if (level == kRestartAfter) {
      // The game ends here and starts again from its files: the map shows the
      // same progress.
      const Progress before = j.progress_in_memory();
      ASSERT_TRUE(j.quit());
      ASSERT_TRUE(j.restart());
      ASSERT_TRUE(j.run_start_screens());
      ASSERT_TRUE(j.menu_to_map(level + 1));
      const Progress after = j.progress_in_memory();
      EXPECT_EQ(after.highest, before.highest);
      EXPECT_EQ(after.score, before.score);
      EXPECT_EQ(after.stars, before.stars);
      EXPECT_EQ(after.unlocked, before.unlocked);
    }
  }
  // Level 105's tent leads to the closing chapter and its end card, then the map.
  ASSERT_TRUE(j.read_story(8));
  ASSERT_TRUE(p.until([] { return StoryState.endcard_frame > 0; }, 40, "the end card"));
  ASSERT_TRUE(p.until([] { return on(SCREEN_MAP); }, 400, "the map after the end card"));
  EXPECT_GE(StoryState.endcard_frame, 299);
  ASSERT_TRUE(j.map_at_rest(105));
  j.check_saved_after(105, PlayerProfile.level_stars[j.slot()][105]);
  for (int level = 1; level <= 105; ++level) EXPECT_GE(PlayerProfile.level_stars[j.slot()][level], 1) << level;

  // The quit dialog ends the game with its saves.
  ASSERT_TRUE(j.quit());
  const pilot::SavedProfile last = j.saved();
  EXPECT_EQ(last.highest_level, 106);
  for (int a = 1; a <= 21; ++a) EXPECT_EQ(last.artifact_state[a], 302) << "artifact " << a;
  for (int level = 1; level <= 105; ++level) EXPECT_EQ(last.level_stars[level], PlayerProfile.level_stars[j.slot()][level]);
  const std::vector<std::string> settings =
      harness::split_lines(Harness::bytes_of(j.game().save_folder() / "settings.txt"));
  ASSERT_GE(settings.size(), 5u);
  EXPECT_EQ(settings[4], std::to_string(j.slot())) << "the player chosen for the next run";
  harness::same_play_files(j.game().save_folder());
  report("journey", p);
}


// ---------------------------------------------------------------------------
// Levels left while they run and resumed.

// What a resumed level brings back, by its kind: the stones (the held one
// left out, the save takes it off the board), the tile angles, the match-3
// items and marks; and the level seconds and the time bar.
struct Snapshot {
  std::vector<std::array<int, 3>> pieces;
  std::vector<int> marks;
  int seconds = 0, bar = 0;
};

Snapshot snapshot(int slot, int kind) {
  Snapshot shot;
  if (kind == LevelKind.stone) {
    for (int e = 1; e <= STONE_ENTRIES; ++e)
      if (PlayerProfile.stone_type[slot][e] > 0 && e != StoneBoard.cannon_stone)
        shot.pieces.push_back({PlayerProfile.stone_x[slot][e], PlayerProfile.stone_y[slot][e],
                               PlayerProfile.stone_type[slot][e]});
  } else if (kind == LevelKind.tile_puzzle) {
    for (int t = 0; t < TilePuzzle.tiles_across * TilePuzzle.tiles_down; ++t)
      shot.pieces.push_back({t, puzzle_tile_angle(t), 0});
  } else if (kind == LevelKind.match3) {
    for (int i = 1; i <= MATCH3_SCANNED_ITEMS; ++i)
      if (Match3Board.item_type[i] > 0)
        shot.pieces.push_back({Match3Board.item_x[i], Match3Board.item_y[i], Match3Board.item_type[i]});
    for (int c = 1; c <= 81; ++c) shot.marks.push_back(Match3Board.cell_mark[c]);
  }
  std::sort(shot.pieces.begin(), shot.pieces.end());
  shot.seconds = PlayerProfile.level_seconds[slot];
  shot.bar = GameSession.timebar;
  return shot;
}

// A little play of the level's kind, with the level clock running.
void play_a_little(Player& run, int kind) {
  Pilot& p = run.pilot();
  if (kind == LevelKind.stone) {
    for (int shot = 0; shot < 3; ++shot) {
      ASSERT_TRUE(p.until([] { return stoneplayer::ready_to_shoot(); }, 400, "the cannon ready"));
      const stoneplayer::Choice choice = stoneplayer::choose();
      p.click_at(StoneBoard.board_x + stonerig::column_x(choice.column), 300);
    }
  } else if (kind == LevelKind.tile_puzzle) {
    ASSERT_TRUE(p.until([] { return MinigameState.running == 1; }, 300, "the puzzle running"));
    for (int t = 3; t < 5; ++t) ASSERT_TRUE(minigameplayer::turn_tile(p, t, true));
  } else if (kind == LevelKind.match3) {
    ASSERT_TRUE(p.until([] { return MinigameState.running == 1 && GameSession.game_frame > 221; }, 400,
                        "the match-3 board running"));
    for (int move = 0; move < 2; ++move) {
      ASSERT_TRUE(minigameplayer::match3_settle(p));
      ASSERT_TRUE(minigameplayer::match3_move(p));
    }
  } else {
    ASSERT_TRUE(p.until([] { return MinigameState.running == 1; }, 300, "the ball game running"));
    minigameplayer::drag_row(p, 3, 1);
    minigameplayer::drag_row(p, 5, -2);
  }
  // Two seconds more on the level clock, then the board at rest.
  const int seconds = PlayerProfile.level_seconds[run.slot()];
  ASSERT_TRUE(p.until([&] { return PlayerProfile.level_seconds[run.slot()] >= seconds + 2; }, 200, "the level clock"));
  if (kind == LevelKind.stone) {
    ASSERT_TRUE(p.until([] { return StoneBoard.settled == 1 && StoneBoard.scroll_left == 0; }, 300, "the board at rest"));
  } else if (kind == LevelKind.tile_puzzle) {
    ASSERT_TRUE(p.until([] { return TilePuzzle.turning_tile == -1; }, 40, "the tiles at rest"));
  } else if (kind == LevelKind.match3) {
    ASSERT_TRUE(minigameplayer::match3_settle(p));
  }
}

// The resumed level against what was left: the same board, the seconds and
// the bar by the kind's rules.
void expect_resumed(const Snapshot& left, const Snapshot& now, int kind, int bar_after_dialog, bool same_run) {
  const bool keeps_clock = kind == LevelKind.stone || kind == LevelKind.ball;
  EXPECT_EQ(now.pieces, left.pieces);
  EXPECT_EQ(now.marks, left.marks);
  EXPECT_EQ(now.seconds, keeps_clock ? left.seconds : 0);
  int bar = 380;
  if (keeps_clock) bar = same_run ? std::max(left.bar, 150) : 150;
  EXPECT_EQ(bar_after_dialog, bar);
}

TEST(Journey, LevelsLeftWhileTheyRunComeBack) {
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  pilot::SavedProfile profile = pilot::cleared_profile();
  profile.name = "RESUME";
  profile.play_mode = 1;
  profile.current_level = 1;
  profile.highest_level = 16;
  for (int l = 1; l <= 16; ++l) profile.level_unlock[l] = 101;
  for (int l = 1; l <= 15; ++l) profile.level_stars[l] = 3;

  auto run = std::make_unique<Player>();
  run->prepare_saves(profile);
  ASSERT_TRUE(run->game().start());
  ASSERT_TRUE(run->run_start_screens(false));
  ASSERT_TRUE(run->menu_to_map(1));

  for (const int level : {2, 5, 10, 15}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const int kind = LevelCatalogue.level_kind[level];
    Pilot& p = run->pilot();
    const int slot = run->slot();
    auto enter = [&](bool resumed) {
      ASSERT_TRUE(run->show_page(level));
      if (resumed) {
        EXPECT_EQ(run->saved().saved_game, 1);
      }
      p.click_at(level_button_x(level), level_button_y(level));
      ASSERT_TRUE(p.until([&] { return on(SCREEN_GAME) && GameSession.running_level == level; }, 60, "the level"));
    };

    // Esc, and the in-game menu's button back to the map.
    auto leave_to_map = [&] {
      run->game().key(pilot::KEY_ESC, true);
      p.frames(1);
      run->game().key(pilot::KEY_ESC, false);
      ASSERT_TRUE(p.until([] { return popup_open(298); }, 20, "the in-game menu"));
      p.frames(16);
      p.click_at(cx() + 110, cy() + 130);
    };

    // Started, played a little and left through the in-game menu to the map.
    ASSERT_NO_FATAL_FAILURE(enter(false));
    ASSERT_TRUE(run->start_dialogs(level, 3));
    ASSERT_NO_FATAL_FAILURE(play_a_little(*run, kind));
    const Snapshot left = snapshot(slot, kind);
    EXPECT_GE(left.seconds, 2);
    if (kind != LevelKind.ball) {
      EXPECT_FALSE(left.pieces.empty());
    }
    ASSERT_NO_FATAL_FAILURE(leave_to_map());

    // Resumed in the same run.
    ASSERT_NO_FATAL_FAILURE(enter(true));
    const Snapshot again = snapshot(slot, kind);
    ASSERT_TRUE(run->start_dialogs(level, 3));
    expect_resumed(left, again, kind, GameSession.timebar, true);

    // Played on and left through the quit dialog.
    ASSERT_NO_FATAL_FAILURE(play_a_little(*run, kind));
    const Snapshot quit = snapshot(slot, kind);
    ASSERT_TRUE(run->quit());
    const pilot::SavedProfile saved = run->saved();
    EXPECT_EQ(saved.saved_game, 1);
    EXPECT_EQ(saved.current_level, level);
    EXPECT_EQ(saved.level_seconds, quit.seconds);

    // Resumed after a restart of the program.
    ASSERT_TRUE(run->restart());
    ASSERT_TRUE(run->run_start_screens(false));
    ASSERT_TRUE(run->menu_to_map(level));
    ASSERT_NO_FATAL_FAILURE(enter(true));
    const Snapshot restarted = snapshot(slot, kind);
    ASSERT_TRUE(run->start_dialogs(level, 3));
    expect_resumed(quit, restarted, kind, GameSession.timebar, false);

    // Back to the map for the next kind; the level stays marked.
    ASSERT_NO_FATAL_FAILURE(leave_to_map());
  }
  report("resume", run->pilot());
}

// ---------------------------------------------------------------------------
// A random player over every screen it reaches.

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

TEST(Journey, RandomPlayerNeverCrashesOrGetsStuck) {
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  const long long frames = env_int("TOLVARO_SOAK_FRAMES", 100000);
  const unsigned seed = static_cast<unsigned>(env_int("TOLVARO_SOAK_SEED", 2121));
  constexpr int kStuckFrames = 20000;
  std::mt19937 rng(seed);
  auto chance = [&](int per_mille) { return static_cast<int>(rng() % 1000) < per_mille; };
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(std::max(n, 1))); };

  // Every level open, stars and artifacts on the map and in the tent.
  pilot::SavedProfile profile = pilot::cleared_profile();
  profile.name = "SOAK";
  profile.play_mode = 1;
  profile.current_level = 1;
  profile.highest_level = 105;
  for (int l = 1; l <= 105; ++l) {
    profile.level_unlock[l] = 101;
    profile.level_stars[l] = l % 7;
  }
  for (int a = 1; a <= 21; a += 2) profile.artifact_state[a] = 302;

  auto run = std::make_unique<Player>();
  run->prepare_saves(profile);
  // The game's random numbers follow the walk's seed.
  ASSERT_TRUE(run->game().start());
  run->game().call([&] { SeedRand(seed); });
  Pilot& p = run->pilot();

  std::map<std::pair<int, int>, long long> visited;
  std::pair<int, int> place{ScreenState.screen_id, 0};
  long long since = 0, restarts = 0;
  int held_frames = 0, esc_frames = 0;
  const char* const typed = "abcdefghijklmnopqrstuvwxyz0123456789 .-";
  while (p.frames_run() < frames) {
    Harness& game = run->game();
    // The input of this frame.
    const int w = Display.screen_width, h = Display.screen_height;
    if (held_frames > 0) {
      // A drag: the button held while the mouse wanders.
      game.mouse_layout(std::clamp(InputState.mouse_x + below(61) - 30, 0, w - 1),
                        std::clamp(InputState.mouse_y + below(41) - 20, 0, h - 1));
      if (--held_frames == 0) game.button(1, false);
    } else if (chance(60)) {
      game.mouse_layout(below(w), below(h));
    } else if (chance(150)) {
      game.mouse_layout(std::clamp(InputState.mouse_x + below(21) - 10, 0, w - 1),
                        std::clamp(InputState.mouse_y + below(21) - 10, 0, h - 1));
    }
    if (held_frames == 0) {
      if (chance(40)) game.click(1);
      if (chance(8)) game.click(2);
      if (chance(6)) {
        game.button(1, true);
        held_frames = 2 + below(40);
      }
    }
    if (esc_frames > 0 && --esc_frames == 0) game.key(pilot::KEY_ESC, false);
    if (esc_frames == 0 && chance(4)) {
      game.key(pilot::KEY_ESC, true);
      esc_frames = 1 + below(3);
    }
    if (chance(10)) game.type(std::string(1, typed[below(39)]).c_str());
    if (chance(2)) {
      game.key(chance(500) ? pilot::KEY_ENTER : pilot::KEY_BACKSPACE, true);
      p.frames(1);
      game.key(pilot::KEY_ENTER, false);
      game.key(pilot::KEY_BACKSPACE, false);
    } else {
      p.frames(1);
    }

    const std::pair<int, int> now{ScreenState.screen_id, PopupState.level > 0 ? PopupState.id : 0};
    visited[now] += 1;
    if (now != place) {
      place = now;
      since = 0;
    } else if (++since >= kStuckFrames) {
      ADD_FAILURE() << "stuck for " << since << " frames at frame " << p.frames_run() << ": " << pilot::where();
      break;
    }
    ASSERT_FALSE(HasFatalFailure());
    if (AppState.quit_requested == 1 || game.ended()) {
      // The quit dialog ended the program: start it again on its files.
      ++restarts;
      ASSERT_TRUE(run->restart());
      run->game().call([&] { SeedRand(seed + static_cast<unsigned>(restarts)); });
      held_frames = esc_frames = 0;
    }
  }
  report("soak", p);
  std::printf("soak seed %u: %lld restarts; frames by screen and popup:", seed, restarts);
  for (const auto& [key, n] : visited) std::printf(" %d/%d:%lld", key.first, key.second, n);
  std::printf("\n");
}
}  // namespace
