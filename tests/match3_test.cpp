// The match-3 minigame through its real routines: a board set up by
// instmatch3 and played frame by frame through playmatch3, with the mouse
// given through InputState (or, in the frame-loop cases, through the
// platform's event queue). Most cases start from a filler board on which no
// run and no move exist, with one case set in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/match3/board.h"
#include "gameplay/match3/drawing.h"
#include "gameplay/match3/pictures.h"
#include "gameplay/match3/play.h"
#include "gameplay/match3/rules.h"
#include "gameplay/minigame.h"
#include "gameplay/stones/board.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "tests/support/harness.h"
#include "tests/support/match3grid.h"
#include "tests/support/pictures.h"
#include "tests/support/params.h"

namespace {

namespace fs = std::filesystem;
using match3grid::Cell;
using match3grid::cell_of;
using match3grid::cx_of;
using match3grid::cy_of;
using match3grid::filler;
using match3grid::item_at;
using match3grid::item_at_point;
using match3grid::runs_on_board;
using match3grid::type_at;
using Sets = std::map<Cell, int>;

constexpr int kSlot = 2;
constexpr int kLevel = 10;  // the first match-3 level, ordinal 1
constexpr int kPlayFrame = 300;  // past frame 220, before the search frame 441

int count_effects(int kind) {
  int n = 0;
  for (int s = 1; s <= EFFECT_SLOTS; ++s) n += EffectPool.kind[s] == kind;
  return n;
}

int count_board_items() {
  int n = 0;
  for (int i = 1; i <= MATCH3_ITEMS; ++i) n += Match3Board.item_type[i] >= 1 && Match3Board.item_type[i] < 999;
  return n;
}

// The state the game screen and the minigame host give a match-3 level.
void prepare_level(int ordinal, bool layout_1024 = true) {
  init_levels();
  EffectPool = EffectPoolRecord{};
  GlowPool = GlowPoolRecord{};
  PlayerProfile = PlayerProfileRecord{};
  clearplayer(kSlot);
  PlayerProfile.name[kSlot] = U"Ann";
  Settings.current_player = kSlot;
  GameSession.selected_level = GameSession.running_level = kLevel;
  GameSession.timebar = 100;
  MinigameState = MinigameStateRecord{};
  MinigameState.ordinal = ordinal;
  if (layout_1024) {
    Display.screen_width = 1024;
    Display.screen_height = 768;
    Display.center_x = 512;
    Display.center_y = 384;
  }
  Match3Board.hint_item = 0;
  Match3Board.idle_frames = 0;
}

// One frame of a match-3 level as showgame and playminigame run it.
void level_frame() {
  GameSession.moss_sound_x = -1;
  if (PopupState.level == 0 && AppState.pause_state == -1) GameSession.game_frame += 1;
  Match3Board.item_count = 150;
  if (GameSession.game_frame == 2) remove_initial_matches();
  MinigameState.running = 1;
  if (AppState.pause_state == 1 || PopupState.level > 0 || GameSession.game_frame < 180 || MinigameState.done > 0 ||
      GameSession.lost_counter > 0)
    MinigameState.running = 0;
  if (MinigameState.running == 1) MinigameState.running_frames += 1;
  playmatch3();
}

// The rules' own fixture: pictures loaded for the hit test, no window.
class Match3 : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.call([] {
      SetAutoMidHandle(1);
      loaduistuff();
      loadmatch3stuff();
    });
    ASSERT_TRUE(Match3Images.cell_mask && UiImages.coll) << "the sample data holds the hit-test pictures";
    prepare_level(7);
    SeedRand(4711);
  }

  // A new board of the ordinal, past its first frames, items at rest.
  void set_up(int ordinal) {
    MinigameState.ordinal = ordinal;
    instmatch3();
    GameSession.game_frame = kPlayFrame;
    Match3Board.item_count = 150;
    drop_items();
  }

  // The filler board with the cases set in.
  void fill(const Sets& sets) {
    for (int r = 1; r <= 9; ++r)
      for (int k = 1; k <= 9; ++k) {
        auto it = sets.find({k, r});
        Match3Board.item_type[item_at(k, r)] = it != sets.end() ? it->second : filler(k, r);
      }
  }

  // The button down over a point for one frame (held on as in get_input).
  void press_point(int x, int y) {
    InputState.mouse_x = x;
    InputState.mouse_y = y;
    InputState.mouse_down_1 = 1;
    InputState.mouse_held_1 += 1;
    level_frame();
  }
  void press(int k, int r) { press_point(cx_of(k), cy_of(r)); }
  void release(int frames = 1) {
    InputState.mouse_down_1 = 0;
    InputState.mouse_held_1 = 0;
    InputState.mouse_x = InputState.mouse_y = 0;
    for (int i = 0; i < frames; ++i) level_frame();
  }
  // Select a, then click b: the click's frame is the swap's first.
  void click_swap(Cell a, Cell b) {
    press(a.first, a.second);
    release();
    press(b.first, b.second);
  }

  harness::Harness game_;
};

// ---------------------------------------------------------------------------
// Set-up

TEST_F(Match3, SetUpNumbersCellsByRowAndLeavesNineStoppersUnderTheBottomRow) {
  MinigameState.ordinal = 1;
  instmatch3();
  const Match3BoardRecord& b = Match3Board;
  for (int c = 1; c <= 81; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(b.cell_used[c], 1);
    EXPECT_EQ(b.cell_x[c], cx_of((c - 1) % 9 + 1));
    EXPECT_EQ(b.cell_y[c], cy_of((c - 1) / 9 + 1));
  }
  for (int c = 82; c <= MATCH3_CELLS; ++c) EXPECT_EQ(b.cell_used[c], 0);
  // Each row's items take the slots its stoppers left: rows 2..9 in slots
  // 1..72, the stoppers below row 9 in 73..81, row 1 in 82..90.
  for (int s = 1; s <= 90; ++s) {
    SCOPED_TRACE(s);
    int cell = s <= 72 ? s + 9 : (s <= 81 ? s : s - 81);
    const int k = (cell - 1) % 9 + 1, r = (cell - 1) / 9 + 1;
    EXPECT_EQ(b.item_x[s], cx_of(k));
    EXPECT_EQ(b.item_variant[s], -1);
    EXPECT_EQ(b.item_falling[s], 0);
    if (s >= 73 && s <= 81) {
      EXPECT_EQ(b.item_type[s], 999);
      EXPECT_EQ(b.item_y[s], 717);
    } else {
      EXPECT_EQ(b.item_y[s], cy_of(r));
      EXPECT_GE(b.item_type[s], 1);
      EXPECT_LE(b.item_type[s], 5);
    }
  }
  for (int s = 91; s <= MATCH3_ITEMS; ++s) EXPECT_EQ(b.item_type[s], 0);
  EXPECT_EQ(b.owner_slot, kSlot);
  EXPECT_EQ(GameSession.game_frame, 0);
}

