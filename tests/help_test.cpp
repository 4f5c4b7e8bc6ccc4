// The help pages, opened over the adventure map and driven through the real
// frame loop: the page each level opens, the page buttons of a level's own
// help and of the in-game menu's, closing, the level's frame held at 31, each
// page's cycle, and the demonstrations seen on pixels and in the effect pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/dialogs.h"
#include "frontend/help.h"
#include "gameplay/ball/ball.h"
#include "gameplay/game.h"
#include "gameplay/match3/pictures.h"
#include "gameplay/stones/firebows.h"
#include "gameplay/stones/pictures.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "tests/support/gamelevel.h"
#include "tests/support/harness.h"
#include "tests/support/params.h"
#include "tools/sampledata/picture.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

const std::vector<FakeMode> kModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32}};
constexpr int kSlot = 1;
constexpr int kEsc = 27;
constexpr int cx = 512, cy = 384;  // the 1024 x 768 layout
constexpr int kButtonsY = cy + 218, kPreviousX = cx - 165, kNextX = cx + 165, kCloseX = cx;

// Colours of the plain stone pictures, far from the effects' own.
struct Rgb {
  int r, g, b;
};
constexpr Rgb kStone[10] = {{},           {250, 0, 120}, {0, 120, 250},  {120, 250, 0}, {250, 120, 0},
                            {0, 250, 120}, {120, 0, 250}, {250, 250, 0}, {0, 250, 250}, {250, 0, 250}};

bool near(uint32_t pixel, const Rgb& c, int tolerance = 6) {
  return std::abs(static_cast<int>((pixel >> 16) & 255) - c.r) <= tolerance &&
         std::abs(static_cast<int>((pixel >> 8) & 255) - c.g) <= tolerance &&
         std::abs(static_cast<int>(pixel & 255) - c.b) <= tolerance;
}

bool effect_of_kind(int kind) {
  for (int s = 1; s <= EFFECT_SLOTS; ++s)
    if (EffectPool.kind[s] == kind) return true;
  return false;
}

class Help : public ::testing::Test {
 protected:
  void SetUp() override {
    game.fake_desktop(1366, 768, kModes);
    game.write_settings({"1", "3", "280", "280", std::to_string(kSlot), "1", "-1"});
    ASSERT_TRUE(game.start());
    for (int id : {SCREEN_GAME, SCREEN_STORY, SCREEN_MENU, SCREEN_TENT}) screen_routine(id)->inst = nullptr;
    PlayerProfile.name[kSlot] = U"DORA";
    game.call([] { goto_screen(SCREEN_MAP, 0); });
    game.step(17 + 20);
    ASSERT_EQ(ScreenState.screen_id, SCREEN_MAP);
  }

  void TearDown() override {
    StoneImages = StoneImagesRecord{};
    GameHudImages = GameHudImagesRecord{};
    BallImages = BallImagesRecord{};
    Match3Images = Match3ImagesRecord{};
  }

  // Plain pictures of their own colours for the stones (72 x 72) and the
  // time bar's fill (1 unit red, the end cap yellow).
  void plain_pictures() {
    const fs::path dir = game.program_folder() / "data" / "plain";
    fs::create_directories(dir);
    auto load = [&](const std::string& name, int w, int h, float r, float g, float b) {
      sampledata::Picture pic(w, h);
      sampledata::paint(pic, [=](float, float) { return sampledata::Colour{r, g, b, 1}; });
      EXPECT_TRUE(sampledata::write_png(dir / name, pic));
      return LoadIm(U"data\\plain\\" + FromUtf8(name));
    };
    SetAutoMidHandle(1);
    for (int u = 1; u <= 9; ++u)
      StoneImages.stones[1][u] = load("stone" + std::to_string(u) + ".png", 72, 72, kStone[u].r / 255.0f,
                                      kStone[u].g / 255.0f, kStone[u].b / 255.0f);
    GameHudImages.timer_fill_1 = load("fill1.png", 1, 68, 1, 0, 0);
    SetImageHandle(GameHudImages.timer_fill_1, 0, 34);
    GameHudImages.timer_fill_end = load("fillend.png", 20, 68, 1, 1, 0);
    SetImageHandle(GameHudImages.timer_fill_end, 20, 34);
  }