struct Pattern {
  int ordinal;
  std::set<int> columns, rows;  // marked whole
  bool all_but_centre;
  int marks;
};

void PrintTo(const Pattern& c, std::ostream* os) { *os << "ordinal " << c.ordinal; }

class MarkPattern : public Match3, public ::testing::WithParamInterface<Pattern> {};

TEST_P(MarkPattern, MarksTheCellsOfTheOrdinal) {
  const Pattern& p = GetParam();
  MinigameState.ordinal = p.ordinal;
  instmatch3();
  int marks = 0;
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 9; ++k) {
      const bool centre = k >= 4 && k <= 6 && r >= 4 && r <= 6;
      const bool want = p.columns.count(k) || p.rows.count(r) || (p.all_but_centre && !centre);
      EXPECT_EQ(Match3Board.cell_mark[cell_of(k, r)], want ? 1 : 0) << "column " << k << " row " << r;
      marks += want;
    }
  EXPECT_EQ(marks, p.marks);
  level_frame();
  EXPECT_EQ(Match3Board.marks_left, p.marks);
  // A board without marks is won in its first frame.
  EXPECT_EQ(MinigameState.done, p.marks == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ordinals, MarkPattern,
    ::testing::Values(Pattern{1, {3, 7}, {3, 7}, false, 32}, Pattern{2, {4, 6}, {5}, false, 25},
                      Pattern{3, {2, 4, 6, 8}, {}, false, 36}, Pattern{4, {1, 5, 9}, {1, 5, 9}, false, 45},
                      Pattern{5, {1, 3, 7, 9}, {1, 3, 7, 9}, false, 56}, Pattern{6, {}, {}, true, 72},
                      Pattern{7, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, false, 81}, Pattern{0, {}, {}, false, 0},
                      Pattern{8, {}, {}, false, 0}),
                         params::Printed());

TEST_F(Match3, SetUpClearsTheMainModesStonesAndTheSavedGameFlag) {
  PlayerProfile.stone_type[kSlot][7] = 3;
  PlayerProfile.stone_group[kSlot][500] = 4;
  PlayerProfile.saved_game[kSlot] = 1;  // play not started from the menu: no resume
  StoneBoard.stones_left = 0;
  StoneBoard.scroll_left = 40;
  GameSession.won_counter = 5;
  instmatch3();
  EXPECT_EQ(PlayerProfile.stone_type[kSlot][7], 0);
  EXPECT_EQ(PlayerProfile.stone_group[kSlot][500], 0);
  EXPECT_EQ(PlayerProfile.saved_game[kSlot], 0);
  EXPECT_EQ(StoneBoard.stones_left, 100);
  EXPECT_EQ(StoneBoard.scroll_left, 0);
  EXPECT_EQ(GameSession.won_counter, 0);
  EXPECT_EQ(count_board_items(), 81);
}

TEST_F(Match3, InitialCleanUpRedrawsOnlyTheMiddleOfARun) {
  set_up(1);
  fill({{{3, 5}, 3}, {{5, 5}, 3}});  // with the filler's own 3 at (4, 5)
  ASSERT_EQ(runs_on_board(), (std::set<Cell>{{3, 5}, {4, 5}, {5, 5}}));
  Sets before;
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 9; ++k) before[{k, r}] = type_at(k, r);
  remove_initial_matches();
  EXPECT_TRUE(runs_on_board().empty());
  EXPECT_NE(type_at(4, 5), 3);
  for (const auto& [cell, type] : before)
    if (cell != Cell{4, 5}) {
      EXPECT_EQ(type_at(cell.first, cell.second), type) << cell.first << "," << cell.second;
    }
}

TEST_F(Match3, ANewBoardHasNoRunAfterFrameTwo) {
  for (uint32_t seed : {1u, 2u, 3u, 99u, 12345u}) {
    SCOPED_TRACE(seed);
    SeedRand(seed);
    MinigameState.ordinal = 1;
    instmatch3();
    level_frame();
    level_frame();  // frame 2: the clean-up
    EXPECT_EQ(GameSession.game_frame, 2);
    EXPECT_TRUE(runs_on_board().empty());
    EXPECT_EQ(count_board_items(), 81);
  }
}

// ---------------------------------------------------------------------------
// Falling

TEST_F(Match3, NothingFallsUpToFrameFiftyThenItemsFallTwelvePixelsAFrameAndLand) {
  MinigameState.ordinal = 1;
  instmatch3();
  const int item = item_at(2, 9);
  const int above = item_at(2, 8);
  Match3Board.item_type[item_at(2, 9)] = 0;  // a hole at the bottom of column 2
  for (int f = 1; f <= 50; ++f) level_frame();
  EXPECT_EQ(Match3Board.item_y[above], cy_of(8));
  level_frame();  // frame 51
  EXPECT_EQ(Match3Board.item_y[above], cy_of(8) + 12);
  EXPECT_EQ(Match3Board.item_falling[above], 1);
  EXPECT_EQ(Match3Board.item_cell[above], 0) << "between two rows an item has no cell";
  // 70 pixels: five full frames and the landing in the sixth.
  for (int f = 0; f < 5; ++f) level_frame();
  EXPECT_EQ(Match3Board.item_y[above], cy_of(9));
  EXPECT_EQ(Match3Board.item_falling[above], 0);
  EXPECT_EQ(Match3Board.item_cell[above], cell_of(2, 9));
  // Landed with a bounce of 6, drawn once: 5.
  EXPECT_EQ(Match3Board.item_bounce[above], 5);
  for (int f = 0; f < 5; ++f) level_frame();
  EXPECT_EQ(Match3Board.item_bounce[above], 0);
  (void)item;
}

// ---------------------------------------------------------------------------
// Swaps and runs

struct StandCase {
  const char* name;
  Sets sets;
  Cell a, b;
  std::set<Cell> removed;
};

void PrintTo(const StandCase& c, std::ostream* os) { *os << c.name; }

class SwapStands : public Match3, public ::testing::WithParamInterface<StandCase> {};