  // The game screen's pictures beside the ones loaded at start-up.
  void sample_pictures() {
    game.call(loadgamestuff_dynamic);
    ASSERT_TRUE(StoneImages.stones[1][1]);
    ASSERT_TRUE(StoneImages.supergem[1]);
    ASSERT_TRUE(GameHudImages.timer_fill_1);
    ASSERT_TRUE(BallImages.bowl_mouth);
    ASSERT_TRUE(Match3Images.items[1][2]);
  }

  // A level's own help, as the game screen opens it.
  void open_for_level(int level) {
    GameSession.running_level = level;
    PopupState.help_all_pages = 0;
    game.call([] { open_popup(POPUP_HELP); });
    game.step(16);
    ASSERT_EQ(PopupState.id, POPUP_HELP);
    ASSERT_EQ(PopupState.level, 16);
  }

  // Every page, as from the in-game menu.
  void open_all_pages(int page) {
    GameSession.running_level = 1;
    game.call([] { open_popup(POPUP_HELP); });
    PopupState.help_all_pages = 1;
    PopupState.help_page = page;
    game.step(16);
    ASSERT_EQ(PopupState.level, 16);
  }

  void click_at(int x, int y) {
    game.mouse_layout(x, y);
    game.click();
    game.step(1);
  }

  // Runs frames until the page's counter shows frame k.
  void run_to(int k) {
    for (int guard = 0; PopupState.help_anim != k && guard < 1000; ++guard) game.step(1);
    ASSERT_EQ(PopupState.help_anim, k);
  }

  // Jumps the page's counter: the next frame shows frame k.
  void jump_to(int k) {
    PopupState.help_anim = k - 1;
    game.step(1);
    ASSERT_EQ(PopupState.help_anim, k);
  }

  bool closing() const { return PopupState.direction == 2; }

  // A stone drawn at half size covers 36 units; a stray glow or particle
  // passing over one point does not hide it.
  bool stone_shows(int x, int y, const Rgb& colour) const {
    for (const auto& d : {std::pair{0, 0}, {-10, -10}, {10, -10}, {-10, 10}, {10, 10}})
      if (near(game.pixel(x + d.first, y + d.second), colour)) return true;
    return false;
  }

  Harness game;
};

// ---------------------------------------------------------------------------
// Pages and buttons

TEST_F(Help, LevelOneChainsPagesOneToThree) {
  open_for_level(1);
  EXPECT_EQ(PopupState.help_page, 1);
  click_at(kPreviousX, kButtonsY);  // page 1 shows no previous button
  EXPECT_EQ(PopupState.help_page, 1);
  click_at(kNextX, kButtonsY);
  EXPECT_EQ(PopupState.help_page, 2);
  EXPECT_EQ(PopupState.help_anim, 0) << "turning a page starts it again";
  game.step(1);
  EXPECT_EQ(PopupState.help_anim, 1);
  click_at(kPreviousX, kButtonsY);
  EXPECT_EQ(PopupState.help_page, 1);
  click_at(kNextX, kButtonsY);
  click_at(kNextX, kButtonsY);
  EXPECT_EQ(PopupState.help_page, 3);
  click_at(kNextX, kButtonsY);  // page 3 shows no next button
  EXPECT_EQ(PopupState.help_page, 3);
  EXPECT_FALSE(closing());
  click_at(kCloseX, kButtonsY);
  EXPECT_TRUE(closing());
  game.step(17);
  EXPECT_EQ(PopupState.id, 0);
}

struct LevelCase {
  int level, page;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level; }

class LevelHelp : public Help, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelHelp, OpensItsOnePageWithoutPageButtons) {
  const LevelCase& c = GetParam();
  open_for_level(c.level);
  EXPECT_EQ(PopupState.help_page, c.page);
  click_at(kPreviousX, kButtonsY);
  click_at(kNextX, kButtonsY);
  EXPECT_EQ(PopupState.help_page, c.page);
  EXPECT_FALSE(closing());
  click_at(kCloseX, kButtonsY);
  EXPECT_TRUE(closing());
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelHelp,
                         ::testing::Values(LevelCase{3, 4}, LevelCase{5, 9}, LevelCase{6, 5}, LevelCase{10, 11},
                                           LevelCase{11, 6}, LevelCase{15, 10}, LevelCase{16, 7},
                                           LevelCase{21, 8}),
                         params::Printed());

TEST_F(Help, FromTheInGameMenuEveryPageCanBeBrowsed) {
  GameSession.running_level = 2;  // a level without a page of its own
  GameSession.game_frame = 500;
  PopupState.help_page = 0;
  game.call([] { open_popup(POPUP_GAME_MENU); });
  game.step(16);
  click_at(cx - 110, cy + 60);  // the menu's help button
  ASSERT_EQ(PopupState.id, POPUP_HELP);
  EXPECT_EQ(PopupState.help_all_pages, 1);
  EXPECT_EQ(PopupState.help_page, 1);
  click_at(kPreviousX, kButtonsY);
  EXPECT_EQ(PopupState.help_page, 1);
  for (int page = 2; page <= HELP_PAGES; ++page) {
    click_at(kNextX, kButtonsY);
    EXPECT_EQ(PopupState.help_page, page);
  }
  click_at(kNextX, kButtonsY);
  EXPECT_EQ(PopupState.help_page, HELP_PAGES);
  for (int page = HELP_PAGES - 1; page >= 1; --page) {
    click_at(kPreviousX, kButtonsY);
    EXPECT_EQ(PopupState.help_page, page);
  }
  click_at(kPreviousX, kButtonsY);
  EXPECT_EQ(PopupState.help_page, 1);
  EXPECT_EQ(GameSession.game_frame, 500) << "browsed from the menu, the level's frame is left alone";
  game.key(kEsc, true);
  game.step(1);
  EXPECT_TRUE(closing());
}

TEST_F(Help, ALevelsOwnHelpHoldsItsFrameAt31AndEscClosesIt) {
  GameSession.game_frame = 30;
  open_for_level(3);
  EXPECT_EQ(GameSession.game_frame, 31);
  GameSession.game_frame = 44;
  game.step(1);
  EXPECT_EQ(GameSession.game_frame, 31);
  game.key(kEsc, true);
  game.step(1);
  EXPECT_TRUE(closing());
  game.key(kEsc, false);
  game.step(17);
  EXPECT_EQ(PopupState.id, 0);
}

struct CycleCase {
  int page, last;
};

void PrintTo(const CycleCase& c, std::ostream* os) { *os << "page " << c.page; }

class PageCycle : public Help, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(PageCycle, EachPageStartsAgainAfterItsLastFrameOrAnyLaterOne) {
  const CycleCase& c = GetParam();
  EXPECT_EQ(help_last_frame(c.page), c.last);
  open_all_pages(c.page);
  jump_to(c.last - 1);
  game.step(1);
  EXPECT_EQ(PopupState.help_anim, 0);
  game.step(1);
  EXPECT_EQ(PopupState.help_anim, 1);
  // A counter left beyond the end starts over as well.
  PopupState.help_anim = c.last + 500;
  game.step(1);
  EXPECT_EQ(PopupState.help_anim, 0);
  EXPECT_EQ(PopupState.help_page, c.page);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageCycle,
                         ::testing::Values(CycleCase{1, 251}, CycleCase{2, 151}, CycleCase{3, 140},
                                           CycleCase{4, 400}, CycleCase{5, 330}, CycleCase{6, 330},
                                           CycleCase{7, 330}, CycleCase{8, 330}, CycleCase{9, 301},
                                           CycleCase{10, 301}, CycleCase{11, 301}),
                         params::Printed());

TEST_F(Help, APageBelowOneShowsPageOne) {
  open_all_pages(0);
  EXPECT_EQ(PopupState.help_page, 1);
  PopupState.help_page = -7;
  game.step(1);
  EXPECT_EQ(PopupState.help_page, 1);
}

// ---------------------------------------------------------------------------
// Demonstrations