TEST_P(SwapStands, TheRunGoesOnTheNinthFrameAndNewItemsFallIn) {
  const StandCase& c = GetParam();
  set_up(7);  // every cell marked
  fill(c.sets);
  ASSERT_TRUE(runs_on_board().empty());
  const int a_type = type_at(c.a.first, c.a.second), b_type = type_at(c.b.first, c.b.second);
  const int bar = GameSession.timebar;
  const int n = static_cast<int>(c.removed.size());

  click_swap(c.a, c.b);
  InputState.mouse_down_1 = InputState.mouse_held_1 = 0;
  for (int j = 2; j <= 8; ++j) level_frame();
  EXPECT_EQ(Match3Board.swap_step, 63);
  EXPECT_EQ(GameSession.timebar, bar);
  level_frame();  // the ninth frame counting the click frame

  EXPECT_EQ(Match3Board.swap_step, 0);
  EXPECT_EQ(Match3Board.selected, 0);
  EXPECT_EQ(Match3Board.partner, 0);
  EXPECT_EQ(GameSession.timebar, bar + 4 * n);
  EXPECT_EQ(PlayerProfile.items_removed[kSlot], n);
  EXPECT_EQ(PlayerProfile.marks_cleared[kSlot], n);
  EXPECT_EQ(count_effects(EffectKind::match3_item_pop + a_type) + count_effects(EffectKind::match3_item_pop + b_type),
            n);
  std::multiset<int> want_columns, new_columns;
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 9; ++k) {
      const bool gone = c.removed.count({k, r}) > 0;
      EXPECT_EQ(item_at(k, r) == 0, gone) << k << "," << r;
      EXPECT_EQ(Match3Board.cell_mark[cell_of(k, r)], gone ? 0 : 1) << k << "," << r;
      if (gone) want_columns.insert(cx_of(k));
    }
  for (int i = 1; i <= MATCH3_ITEMS; ++i)
    if (Match3Board.item_type[i] >= 1 && Match3Board.item_type[i] <= 5 && Match3Board.item_y[i] == 17)
      new_columns.insert(Match3Board.item_x[i]);
  EXPECT_EQ(new_columns, want_columns);
  // The two traded kinds; the one that stayed holds the other's.
  if (!c.removed.count(c.b)) {
    EXPECT_EQ(type_at(c.b.first, c.b.second), a_type);
  }
  if (!c.removed.count(c.a)) {
    EXPECT_EQ(type_at(c.a.first, c.a.second), b_type);
  }

  // The new items land: every cell holds one item again, none waits above.
  for (int f = 0; f < 60; ++f) level_frame();
  EXPECT_EQ(count_board_items(), 81);
  for (int c2 = 1; c2 <= 81; ++c2) EXPECT_NE(Match3Board.cell_item[c2], 0) << c2;
  for (int i = 1; i <= MATCH3_ITEMS; ++i)
    if (Match3Board.item_type[i] >= 1 && Match3Board.item_type[i] < 999) {
      EXPECT_EQ(Match3Board.item_falling[i], 0);
      EXPECT_EQ(Match3Board.item_fade[i], 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SwapStands,
    ::testing::Values(StandCase{"three", {{{3, 5}, 3}, {{5, 6}, 3}}, {5, 5}, {5, 6}, {{3, 5}, {4, 5}, {5, 5}}},
                      StandCase{"four",
                                {{{2, 5}, 1}, {{3, 5}, 1}, {{5, 5}, 1}, {{4, 6}, 1}},
                                {4, 5},
                                {4, 6},
                                {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
                      StandCase{"l_of_five",
                                {{{3, 5}, 3}, {{4, 5}, 3}, {{5, 3}, 3}, {{5, 4}, 3}, {{6, 5}, 3}},
                                {6, 5},
                                {5, 5},
                                {{3, 5}, {4, 5}, {5, 5}, {5, 3}, {5, 4}}}),
    [](const ::testing::TestParamInfo<StandCase>& info) { return std::string(info.param.name); });

TEST_F(Match3, ARefusedSwapMeetsInNineFramesAndSwingsBackInTen) {
  set_up(1);
  fill({});
  const int sel = item_at(1, 1), par = item_at(2, 1);
  click_swap({1, 1}, {2, 1});
  InputState.mouse_down_1 = InputState.mouse_held_1 = 0;
  EXPECT_EQ(Match3Board.selected, sel);
  EXPECT_EQ(Match3Board.partner, par);
  EXPECT_EQ(Match3Board.selected_dx, 14);
  EXPECT_EQ(Match3Board.partner_dx, -14);
  for (int j = 2; j <= 9; ++j) level_frame();
  EXPECT_EQ(Match3Board.swap_dir, 2);
  EXPECT_EQ(Match3Board.selected_dx, 70);
  EXPECT_EQ(Match3Board.partner_dx, -70);
  EXPECT_EQ(Match3Board.selected_dy, 0);
  EXPECT_EQ(Match3Board.selected_grow, 9) << "grown to 10, shrinking from the refusal on";
  for (int j = 10; j <= 13; ++j) level_frame();
  EXPECT_EQ(Match3Board.selected_dx, 42);
  EXPECT_EQ(Match3Board.selected_grow, 5);
  for (int j = 14; j <= 18; ++j) level_frame();
  EXPECT_EQ(Match3Board.selected_dx, 7);
  EXPECT_EQ(Match3Board.selected, sel);
  level_frame();  // ten frames after the refusal
  EXPECT_EQ(Match3Board.swap_step, 0);
  EXPECT_EQ(Match3Board.swap_dir, 0);
  EXPECT_EQ(Match3Board.selected, 0);
  EXPECT_EQ(Match3Board.partner, 0);
  EXPECT_EQ(Match3Board.selected_dx, 0);
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(type_at(k, r), filler(k, r));
  EXPECT_EQ(PlayerProfile.items_removed[kSlot], 0);
}

struct DragCase {
  const char* name;
  Cell to;
  bool swaps;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class Drag : public Match3, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drag, HoldingOnAnItemAndMovingOntoAnother) {
  const DragCase& c = GetParam();
  set_up(1);
  fill({});
  const int from = item_at(5, 5), to = item_at(c.to.first, c.to.second);
  press(5, 5);
  EXPECT_EQ(Match3Board.selected, from);
  press(c.to.first, c.to.second);
  if (c.swaps) {
    EXPECT_EQ(Match3Board.selected, from);
    EXPECT_EQ(Match3Board.partner, to);
    EXPECT_EQ(Match3Board.swap_dir, 1);
  } else {
    // Cleared on the first frame over the other item, taken on the next.
    EXPECT_EQ(Match3Board.selected, 0);
    EXPECT_EQ(Match3Board.swap_step, 0);
    press(c.to.first, c.to.second);
    EXPECT_EQ(Match3Board.selected, to);
  }
}

INSTANTIATE_TEST_SUITE_P(Moves, Drag,
                         ::testing::Values(DragCase{"right", {6, 5}, true}, DragCase{"left", {4, 5}, true},
                                           DragCase{"down", {5, 6}, true}, DragCase{"up", {5, 4}, true},
                                           DragCase{"diagonal", {6, 6}, false},
                                           DragCase{"far", {5, 8}, false}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(Match3, APressOnTheSelectedItemClearsItOnlyOnItsFirstFrame) {
  set_up(1);
  fill({});
  press(2, 2);
  release();
  const int item = item_at(2, 2);
  ASSERT_EQ(Match3Board.selected, item);
  press(2, 2);
  EXPECT_EQ(Match3Board.selected, 0);
  press(2, 2);  // still held: taken again
  EXPECT_EQ(Match3Board.selected, item);
  press(2, 2);
  EXPECT_EQ(Match3Board.selected, item);
}

TEST_F(Match3, TheMouseActsOnlyAfterFrame220AndWhileTheMinigameRuns) {
  set_up(1);
  fill({});
  GameSession.game_frame = 219;
  press(3, 3);  // frame 220
  EXPECT_EQ(Match3Board.selected, 0);
  EXPECT_EQ(Match3Board.cell_flash[cell_of(3, 3)], 0);
  press(3, 3);  // frame 221
  EXPECT_EQ(Match3Board.selected, item_at(3, 3));
  EXPECT_EQ(Match3Board.cell_flash[cell_of(3, 3)], 8) << "held at 9 by the hover, drawn once";
  EXPECT_EQ(Match3Board.idle_frames, 1) << "cleared by the press, counted by the hint search after it";
  release();
  PopupState.level = 16;  // a popup: the frame stands and the host stops the input
  press(4, 3);
  EXPECT_EQ(Match3Board.partner, 0);
  PopupState.level = 0;
}

TEST_F(Match3, AFallingItemTakesNoPartInARunUntilItLands) {
  set_up(7);
  fill({{{3, 5}, 3}, {{5, 5}, 3}});
  const int falling = item_at(5, 5);
  Match3Board.item_y[falling] -= 30;  // lifted off its cell: falls back in three frames
  const int bar = GameSession.timebar;
  for (int f = 1; f <= 2; ++f) {
    level_frame();
    EXPECT_EQ(Match3Board.item_falling[falling], 1);
    EXPECT_EQ(GameSession.timebar, bar) << "frame " << f;
    EXPECT_EQ(Match3Board.cell_mark[cell_of(3, 5)], 1);
  }
  level_frame();
  EXPECT_EQ(GameSession.timebar, bar + 12);
  EXPECT_EQ(item_at(3, 5), 0);
  EXPECT_EQ(item_at(4, 5), 0);
  EXPECT_EQ(item_at(5, 5), 0);
}

// Three new items of one kind waiting side by side above the board are not
// a run, cannot be picked and give no hint.
TEST_F(Match3, ItemsWaitingAboveTheBoardStayOutOfRunsPicksAndHints) {
  set_up(1);
  fill({});
  // Full columns keep them waiting: kinds 1, 2, 1, 1 over columns 2..5 (a
  // swap of the first two would make a run of them) and 4, 4, 4 over 6..8.
  const int kinds[] = {1, 2, 1, 1, 4, 4, 4};
  std::vector<int> waiting;
  for (int k = 2; k <= 8; ++k) waiting.push_back(add_match3_item(cx_of(k), 17, kinds[k - 2], 0));
  Match3Board.idle_frames = 500;
  for (int f = 0; f < 5; ++f) level_frame();
  for (size_t w = 0; w < waiting.size(); ++w) {
    EXPECT_EQ(Match3Board.item_type[waiting[w]], kinds[w]);
    EXPECT_EQ(Match3Board.item_y[waiting[w]], 17);
  }
  EXPECT_EQ(GameSession.timebar, 100);
  press_point(cx_of(3), 17);
  EXPECT_EQ(Match3Board.selected, 0);
  release();
  // The search frame: no hint on this board, and idle long enough for one.
  GameSession.game_frame = 440;
  Match3Board.bomb_made = 1;  // keeps the stuck-board bomb out of the way
  level_frame();
  EXPECT_EQ(Match3Board.hint_item, 0);
  EXPECT_EQ(Match3Board.idle_frames, 508) << "the press above the board was no press on an item";
}

// ---------------------------------------------------------------------------
// Bombs

struct BombClick {
  const char* name;
  Cell selected;  // {0, 0}: nothing selected
};

void PrintTo(const BombClick& c, std::ostream* os) { *os << c.name; }

class BombClicks : public Match3, public ::testing::WithParamInterface<BombClick> {};

TEST_P(BombClicks, ABombClearsTheDiamondAroundItAndShakesTheRest) {
  const BombClick& c = GetParam();
  set_up(7);
  fill({{{5, 5}, 10}});
  const int bomb = item_at(5, 5);
  if (c.selected.first != 0) {
    press(c.selected.first, c.selected.second);
    release();
    ASSERT_NE(Match3Board.selected, 0);
  }
  Match3Board.bomb_made = 1;
  const int bar = GameSession.timebar;
  press(5, 5);

  EXPECT_EQ(Match3Board.selected, 0);
  EXPECT_EQ(Match3Board.item_type[bomb], 0);
  EXPECT_EQ(Match3Board.bomb_made, 0);
  // 30 for the blast and 4 for the bomb itself; the blasted items add nothing.
  EXPECT_EQ(GameSession.timebar, bar + 34);
  EXPECT_EQ(PlayerProfile.items_removed[kSlot], 21);
  EXPECT_EQ(PlayerProfile.marks_cleared[kSlot], 21);
  EXPECT_EQ(count_effects(EffectKind::bomb_flare), 1);
  int removed = 0;
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 9; ++k) {
      const int dk = std::abs(k - 5), dr = std::abs(r - 5);
      const bool in_reach = dk <= 2 && dr <= 2 && !(dk == 2 && dr == 2);
      EXPECT_EQ(item_at(k, r) == 0, in_reach) << k << "," << r;
      EXPECT_EQ(Match3Board.cell_mark[cell_of(k, r)], in_reach ? 0 : 1);
      removed += in_reach;
    }
  EXPECT_EQ(removed, 21);
  // Shake trunc(30 - 0.05 d), counted down once by the drawing.
  const struct {
    Cell cell;
    int shake;
  } shakes[] = {{{7, 7}, 19}, {{5, 8}, 18}, {{8, 5}, 18}, {{9, 5}, 15}, {{1, 1}, 9}, {{9, 9}, 9}};
  for (const auto& s : shakes)
    EXPECT_EQ(Match3Board.item_shake[item_at(s.cell.first, s.cell.second)], s.shake)
        << s.cell.first << "," << s.cell.second;
}

INSTANTIATE_TEST_SUITE_P(Clicks, BombClicks,
                         ::testing::Values(BombClick{"alone", {0, 0}}, BombClick{"after_a_neighbour", {5, 6}},
                                           BombClick{"after_a_far_item", {1, 9}}),
                         [](const ::testing::TestParamInfo<BombClick>& info) { return std::string(info.param.name); });

TEST_F(Match3, TwoBombsInReachGoOffOnceEach) {
  set_up(7);
  fill({{{5, 5}, 10}, {{6, 5}, 10}});
  const int bar = GameSession.timebar;
  press(5, 5);
  EXPECT_EQ(GameSession.timebar, bar + 30 + 30 + 4);
  EXPECT_EQ(count_effects(EffectKind::bomb_flare), 2);
  std::set<Cell> reach;
  for (int bk : {5, 6})
    for (int r = 1; r <= 9; ++r)
      for (int k = 1; k <= 9; ++k) {
        const int dk = std::abs(k - bk), dr = std::abs(r - 5);
        if (dk <= 2 && dr <= 2 && !(dk == 2 && dr == 2)) reach.insert({k, r});
      }
  EXPECT_EQ(PlayerProfile.items_removed[kSlot], static_cast<int>(reach.size()));
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(item_at(k, r) == 0, reach.count({k, r}) > 0) << k << "," << r;
}

TEST_F(Match3, ABombClickedWhileARunIsFoundStaysForALaterClick) {
  set_up(1);
  fill({{{3, 5}, 3}, {{5, 5}, 3}, {{8, 8}, 10}});
  const int falling = item_at(5, 5), bomb = item_at(8, 8);
  Match3Board.item_y[falling] -= 30;  // lands, and makes its run, in the third frame
  release(2);
  press(8, 8);
  EXPECT_EQ(item_at(4, 5), 0) << "the run went";
  EXPECT_EQ(Match3Board.item_type[bomb], 10);
  release();
  press(8, 8);
  EXPECT_EQ(Match3Board.item_type[bomb], 0);
}

TEST_F(Match3, AStuckBoardGetsOneBombOnASearchFrameAfterTwoIdleSeconds) {
  set_up(1);
  fill({});
  // Idle 100 at the search frame 441: not yet.
  GameSession.game_frame = 440;
  Match3Board.idle_frames = 99;
  level_frame();
  EXPECT_EQ(Match3Board.bomb_made, 0);
  // Idle 101 on a frame that is no search frame: not either.
  Match3Board.idle_frames = 150;
  level_frame();
  EXPECT_EQ(Match3Board.bomb_made, 0);
  GameSession.game_frame = 660;
  level_frame();
  EXPECT_EQ(Match3Board.bomb_made, 1);
  int bombs = 0;
  for (int i = 1; i <= MATCH3_ITEMS; ++i) bombs += Match3Board.item_type[i] == 10;
  EXPECT_EQ(bombs, 1);
  EXPECT_EQ(count_effects(EffectKind::glow_fall + 9), 50);
  EXPECT_EQ(count_effects(EffectKind::glo_fade_large + 9), 1);
  // Still stuck on the next search frame: no second bomb while one waits.
  GameSession.game_frame = 880;
  level_frame();
  bombs = 0;
  for (int i = 1; i <= MATCH3_ITEMS; ++i) bombs += Match3Board.item_type[i] == 10;
  EXPECT_EQ(bombs, 1);
}

// ---------------------------------------------------------------------------
// Hints

struct HintCase {
  const char* name;
  Sets sets;
  int idle;         // before the search frame
  Cell hint, partner;  // {0, 0}: none found
  bool shown;
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

class Hints : public Match3, public ::testing::WithParamInterface<HintCase> {};

TEST_P(Hints, TheSearchFindsOnlyMovesThatEndARunOnTheLeftOrTop) {
  const HintCase& c = GetParam();
  set_up(1);
  fill(c.sets);
  Match3Board.bomb_made = 1;  // no stuck-board bomb in the way
  GameSession.game_frame = 440;
  Match3Board.idle_frames = c.idle;
  level_frame();
  if (c.hint.first == 0) {
    EXPECT_EQ(Match3Board.hint_item, 0);
    return;
  }
  const int hint = item_at(c.hint.first, c.hint.second), partner = item_at(c.partner.first, c.partner.second);
  EXPECT_EQ(Match3Board.hint_item, hint);
  EXPECT_EQ(Match3Board.hint_partner, partner);
  const int arrow = Match3Board.cell_hint_dir[cell_of(c.hint.first, c.hint.second)];
  if (c.shown) {
    EXPECT_EQ(Match3Board.idle_frames, 0);
    EXPECT_EQ(Match3Board.item_hint[hint], 2) << "set to 1, counted once by the drawing";
    EXPECT_EQ(Match3Board.item_hint[partner], 2);
    EXPECT_EQ(arrow, 4) << "the partner lies above";
  } else {
    EXPECT_EQ(Match3Board.item_hint[hint], 0);
    EXPECT_EQ(arrow, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Hints,
    ::testing::Values(
        // Moving (4, 3) up makes 1 1 1 from (4, 2): found from the moved-into cell.
        HintCase{"left_end", {{{5, 2}, 1}, {{6, 2}, 1}, {{4, 3}, 1}}, 400, {4, 3}, {4, 2}, true},
        HintCase{"left_end_too_early", {{{5, 2}, 1}, {{6, 2}, 1}, {{4, 3}, 1}}, 399, {4, 3}, {4, 2}, false},
        // Moving (5, 7) down makes 1 1 1 ending at (5, 8): not a shape the search knows.
        HintCase{"right_end", {{{3, 8}, 1}, {{4, 8}, 1}, {{5, 7}, 1}}, 400, {0, 0}, {0, 0}, false},
        HintCase{"no_move", {}, 400, {0, 0}, {0, 0}, false}),
    [](const ::testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

TEST_F(Match3, AMoveTheSearchDoesNotKnowCountsAsAStuckBoard) {
  set_up(1);
  fill({{{3, 8}, 1}, {{4, 8}, 1}, {{5, 7}, 1}});
  GameSession.game_frame = 440;
  Match3Board.idle_frames = 200;
  level_frame();
  EXPECT_EQ(Match3Board.bomb_made, 1);
}

TEST_F(Match3, ARemovalTakesTheHintArrowsOff) {
  set_up(7);
  fill({{{5, 2}, 1}, {{6, 2}, 1}, {{4, 3}, 1}});
  Match3Board.bomb_made = 1;
  GameSession.game_frame = 440;
  Match3Board.idle_frames = 400;
  level_frame();
  ASSERT_EQ(Match3Board.cell_hint_dir[cell_of(4, 3)], 4);
  click_swap({4, 3}, {4, 2});
  release(8);
  EXPECT_EQ(item_at(5, 2), 0) << "the hinted run went";
  EXPECT_EQ(Match3Board.cell_hint_dir[cell_of(4, 3)], 0);
}

// ---------------------------------------------------------------------------
// A selection whose item goes

TEST_F(Match3, ASwapIsDroppedWhenARunTakesOneOfItsItems) {
  set_up(1);
  fill({{{3, 5}, 3}, {{5, 5}, 3}});
  const int falling = item_at(5, 5), partner = item_at(3, 6);
  const int partner_type = Match3Board.item_type[partner];
  Match3Board.item_y[falling] -= 60;  // lands in the sixth frame
  click_swap({3, 5}, {3, 6});          // frames 1..3
  InputState.mouse_down_1 = InputState.mouse_held_1 = 0;
  level_frame();
  level_frame();
  ASSERT_EQ(Match3Board.swap_step, 28);
  level_frame();  // frame 6: the run takes the selected item
  EXPECT_EQ(item_at(4, 5), 0);
  EXPECT_EQ(Match3Board.selected, 0);
  EXPECT_EQ(Match3Board.partner, 0);
  EXPECT_EQ(Match3Board.swap_step, 0);
  EXPECT_EQ(Match3Board.partner_dy, 0);
  EXPECT_EQ(Match3Board.item_type[partner], partner_type) << "the partner stays as it was";
  // Nothing trades with the freed slot later: every column fills up again.
  for (int f = 0; f < 60; ++f) level_frame();
  EXPECT_EQ(count_board_items(), 81);
  for (int c = 1; c <= 81; ++c) EXPECT_NE(Match3Board.cell_item[c], 0) << c;
}

// ---------------------------------------------------------------------------
// Board placement, win and ending

TEST_F(Match3, OnALayout1280WideTheBoardStands128PixelsRight) {
  set_up(7);
  fill({{{5, 5}, 10}});
  Display.screen_width = 1280;
  Display.center_x = 640;
  press(5, 5);  // at the board's own x: no item there on this layout
  EXPECT_EQ(Match3Board.board_x_offset, 128);
  EXPECT_NE(item_at(5, 5), 0);
  release();
  press_point(cx_of(5) + 128, cy_of(5));
  EXPECT_EQ(item_at(5, 5), 0);
  // The popped items and the bomb's flare stand where their items were drawn.
  int flares = 0;
  for (int s = 1; s <= EFFECT_SLOTS; ++s)
    if (EffectPool.kind[s] == EffectKind::bomb_flare) {
      ++flares;
      EXPECT_FLOAT_EQ(EffectPool.x[s], cx_of(5) + 128.0f);
    }
  EXPECT_EQ(flares, 1);
}

TEST_F(Match3, ClearingTheLastMarkWinsInThatFrameAndTheBoardFreezes) {
  set_up(2);
  fill({{{3, 5}, 3}, {{5, 6}, 3}});
  for (int c = 1; c <= 81; ++c) Match3Board.cell_mark[c] = 0;
  Match3Board.cell_mark[cell_of(4, 5)] = 1;
  PlayerProfile.artifact_state[kSlot][2] = 302;
  level_frame();
  ASSERT_EQ(Match3Board.marks_left, 1);
  click_swap({5, 5}, {5, 6});
  InputState.mouse_down_1 = InputState.mouse_held_1 = 0;
  for (int j = 2; j <= 8; ++j) level_frame();
  EXPECT_EQ(MinigameState.done, 0);
  level_frame();
  EXPECT_EQ(Match3Board.marks_left, 0);
  EXPECT_EQ(MinigameState.done, 1);

  // Frozen: nothing falls into the hole, the mouse does nothing.
  const int bar = GameSession.timebar;
  press(1, 1);
  EXPECT_EQ(Match3Board.selected, 0);
  EXPECT_EQ(item_at(4, 5), 0);
  EXPECT_EQ(MinigameState.done, 2);
  EXPECT_FLOAT_EQ(MinigameState.board_alpha, 0.8f);
  release(8);
  EXPECT_EQ(MinigameState.done, 10);
  EXPECT_FLOAT_EQ(MinigameState.board_alpha, 0.0f);
  EXPECT_EQ(GameSession.timebar, bar);
  // Smoke rises at both door edges.
  int smoke = 0;
  for (int s = 1; s <= EFFECT_SLOTS; ++s)
    if (EffectPool.kind[s] == EffectKind::smoke + 1) {
      ++smoke;
      EXPECT_TRUE(EffectPool.x[s] == 512 - 320 || EffectPool.x[s] == 512 + 320) << EffectPool.x[s];
    }
  EXPECT_GT(smoke, 0);
  release(90);
  EXPECT_EQ(MinigameState.done, 100);
  EXPECT_EQ(PlayerProfile.artifact_state[kSlot][2], 302);
  release();
  EXPECT_EQ(MinigameState.done, 101);
  // Level 10 reveals artifact 2: set back to 0, and the reveal's first frame
  // takes it to 1 and counts that frame (2).
  EXPECT_EQ(PlayerProfile.artifact_state[kSlot][2], 2);
}

// ---------------------------------------------------------------------------
// Leaving a level and coming back, through the profile files

TEST(Match3Resume, ABoardLeftMidRunComesBackAfterARestart) {
  harness::Harness game;
  ASSERT_TRUE(game.start());
  // After loading, the live board is the last slot's.
  EXPECT_EQ(Match3Board.owner_slot, 15);
  game.call([] {
    init_levels();
    Settings.current_player = kSlot;
    PlayerProfile.name[kSlot] = U"Ann";
    GameSession.play_started = 1;
    GameSession.selected_level = GameSession.running_level = kLevel;
    MinigameState = MinigameStateRecord{};
    MinigameState.ordinal = 1;
    ScreenState.screen_id = SCREEN_GAME;
    instmatch3();
    for (int f = 0; f < 60; ++f) level_frame();
    // Some marks cleared in play.
    Match3Board.cell_mark[cell_of(3, 1)] = 0;
    Match3Board.cell_mark[cell_of(7, 9)] = 0;
  });
  EXPECT_EQ(Match3Board.owner_slot, kSlot);
  const Match3BoardRecord left = Match3Board;
  // Leaving through the in-game menu saves the player on the game screen.
  game.call([] { saveplayer(kSlot); });
  EXPECT_EQ(PlayerProfile.saved_game[kSlot], 1);

  // A restart of the program reads every profile again.
  game.call([] {
    PlayerProfile = PlayerProfileRecord{};
    Match3Board = Match3BoardRecord{};
    loadplayers(0);
  });
  ASSERT_EQ(PlayerProfile.name[kSlot], U"Ann");
  ASSERT_EQ(PlayerProfile.saved_game[kSlot], 1);
  EXPECT_EQ(Match3Board.owner_slot, 15);

  game.call([] {
    GameSession.play_started = 1;
    MinigameState = MinigameStateRecord{};
    MinigameState.ordinal = 1;
    instmatch3();
  });
  EXPECT_EQ(Match3Board.owner_slot, kSlot);
  EXPECT_EQ(PlayerProfile.saved_game[kSlot], 0);
  for (int i = 1; i <= 200; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Match3Board.cell_mark[i], left.cell_mark[i]);
    EXPECT_EQ(Match3Board.item_type[i], left.item_type[i]);
    if (left.item_type[i] != 0) {
      EXPECT_EQ(Match3Board.item_x[i], left.item_x[i]);
      EXPECT_EQ(Match3Board.item_y[i], left.item_y[i]);
      EXPECT_EQ(Match3Board.item_variant[i], left.item_variant[i]);
    }
  }
  game.call([] { level_frame(); });
  EXPECT_EQ(Match3Board.marks_left, 30);
  EXPECT_EQ(MinigameState.done, 0) << "the resumed board is not won";
}

TEST(Match3Resume, SavedItemsFarOffTheBoardAreDropped) {
  harness::Harness game;
  prepare_level(1);
  GameSession.play_started = 1;
  PlayerProfile.saved_game[kSlot] = 1;
  PlayerProfile.saved_item_x[kSlot][1] = 233;
  PlayerProfile.saved_item_y[kSlot][1] = 2147483600;
  PlayerProfile.saved_item_type[kSlot][1] = 3;
  PlayerProfile.saved_item_x[kSlot][2] = 303;
  PlayerProfile.saved_item_y[kSlot][2] = 87;
  PlayerProfile.saved_item_type[kSlot][2] = 4;
  PlayerProfile.saved_cell_mark[kSlot][2] = 1;
  PlayerProfile.saved_level_points[kSlot] = 77;
  game.call(instmatch3);
  EXPECT_EQ(Match3Board.item_type[1], 0);
  EXPECT_EQ(Match3Board.item_type[2], 4);
  EXPECT_EQ(GameSession.level_points, 77);
  ASSERT_EQ(game.output().size(), 1u);
  game.call([] {
    GameSession.game_frame = 100;
    for (int f = 0; f < 5; ++f) level_frame();
  });
  EXPECT_EQ(Match3Board.marks_left, 1);
}

// ---------------------------------------------------------------------------
// Through the real frame loop: the mouse through the platform, the board on
// the back buffer.

void show_match3_level() {
  SetColor(255, 255, 255);
  SetAlpha(1);
  level_frame();
}

// Full screen in a mode whose back buffer is the layout: 3 is 1024 x 768,
// 2 is 1280 x 768.
void start_full_screen(harness::Harness& game, int mode) {
  game.full_screen(mode, -1);
  ASSERT_TRUE(game.start());
  ScreenRoutine* screen = screen_routine(SCREEN_GAME);
  ASSERT_NE(screen, nullptr);
  screen->inst = nullptr;
  screen->show = show_match3_level;
  prepare_level(1, false);
  ScreenState.screen_id = SCREEN_GAME;
  ScreenState.fade_state = 1;
  ScreenState.fade_level = 256;
  InputState.input_enabled = 1;
  instmatch3();
  Match3Board.item_count = 150;
  remove_initial_matches();  // frame 2's clean-up, skipped by the jump to frame 300
  GameSession.game_frame = kPlayFrame;
}

uint32_t rgb(const harness::Harness& game, int x, int y) { return game.pixel(x, y) & 0xFFFFFF; }

TEST(Match3Screen, DraggingAnItemOntoItsNeighbourSwapsThem) {
  harness::Harness game;
  start_full_screen(game, 3);
  game.step(1);
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 9; ++k)
      Match3Board.item_type[item_at(k, r)] = (k == 3 && r == 5) || (k == 5 && r == 6) ? 3 : filler(k, r);
  const int bar = GameSession.timebar;
  game.mouse_layout(cx_of(5), cy_of(5));
  game.button(1, true);
  game.step(1);
  EXPECT_EQ(Match3Board.selected, item_at(5, 5));
  game.mouse_layout(cx_of(5), cy_of(6));
  game.step(1);
  EXPECT_EQ(Match3Board.partner, item_at(5, 6));
  game.button(1, false);
  game.mouse_layout(10, 10);
  game.step(8);
  EXPECT_EQ(GameSession.timebar, bar + 12);
  EXPECT_EQ(item_at(4, 5), 0);
  EXPECT_EQ(Match3Board.cell_mark[cell_of(3, 5)], 0) << "column 3 is marked on the first board";
}

// The hint arrow stands on the moving item's cell, at the edge toward its
// partner, in each of the four directions. Arrows of plain colours of their
// own tell which one is drawn where.
struct ArrowCase {
  const char* name;
  std::vector<std::pair<Cell, int>> sets;  // on the filler board
  Cell hint, partner;
  int arrow;
};

void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

class HintArrows : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(HintArrows, PointAtThePartner) {
  const ArrowCase& c = GetParam();
  harness::Harness game;
  start_full_screen(game, 3);
  const fs::path dir = game.program_folder() / "data" / "plain";
  fs::create_directories(dir);
  const uint32_t colours[5] = {0, testpics::argb(255, 0, 0), testpics::argb(0, 255, 0), testpics::argb(0, 0, 255),
                               testpics::argb(255, 255, 255)};
  SetAutoMidHandle(1);
  for (int n = 1; n <= 4; ++n) {
    const std::string name = "arrow" + std::to_string(n) + ".png";
    ASSERT_TRUE(testpics::write_png_rgba(dir / name, 12, 12, testpics::filled(12, 12, colours[n])));
    Match3Images.hint_arrows[n] = LoadIm(U"data\\plain\\" + FromUtf8(name));
    ASSERT_TRUE(Match3Images.hint_arrows[n]);
  }
  game.step(1);
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 9; ++k) Match3Board.item_type[item_at(k, r)] = filler(k, r);
  for (const auto& [cell, type] : c.sets) Match3Board.item_type[item_at(cell.first, cell.second)] = type;
  Match3Board.bomb_made = 1;
  Match3Board.idle_frames = 401;
  GameSession.game_frame = 440;  // the next frame searches
  game.mouse_layout(1010, 700);
  game.step(1);
  ASSERT_EQ(Match3Board.hint_item, item_at(c.hint.first, c.hint.second));
  ASSERT_EQ(Match3Board.hint_partner, item_at(c.partner.first, c.partner.second));
  EXPECT_EQ(Match3Board.cell_hint_dir[cell_of(c.hint.first, c.hint.second)], c.arrow);
  // The arrow at 0.75 over the board: its own colour's channels stand out.
  auto shows = [&](int n, int x, int y) {
    const uint32_t p = game.pixel(x, y);
    const uint32_t want = colours[n];
    for (int shift : {16, 8, 0}) {
      const int got = (p >> shift) & 255, full = (want >> shift) & 255;
      if (full == 255 ? got < 190 : got > 64) return false;
    }
    return true;
  };
  const int x = cx_of(c.hint.first), y = cy_of(c.hint.second);
  const int toward_x = x + 35 * (c.partner.first - c.hint.first), toward_y = y + 35 * (c.partner.second - c.hint.second);
  EXPECT_TRUE(shows(c.arrow, toward_x, toward_y)) << std::hex << game.pixel(toward_x, toward_y);
  for (const auto& [dx, dy] : {std::pair{35, 0}, {-35, 0}, {0, 35}, {0, -35}}) {
    if (x + dx == toward_x && y + dy == toward_y) continue;
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(shows(n, x + dx, y + dy)) << "arrow " << n << " at " << dx << "," << dy;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Directions, HintArrows,
    ::testing::Values(
        // (5, 5) moved right makes 1 1 1 down from (6, 5).
        ArrowCase{"right", {{{5, 5}, 1}, {{6, 6}, 1}, {{6, 7}, 1}}, {5, 5}, {6, 5}, 1},
        // (6, 6) moved left makes 1 1 1 down from (5, 6).
        ArrowCase{"left", {{{6, 6}, 1}, {{5, 7}, 1}, {{5, 8}, 1}}, {6, 6}, {5, 6}, 2},
        // (9, 4) moved down makes 4 4 4 down from (9, 5).
        ArrowCase{"below", {{{9, 4}, 4}, {{9, 6}, 4}, {{9, 7}, 4}}, {9, 4}, {9, 5}, 3},
        // (4, 3) moved up makes 1 1 1 right from (4, 2).
        ArrowCase{"above", {{{4, 3}, 1}, {{5, 2}, 1}, {{6, 2}, 1}}, {4, 3}, {4, 2}, 4}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

class Match3Layout : public ::testing::TestWithParam<std::pair<int, int>> {};  // mode, board offset

TEST_P(Match3Layout, MarkedCellsShowTheirMarkAroundTheItem) {
  const auto [mode, offset] = GetParam();
  harness::Harness game;
  start_full_screen(game, mode);
  ASSERT_EQ(Display.screen_width, offset == 0 ? 1024 : 1280);
  game.mouse_layout(1010, 700);
  game.step(1);
  EXPECT_EQ(Match3Board.board_x_offset, offset);
  const uint32_t mark = rgb(game, cx_of(3) + offset + 28, cy_of(1));
  const uint32_t plain = rgb(game, cx_of(2) + offset + 28, cy_of(1));
  EXPECT_NE(mark, plain);
  // Ordinal 1: columns and rows 3 and 7.
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 9; ++k) {
      const bool marked = k == 3 || k == 7 || r == 3 || r == 7;
      EXPECT_EQ(rgb(game, cx_of(k) + offset + 28, cy_of(r)), marked ? mark : plain) << k << "," << r;
    }
  // The green of the sample mark, the brown of the sample cell, and nothing
  // left of the board.
  EXPECT_GT((mark >> 8) & 0xFF, (mark >> 16) & 0xFF);
  EXPECT_GT((plain >> 16) & 0xFF, plain & 0xFF);
  EXPECT_EQ(rgb(game, cx_of(1) + offset - 40, cy_of(5)), 0u);
}

INSTANTIATE_TEST_SUITE_P(Widths, Match3Layout, ::testing::Values(std::pair{3, 0}, std::pair{2, 128}),
                         [](const auto& info) { return "mode_" + std::to_string(info.param.first); });

TEST(Match3Screen, ThePreviewOfTheFirstBoardShowsRowsAndColumnsThreeAndSevenMarked) {
  harness::Harness game;
  start_full_screen(game, 3);
  Cls();
  SetColor(255, 255, 255);
  SetAlpha(1);
  draw_preview_match3(512, 384, 1);
  const int x0 = 512 - 140, y0 = 384 - 112;
  const uint32_t mark = rgb(game, x0 + 28 * 3 + 12, y0 + 28 * 1);
  const uint32_t plain = rgb(game, x0 + 28 * 2 + 12, y0 + 28 * 1);
  EXPECT_NE(mark, plain);
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 9; ++k) {
      const bool marked = k == 3 || k == 7 || r == 3 || r == 7;
      EXPECT_EQ(rgb(game, x0 + 28 * k + 12, y0 + 28 * r), marked ? mark : plain) << k << "," << r;
    }
  float sx = 0, sy = 0;
  GetScale(sx, sy);
  EXPECT_FLOAT_EQ(sx, 1.0f);
}

}  // namespace