// The pool runs once a frame under the help (besides the map's own run), and
// once more on the pages that spawn effects of their own: pages 2 and 4 to 8,
// over their whole cycle.
TEST_F(Help, TheAnimatedPagesRunTheEffectsOnceMoreEveryFrame) {
  // A flare ages 5 a run and never dies of a slow frame.
  auto runs_in_next_frame = [&] {
    int slot = 0;
    game.call([&] { slot = addeff(10, 10, EffectKind::bomb_flare, 0, 0); });
    EffectPool.age[slot] = 0;
    game.step(1);
    EXPECT_EQ(EffectPool.kind[slot], EffectKind::bomb_flare);
    return EffectPool.age[slot] / 5;
  };
  const int map_runs = runs_in_next_frame();
  ASSERT_GE(map_runs, 1);
  for (int page = 1; page <= HELP_PAGES; ++page) {
    const bool animated = page == 2 || (page >= 4 && page <= 8);
    open_all_pages(page);
    for (int k : {20, 100, help_last_frame(page) - 2}) {
      jump_to(k);
      EXPECT_EQ(runs_in_next_frame(), map_runs + 1 + (animated ? 1 : 0)) << "page " << page << " frame " << k + 1;
    }
    PopupState.level = 0;
    game.step(1);
  }
}

// The effects each page's demonstration spawns, in the frame the page gives
// them: the bursting stones' dirt, the chain's parts, the granite's chips,
// the colourer's blast and its hit flashes.
TEST_F(Help, EachDemonstrationSpawnsItsEffectsInItsFrame) {
  const struct {
    int page, frame, kind, count;
    const char* what;
  } cases[] = {
      {5, 210, 861, 16, "the two dropped stones crumble"},
      {5, 210, EffectKind::chain_part, 5, "the middle stone's chain bursts"},
      {7, 110, 868, 10, "the first hit chips the granite"},
      {7, 160, 868, 10, "the second hit"},
      {7, 210, 868, 30, "the third breaks it"},
      {8, 240, EffectKind::explosion, 1, "the colourer goes off"},
      {8, 240, 811, 5, "it paints the five stones below"},
      {8, 240, 861, 16 + 2, "the two stones beside it crumble, and the blast smokes in their colour"},
  };
  auto count = [](int kind) {
    int n = 0;
    for (int s = 1; s <= EFFECT_SLOTS; ++s) n += EffectPool.kind[s] == kind;
    return n;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open_all_pages(c.page);
    jump_to(c.frame - 2);
    game.call(clear_effects);
    game.step(1);
    EXPECT_EQ(count(c.kind), 0) << "not before frame " << c.frame;
    game.step(1);
    ASSERT_EQ(PopupState.help_anim, c.frame);
    EXPECT_EQ(count(c.kind), c.count);
    PopupState.level = 0;
    game.step(1);
  }
}

// Page 2: each cycle picks one of five groups of three anew; the two resting
// stones stand where that group has them.
TEST_F(Help, PageTwoPicksANewGroupEveryCycle) {
  plain_pictures();
  open_all_pages(2);
  const int places[6][2] = {{-36, 115}, {36, 115}, {-72, 115}, {72, 115}, {-36, 79}, {36, 79}};
  const std::set<int> used[6] = {{}, {0, 1}, {0, 2}, {1, 3}, {0, 4}, {1, 5}};
  const int colour[6] = {0, 1, 2, 5, 7, 8};
  std::set<int> picks;
  for (int cycle = 0; cycle < 20; ++cycle) {
    PopupState.help_anim = 150;  // the cycle ends in the next frame
    game.step(1);
    EXPECT_EQ(PopupState.help_anim, 0);
    game.step(1);
    const int r = HelpDemo.group_pick;
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 5);
    picks.insert(r);
    jump_to(60);
    const Rgb& u = kStone[colour[r]];
    for (int p = 0; p < 6; ++p)
      EXPECT_EQ(near(game.pixel(cx + places[p][0], cy + places[p][1]), u), used[r].count(p) == 1)
          << "group " << r << " place " << p << std::hex << " " << game.pixel(cx + places[p][0], cy + places[p][1]);
    EXPECT_TRUE(near(game.pixel(cx, cy - 57 + 4 * 10), u)) << "the falling stone";
  }
  EXPECT_GE(picks.size(), 2u);
}

TEST_F(Help, PageThreeSwapsTheCurrentAndTheNextStone) {
  plain_pictures();
  open_all_pages(3);
  jump_to(30);
  EXPECT_TRUE(near(game.pixel(cx, cy - 40), kStone[1]));
  EXPECT_TRUE(near(game.pixel(cx + 30, cy + 40), kStone[2])) << "the next stone at full size";
  EXPECT_FALSE(near(game.pixel(cx + 30, cy - 40), kStone[1])) << "the current one at half size";
  jump_to(100);
  EXPECT_TRUE(near(game.pixel(cx + 30, cy + 40), kStone[1]));
  EXPECT_TRUE(near(game.pixel(cx, cy - 40), kStone[2]));
  EXPECT_FALSE(near(game.pixel(cx + 30, cy - 40), kStone[2]));
}

// Page 4 runs its 400 frames: the bomb forms at frame 90 and goes off at 320
// together with the row below it.
TEST_F(Help, PageFourFormsTheBombAt90AndExplodesItWithTheRowBelowAt320) {
  plain_pictures();
  open_all_pages(4);
  run_to(89);
  EXPECT_FALSE(effect_of_kind(881));
  game.step(1);
  EXPECT_TRUE(effect_of_kind(881)) << "the new bomb's flame";
  EXPECT_TRUE(effect_of_kind(861)) << "its five stones crumble";
  run_to(200);
  EXPECT_TRUE(stone_shows(cx, cy + 76, kStone[1])) << "the bomb, below its eyes";
  run_to(319);
  const int lower[5] = {2, 5, 7, 8, 9};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(stone_shows(cx - 72 + 36 * i, cy + 106, kStone[lower[i]]));
    EXPECT_FALSE(effect_of_kind(860 + lower[i]));
  }
  EXPECT_FALSE(effect_of_kind(EffectKind::explosion));
  game.step(1);
  for (int colour : lower) EXPECT_TRUE(effect_of_kind(860 + colour)) << colour;
  EXPECT_TRUE(effect_of_kind(EffectKind::explosion));
  game.step(1);
  EXPECT_FALSE(stone_shows(cx - 72, cy + 106, kStone[2]));
  run_to(399);
  game.step(1);
  EXPECT_EQ(PopupState.help_anim, 0);
}

// Page 6: the time bar runs down while the row waits and fills again after
// the fire; the unit fill reaches cx + n and the mirrored end cap follows.
TEST_F(Help, PageSixRunsTheTimeBarDownAndThePowerfulRowFills) {
  plain_pictures();
  open_all_pages(6);
  const Rgb red{255, 0, 0}, yellow{255, 255, 0};
  const int y = cy + 50;
  jump_to(100);  // n = 50
  EXPECT_TRUE(near(game.pixel(cx + 2, y), red));
  EXPECT_TRUE(near(game.pixel(cx + 48, y), red));
  EXPECT_TRUE(near(game.pixel(cx + 60, y), yellow));
  EXPECT_FALSE(near(game.pixel(cx + 80, y), red));
  EXPECT_FALSE(near(game.pixel(cx + 80, y), yellow));
  jump_to(12);  // 94 units, held at 92
  EXPECT_TRUE(near(game.pixel(cx + 92, y), red));
  EXPECT_TRUE(near(game.pixel(cx + 94, y), yellow));
  jump_to(188);  // n = 6
  EXPECT_TRUE(near(game.pixel(cx + 4, y), red));
  EXPECT_TRUE(near(game.pixel(cx + 16, y), yellow));
  EXPECT_FALSE(near(game.pixel(cx + 40, y), red));
  // The fire at 190: an explosion and the row burning outward.
  EXPECT_FALSE(effect_of_kind(EffectKind::explosion));
  game.step(2);
  EXPECT_EQ(PopupState.help_anim, 190);
  EXPECT_TRUE(effect_of_kind(EffectKind::explosion));
  EXPECT_FALSE(effect_of_kind(865));
  // Nine bows along the row, linked to no stone, the outer ones waiting
  // longer (their timers have already counted once in that frame).
  int bows = 0;
  for (int i = 1; i <= FIREBOW_SLOTS; ++i) {
    if (FireBowPool.timer[i] == FIREBOW_FREE) continue;
    ++bows;
    const int away = std::abs(FireBowPool.x[i] - cx);
    EXPECT_EQ(away % 36, 0) << FireBowPool.x[i];
    EXPECT_EQ(FireBowPool.timer[i], 1 - 2 * (away / 36)) << FireBowPool.x[i];
    EXPECT_EQ(FireBowPool.y[i], cy + 2);
    EXPECT_EQ(FireBowPool.link_cell[i], 0);
  }
  EXPECT_EQ(bows, 9);
  run_to(198);
  EXPECT_TRUE(effect_of_kind(865)) << "the stone of colour 5 next to the middle";
  // The bows burn out by themselves: 40 frames of age after their wait.
  run_to(240);
  for (int i = 1; i <= FIREBOW_SLOTS; ++i) EXPECT_EQ(FireBowPool.timer[i], FIREBOW_FREE) << i;
}

TEST_F(Help, PageElevenSwapsTwoItemsAndClearsTheThreeMarks) {
  open_all_pages(11);
  jump_to(1);
  EXPECT_FLOAT_EQ(HelpDemo.cursor_x, cx);
  EXPECT_FLOAT_EQ(HelpDemo.cursor_y, cy + 30);
  run_to(90);
  // A tenth of the way a frame for 30 frames: 105 x 0.9^30 short of the item.
  EXPECT_NEAR(HelpDemo.cursor_x, cx - 105 + 105 * std::pow(0.9, 30), 0.01);
  EXPECT_NEAR(HelpDemo.cursor_y, cy + 40 - 10 * std::pow(0.9, 30), 0.01);
  run_to(144);
  EXPECT_FLOAT_EQ(HelpDemo.item_x[1], cx - 35);
  EXPECT_FLOAT_EQ(HelpDemo.item_x[2], cx - 105);
  EXPECT_NEAR(HelpDemo.item_scale[1], 1.18, 1e-4);
  EXPECT_FALSE(effect_of_kind(824));
  game.step(1);
  EXPECT_TRUE(effect_of_kind(824)) << "the fountains of the cleared marks";
  run_to(160);
  EXPECT_NEAR(HelpDemo.item_scale[2], 1.0, 1e-4);
  for (int i : {1, 3, 4}) EXPECT_NEAR(HelpDemo.item_scale[i], 0.0, 1e-4) << i;
}

// On the game screen: the level's own help opens at frame 30 and holds the
// level there; the difficulty dialog of frame 35 waits until it is closed.
TEST(HelpOnTheGameScreen, HoldsTheLevelAt31UntilClosedThenTheDifficultyDialogFollows) {
  Harness game;
  ASSERT_TRUE(game.start());
  gamelevel::GameLevel level{game};
  level.enter(3);
  level.run_until([] { return PopupState.id == POPUP_HELP; }, 100);
  ASSERT_EQ(PopupState.id, POPUP_HELP);
  EXPECT_EQ(PopupState.help_page, 4);
  EXPECT_EQ(PopupState.help_all_pages, 0);
  game.step(60);
  EXPECT_EQ(GameSession.game_frame, 31);
  EXPECT_EQ(PopupState.id, POPUP_HELP);
  game.mouse_layout(gamelevel::cx(), gamelevel::cy() + 218);
  game.click();
  game.step(1);
  EXPECT_EQ(PopupState.direction, 2);
  level.run_until([] { return PopupState.level == 0; }, 40);
  EXPECT_EQ(GameSession.game_frame, 31) << "held through the closing fade";
  game.step(1);
  EXPECT_EQ(GameSession.game_frame, 32);
  EXPECT_EQ(PopupState.id, 0);
  game.step(2);
  EXPECT_EQ(PopupState.id, 0);
  game.step(1);
  EXPECT_EQ(PopupState.id, 777) << "opened in frame 35";
}

// Every page runs its whole cycle with the pictures the areas load, and
// prints no failure line.
class PageRun : public Help, public ::testing::WithParamInterface<int> {};

TEST_P(PageRun, RunsItsWholeCycleWithTheSamplePictures) {
  const int page = GetParam();
  game.clear_output();
  sample_pictures();
  open_all_pages(page);
  const int last = help_last_frame(page);
  run_to(last - 1);
  game.step(1);
  EXPECT_EQ(PopupState.help_anim, 0);
  for (const std::string& line : game.output()) EXPECT_EQ(line.find("error"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Pages, PageRun, ::testing::Range(1, HELP_PAGES + 1),
                         [](const auto& info) { return "page_" + std::to_string(info.param); });

}  // namespace
