// The front end and the game screen together, from the real start-up on:
// the menu's play choice and quit, levels entered from the map (with their
// story), the map after a real win, the title emblem on the game screen and
// on the story's end card, the in-game menu and the quit dialog over a level,
// the background the menu keeps or reloads, the ranking after a loss, and the
// map's previews of every level kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/dialogs.h"
#include "frontend/logo.h"
#include "frontend/map.h"
#include "frontend/story.h"
#include "gameplay/game.h"
#include "gameplay/puzzle/puzzle.h"
#include "gameplay/stones/board.h"
#include "platform/audio.h"
#include "platform/image.h"
#include "services/backgrounds.h"
#include "services/levels.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "tests/support/gamelevel.h"
#include "tests/support/harness.h"
#include "tests/support/mapsounds.h"
#include "tests/support/params.h"

using gamelevel::cx;
using gamelevel::cy;
using gamelevel::height;
using harness::Harness;

namespace {

// The player slot that the tests fill, handed to the harness at start and used as the first index
// of the PlayerProfile arrays, so both sides work on the same player.
constexpr int kSlot = 1;

// Compares the three low bytes one by one and ignores the top byte. A difference equal to the
// tolerance still passes: 0x102030 against 0x102A30 differs by 10 in the middle byte, which is
// near at the default 10 and not near at 2. The casts to int come before the subtraction so that a
// negative difference does not wrap.
bool near(uint32_t a, uint32_t b, int tolerance = 10) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > tolerance)
      return false;
  return true;
}

// Starts the real program anew for each test and drives it by clicks. The helpers build on one
// another: player() writes the profile in memory, to_menu() must have run before menu_to_map(),
// and play_level_2() chains all of them. Positions are given relative to the screen centre or its
// edges.
class FrontAndGame : public ::testing::Test {
 protected:
  void SetUp() override {
    game.full_screen(3, kSlot);
    // A fatal failure in SetUp keeps googletest from running the test body, so no test clicks into
    // a program that did not start.
    ASSERT_TRUE(game.start());
    mapsounds::record();
  }

  // The splash pages and the loading screen, then the main menu faded in.
  void to_menu() {
    // The frame count is part of the condition because the screen id changes before the menu has
    // finished fading in.
    level.run_until([] { return ScreenState.screen_id == SCREEN_MENU && ScreenState.menu_frame > 50; }, 1000);
    ASSERT_EQ(ScreenState.screen_id, SCREEN_MENU);
  }

  // Slot 1 named, levels 1..highest open, the first highest - 1 won.
  void player(int current, int highest) {
    PlayerProfile.name[kSlot] = U"Ana";
    PlayerProfile.play_mode[kSlot] = 1;
    PlayerProfile.current_level[kSlot] = current;
    PlayerProfile.highest_level[kSlot] = highest;
    // With highest 3, levels 1 to 3 get unlock value 201 and levels 4 to 200 get 0, while only
    // levels 1 and 2 get three stars. Writing the zeros as well leaves nothing over from an
    // earlier profile.
    for (int k = 1; k <= 200; ++k) {
      PlayerProfile.level_unlock[kSlot][k] = k <= highest ? 201 : 0;
      PlayerProfile.level_stars[kSlot][k] = k < highest ? 3 : 0;
    }
  }

  // Menu, Play, the play choice's Continue: the map.
  void menu_to_map() {
    level.click_at(cx(), cy() + 80);
    // The tests take popup level 16 as fully open and 0 as closed. The click on Continue waits for
    // 16, so that it does not fall into the fade.
    level.run_until([] { return PopupState.id == POPUP_PLAY_CHOICE && PopupState.level == 16; }, 30);
    ASSERT_EQ(PopupState.id, POPUP_PLAY_CHOICE);
    level.click_at(cx() + 180, cy() + 210);
    ASSERT_TRUE(level.run_to_screen(SCREEN_MAP));
  }

  // The level's difficulty dialog closed with its button (a help page
  // before it closed first).
  void close_difficulty() { level.close_difficulty(); }

  // Level 2 of a player who has reached it, started from the menu through
  // the map, its difficulty dialog closed, run to the level's frame n.
  void play_level_2(int n) {
    player(2, 2);
    to_menu();
    menu_to_map();
    level.click_map_level(2);
    ASSERT_TRUE(level.run_to_screen(SCREEN_GAME));
    close_difficulty();
    level.run_until([n] { return GameSession.game_frame >= n; }, 300);
    // The run stops at the first frame that is at least n, so equality also proves that the level
    // had not already passed n when the wait began.
    ASSERT_EQ(GameSession.game_frame, n);
  }

  // Reads the file from disk at each call, so a test sees what the last save wrote and not what
  // the profile holds in memory.
  std::string profile() const { return Harness::bytes_of(game.save_folder() / "players1.ppp"); }

  // Must stay declared before level, which is built from it: members are constructed in order of
  // declaration and destroyed in reverse.
  Harness game;
  gamelevel::GameLevel level{game};
};

// ---------------------------------------------------------------------------
// From the menu to a level.

TEST_F(FrontAndGame, PlayChoiceContinueLeadsToTheMapAtTheCurrentLevel) {
  player(7, 7);
  to_menu();
  menu_to_map();
  EXPECT_EQ(GameSession.play_started, 1);
  EXPECT_EQ(GameSession.selected_level, 7);
  EXPECT_EQ(MapState.page, 1);
}

TEST_F(FrontAndGame, QuitFromTheMenuSavesAndEnds) {
  player(7, 7);
  to_menu();
  level.click_at(cx(), cy() + 320);
  level.run_until([] { return PopupState.id == POPUP_QUIT && PopupState.level == 16; }, 30);
  ASSERT_EQ(PopupState.id, POPUP_QUIT);
  level.click_at(cx() + 110, cy() + 200);
  // The click sets the target at once, but the request to quit is checked only after 20 more
  // steps, when the change of screen has run.
  EXPECT_EQ(ScreenState.target_screen, SCREEN_QUIT);
  level.step(20);
  EXPECT_EQ(AppState.quit_requested, 1);
  const std::string bytes = profile();
  // Fatal, and placed before the substr, because size() - 3 is unsigned and would wrap on an empty
  // file.
  ASSERT_GT(bytes.size(), 29100u);
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "Ana") << "the player's name ends the file";
}

struct MapStart {
  int level;
  int story;  // the chapter shown first, 0 none
};

// The hook googletest looks up by argument type to print a parameter; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const MapStart& c, std::ostream* os) { *os << "level " << c.level; }

class EnteredFromTheMap : public FrontAndGame, public ::testing::WithParamInterface<MapStart> {};

TEST_P(EnteredFromTheMap, ALevelButtonStartsItsStoryOrTheGame) {
  const MapStart& c = GetParam();
  // Highest level 20 opens all the levels in the parameter list, the largest of which is 20
  // itself.
  player(20, 20);
  to_menu();
  menu_to_map();
  level.click_map_level(c.level);
  EXPECT_EQ(GameSession.selected_level, c.level);
  EXPECT_EQ(PlayerProfile.current_level[kSlot], c.level);
  // Level 16 passes through chapter 2 and needs the extra click to go on; levels 2 and 20 skip
  // this block and go straight from the map to the game.
  if (c.story > 0) {
    ASSERT_TRUE(level.run_to_screen(SCREEN_STORY));
    EXPECT_EQ(StoryState.chapter, c.story);
    level.step(30);
    level.click_at(Display.screen_width - 100, height() - 40);  // continue
  }
  ASSERT_TRUE(level.run_to_screen(SCREEN_GAME, 80));
  EXPECT_EQ(GameSession.running_level, c.level);
  EXPECT_EQ(GameBackground.number, background_for_level(c.level));
  if (kind_of_level(c.level) == LevelKind.stone) {
    int stones = 0;
    for (int s = 1; s <= STONE_ENTRIES; ++s) stones += PlayerProfile.stone_type[kSlot][s] > 0;
    // The floor row alone accounts for 10 stones, so more than 10 shows that stones of the level
    // itself were placed.
    EXPECT_GT(stones, 10) << "the level file's board";
  } else {
    EXPECT_TRUE(PuzzleImages.picture) << "the puzzle's picture";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, EnteredFromTheMap,
                         ::testing::Values(MapStart{2, 0}, MapStart{16, 2}, MapStart{20, 0}),
                         params::Printed());

// ---------------------------------------------------------------------------
// The map after a win.

TEST_F(FrontAndGame, AfterAWinTheMapGrowsTheNewStarsAndOpensTheNextLevels) {
  player(3, 3);
  to_menu();
  level.enter(3, 3, false);
  // Sets up two different unlocks for one win: level 4 is the next level, level 2 an earlier one
  // that player(3, 3) had opened and that is locked again here.
  PlayerProfile.level_unlock[kSlot][2] = 0;  // passed over, still locked
  // The board cleared: only the floor row is left.
  for (int s = 1; s <= STONE_ENTRIES; ++s)
    if (PlayerProfile.stone_type[kSlot][s] != STONE_FLOOR) PlayerProfile.stone_type[kSlot][s] = 0;
  close_difficulty();
  level.run_until([] { return GameSession.won_counter > 60; }, 200);
  ASSERT_GT(GameSession.won_counter, 60);
  level.click_at(cx(), cy());
  // Checked right after the click, before the map runs: the win writes the starting values 1 and
  // 50, from which the map then counts up.
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][4], 1);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][2], 50);
  EXPECT_EQ(PlayerProfile.level_stars[kSlot][3], 5);
  EXPECT_EQ(GameSession.stars_anim_level, 3);
  ASSERT_TRUE(level.run_to_screen(SCREEN_MAP));
  // Frame 101 lies past both the last expected sound at 89 and the clearing of stars_anim_level at
  // 100, so everything checked below has happened by then.
  level.run_until([] { return MapState.map_frame >= 101; }, 120);
  // The slots ring eight frames apart, the first at 48 and the fifth at 48 + 4 * 8 = 80.
  EXPECT_EQ(mapsounds::frames_of(21), (std::vector<int>{48, 56, 64, 72, 80})) << "five star slots ring";
  // The unlock value grows by one a map frame and the chain sounds at 90: level 2 needs 90 - 50 =
  // 40 frames, level 4 needs 90 - 1 = 89.
  EXPECT_EQ(mapsounds::frames_of(68), (std::vector<int>{40, 89})) << "level 2's chain from 50, level 4's from 1";
  EXPECT_EQ(GameSession.stars_anim_level, 0) << "cleared at map frame 100";
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][2], 90);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][4], 90);
}

// ---------------------------------------------------------------------------
// The title emblem.

// The emblem's ring top and its gem, 91 and 50 pixels above its centre.
struct EmblemProbe {
  int dy;
  uint32_t colour;
};

// Takes the expected colours from the picture file itself, so the tests hold no fixed colours. The
// result is empty when the file does not decode and shorter than two when a probe is not opaque;
// callers therefore assert a size of 2 before using it.
std::vector<EmblemProbe> emblem_probes() {
  Pixels emblem;
  if (!DecodePictureFile(U"data\\logo\\l3s.png", emblem)) return {};
  std::vector<EmblemProbe> probes;
  for (int dy : {-91, -50}) {
    // Row times width plus the middle column. In a picture of 200 by 200, dy -91 gives row 9 and
    // column 100, index 9 * 200 + 100 = 1900. The same dy is later added to cy() on screen, which
    // relies on the emblem being drawn centred and unscaled.
    const uint32_t p = emblem.rgba[static_cast<size_t>(emblem.height / 2 + dy) * emblem.width + emblem.width / 2];
    // Only fully opaque pixels serve, since a translucent one would mix with whatever lies behind
    // the emblem.
    if ((p >> 24) == 255) probes.push_back({dy, p});
  }
  return probes;
}

TEST_F(FrontAndGame, TheStartBannerShowsTheTitleEmblemOverTheLevel) {
  player(2, 2);
  to_menu();
  ASSERT_TRUE(LogoImages.letters[3]) << "loaded by the loading screen";
  const std::vector<EmblemProbe> probes = emblem_probes();
  ASSERT_EQ(probes.size(), 2u);
  menu_to_map();
  level.click_map_level(2);
  ASSERT_TRUE(level.run_to_screen(SCREEN_GAME));
  close_difficulty();
  level.run_until([] { return GameSession.game_frame >= 100; }, 200);
  for (const EmblemProbe& p : probes)
    EXPECT_TRUE(near(game.pixel(cx(), cy() + p.dy), p.colour))
        << std::hex << game.pixel(cx(), cy() + p.dy) << " at dy " << std::dec << p.dy;
  // The second look uses the tighter tolerance 2, so a level colour that merely resembles the
  // emblem's does not count as the emblem still showing.
  level.run_until([] { return GameSession.game_frame >= 200; }, 200);
  for (const EmblemProbe& p : probes)
    EXPECT_FALSE(near(game.pixel(cx(), cy() + p.dy), p.colour, 2)) << "gone after the banner, dy " << p.dy;
}

TEST_F(FrontAndGame, TheLastChaptersEndCardShowsTheEmblemThenTheMap) {
  player(106, 106);
  to_menu();
  const std::vector<EmblemProbe> probes = emblem_probes();
  ASSERT_EQ(probes.size(), 2u);
  menu_to_map();
  level.run_until([] { return MapState.map_frame > 20; }, 30);
  level.click_at(Display.screen_width - 120, height() - 50);  // all levels done: the closing story
  ASSERT_TRUE(level.run_to_screen(SCREEN_STORY));
  EXPECT_EQ(StoryState.chapter, 8);
  level.step(30);
  // The same spot that continues chapter 2 into its level; after this chapter it starts the end
  // card instead, and the story screen stays for now.
  level.click_at(Display.screen_width - 100, height() - 40);
  ASSERT_GT(StoryState.endcard_frame, 0);
  level.run_until([] { return StoryState.endcard_frame >= 100; }, 120);
  for (const EmblemProbe& p : probes)
    EXPECT_TRUE(near(game.pixel(cx(), cy() + p.dy), p.colour))
        << std::hex << game.pixel(cx(), cy() + p.dy) << " at dy " << std::dec << p.dy;
  // No further click is made: the end card has to run out and lead to the map by itself.
  ASSERT_TRUE(level.run_to_screen(SCREEN_MAP, 260));
}

// ---------------------------------------------------------------------------
// Dialogs over a level.

struct MenuButton {
  const char* what;
  bool by_esc;
  int dx, dy;          // of the in-game menu's button
  int popup_after;     // the dialog switched to in place, 0 none
  int screen_after;    // the screen entered, kStays when the level goes on
};
// A value apart from the screen ids, so that staying in the level cannot be mistaken for entering
// a screen.
constexpr int kStays = 999;

void PrintTo(const MenuButton& c, std::ostream* os) { *os << c.what; }

class InGameMenu : public FrontAndGame, public ::testing::WithParamInterface<MenuButton> {};

TEST_P(InGameMenu, OpenedOverTheLevelEachButtonLeadsToItsTarget) {
  const MenuButton& c = GetParam();
  // Frame 240 is past the start banner, which is gone by frame 200.
  play_level_2(240);
  // An index into stone_type, whose entries count from 1. It is kept because the cannon's stone is
  // looked up again after the level has been left.
  const int held = StoneBoard.cannon_stone;
  ASSERT_GT(held, 0);
  level.open_game_menu(c.by_esc);
  ASSERT_EQ(PopupState.id, POPUP_GAME_MENU);
  const int frame = GameSession.game_frame;
  level.step(5);
  EXPECT_EQ(GameSession.game_frame, frame) << "the level stands while the menu shows";
  level.click_at(cx() + c.dx, cy() + c.dy);
  if (c.popup_after != 0) {
    EXPECT_EQ(PopupState.id, c.popup_after);
    // The new dialog takes over at full level 16 right after the click, with no closing and
    // reopening fade between the two.
    EXPECT_EQ(PopupState.level, 16) << "switched in place";
  }
  if (c.popup_after == POPUP_HELP) {
    EXPECT_EQ(PopupState.help_all_pages, 1);
  }
  if (c.popup_after == POPUP_RESTART) {
    level.step(3);
    // Yes is on the left in the restart dialog, while in the quit dialog yes is on the right and
    // no on the left.
    level.click_at(cx() - 110, cy() + 210);  // yes
    const std::string saved = profile();
    ASSERT_GT(saved.size(), 16u);
    // Byte 16 of the file is 1 while saved_game in memory is already 0: the file was written first
    // and the memory reset for the new start afterwards. Swapping the two would save a level that
    // cannot be resumed.
    EXPECT_EQ(saved[16], 1) << "saved as it stood, resumable";
    EXPECT_EQ(PlayerProfile.saved_game[kSlot], 0);
    EXPECT_EQ(PlayerProfile.saved_timebar[kSlot], 380);
  }
  // Help and options enter neither branch, as they name a dialog but no screen; their cases end
  // with that dialog open.
  if (c.screen_after != kStays) {
    ASSERT_TRUE(level.run_to_screen(c.screen_after, 60));
    if (c.screen_after == SCREEN_GAME) {
      EXPECT_EQ(GameSession.running_level, 2);
      EXPECT_EQ(PlayerProfile.level_seconds[kSlot], 0) << "restarted from its beginning";
      EXPECT_EQ(GameSession.timebar, 380);
    } else {
      const std::string saved = profile();
      ASSERT_GT(saved.size(), 16u);
      EXPECT_EQ(saved[16], 1) << "left running: the profile keeps it for resuming";
      EXPECT_EQ(PlayerProfile.stone_type[kSlot][held], 0) << "the held stone is not part of the saved board";
    }
  } else if (c.popup_after == 0) {
    // Resume: the menu fades out and the level goes on.
    level.step(20);
    EXPECT_EQ(PopupState.level, 0);
    EXPECT_GT(GameSession.game_frame, frame);
    EXPECT_EQ(AppState.pause_state, -1);
  }
}

// The six buttons form two columns at -110 and 110 and three rows at 60, 130 and 200. The cases
// alternate between Esc and the pause button, so both ways of opening the menu are covered.
INSTANTIATE_TEST_SUITE_P(
    Buttons, InGameMenu,
    ::testing::Values(MenuButton{"help, by Esc", true, -110, 60, POPUP_HELP, kStays},
                      MenuButton{"options, by the pause button", false, -110, 130, POPUP_OPTIONS, kStays},
                      MenuButton{"restart, by Esc", true, -110, 200, POPUP_RESTART, SCREEN_GAME},
                      MenuButton{"main menu, by the pause button", false, 110, 60, 0, SCREEN_MENU},
                      MenuButton{"map, by Esc", true, 110, 130, 0, SCREEN_MAP},
                      MenuButton{"resume, by the pause button", false, 110, 200, 0, kStays}),
                         params::Printed());

TEST_F(FrontAndGame, TheQuitDialogOverALevelSavesItResumableAndEndsOnlyWhenConfirmed) {
  play_level_2(240);
  const int held = StoneBoard.cannon_stone;
  ASSERT_GT(held, 0);
  // The held stone must have a colour beforehand, or finding 0 after the dialog opens would prove
  // nothing.
  ASSERT_GT(PlayerProfile.stone_type[kSlot][held], 0);
  game.close_request();
  level.step(1);
  EXPECT_EQ(PopupState.id, POPUP_QUIT);
  std::string saved = profile();
  ASSERT_GT(saved.size(), 16u);
  EXPECT_EQ(saved[16], 1) << "opening the dialog saved the running level";
  EXPECT_EQ(PlayerProfile.stone_type[kSlot][held], 0);
  level.run_until([] { return PopupState.level == 16; }, 20);
  level.click_at(cx() - 110, cy() + 200);  // no
  level.run_until([] { return PopupState.level == 0; }, 20);
  // Read only once the dialog has closed, so the comparison measures the level's own progress
  // after it.
  const int frame = GameSession.game_frame;
  level.step(5);
  EXPECT_GT(GameSession.game_frame, frame) << "the level goes on";
  EXPECT_GT(PlayerProfile.stone_type[kSlot][held], 0) << "the held stone gets its colour back";
  EXPECT_EQ(AppState.quit_requested, 0);

  game.close_request();
  level.step(1);
  level.run_until([] { return PopupState.level == 16; }, 20);
  // The first request has already left a file with byte 16 set. Removing the file makes sure that
  // the bytes read next come from the save made on confirming.
  std::filesystem::remove(game.save_folder() / "players1.ppp");
  level.click_at(cx() + 110, cy() + 200);  // yes
  saved = profile();
  ASSERT_GT(saved.size(), 16u);
  EXPECT_EQ(saved[16], 1);
  level.step(20);
  EXPECT_EQ(AppState.quit_requested, 1);
}

// ---------------------------------------------------------------------------
// The menu's background and the ranking after a loss.

struct MenuFrom {
  const char* what;
  int from;
  bool reloaded;  // background 0 loaded again, else the one there is kept
  int number;     // the background the menu shows
};

void PrintTo(const MenuFrom& c, std::ostream* os) { *os << c.what; }

class MenuBackground : public FrontAndGame, public ::testing::WithParamInterface<MenuFrom> {};

TEST_P(MenuBackground, ReloadedFromTheGameOrAStoryKeptFromTheMapOrTheLoadingScreen) {
  const MenuFrom& c = GetParam();
  player(16, 16);
  // The background layer as it was just before the change to the menu. Comparing it with the layer
  // afterwards tells a reload from a kept image even when both have the same number.
  TImage before;
  if (c.from == SCREEN_LOADING) {
    // The loading screen comes up before the menu at start, so this case takes its sample there
    // and must not call to_menu() first.
    level.run_until([] { return ScreenState.screen_id == SCREEN_LOADING; }, 1000);
    level.step(5);
    before = GameBackground.layers[1];
    to_menu();
  } else {
    to_menu();
    menu_to_map();
    if (c.from == SCREEN_GAME) {
      level.click_map_level(2);
      ASSERT_TRUE(level.run_to_screen(SCREEN_GAME));
      EXPECT_EQ(GameBackground.number, 2);
      close_difficulty();
      level.open_game_menu(true);
      level.click_at(cx() + 110, cy() + 60);
    } else if (c.from == SCREEN_STORY) {
      level.click_map_level(16);
      ASSERT_TRUE(level.run_to_screen(SCREEN_STORY));
      level.step(10);
      level.click_at(100, height() - 40);  // the story's main-menu button
    } else {
      level.click_at(120, height() - 50);  // the map's main-menu button
    }
    before = GameBackground.layers[1];
    ASSERT_TRUE(level.run_to_screen(SCREEN_MENU, 60));
  }
  EXPECT_EQ(ScreenState.previous_screen, c.from);
  EXPECT_EQ(GameBackground.number, c.number);
  ASSERT_TRUE(GameBackground.layers[1]);
  EXPECT_EQ(GameBackground.layers[1] != before, c.reloaded);
}

// Coming from the map the menu keeps background 11, while the game and the story make it load 0
// again. The loading screen already holds 0, so nothing is reloaded there.
INSTANTIATE_TEST_SUITE_P(Screens, MenuBackground,
                         ::testing::Values(MenuFrom{"loading", SCREEN_LOADING, false, 0},
                                           MenuFrom{"game", SCREEN_GAME, true, 0},
                                           MenuFrom{"story", SCREEN_STORY, true, 0},
                                           MenuFrom{"map", SCREEN_MAP, false, 11}),
                         params::Printed());

TEST_F(FrontAndGame, AfterALossTheMenuShowsTheRankingOnce) {
  play_level_2(230);
  // Emptying the time bar brings on the loss without playing the level out.
  GameSession.timebar = 0;
  level.run_until([] { return GameSession.lost_counter > 0; }, 120);
  ASSERT_GT(GameSession.lost_counter, 0);
  level.step(5);
  level.click_at(cx() - 150, 620);  // the lose sequence's map button
  ASSERT_TRUE(level.run_to_screen(SCREEN_MAP));
  // The ranking waits through the map and opens only on reaching the menu.
  EXPECT_EQ(PopupState.id, 0) << "no ranking on the map";
  level.step(5);
  level.click_at(120, height() - 50);  // the map's main-menu button
  ASSERT_TRUE(level.run_to_screen(SCREEN_MENU));
  EXPECT_EQ(PopupState.id, POPUP_RANKING) << "opened by itself";
  level.run_until([] { return PopupState.level == 16; }, 20);
  level.click_at(cx(), cy() + 210);  // close
  EXPECT_EQ(GameSession.lost_counter, 0);
  // The loss counter is back at 0 after closing; the further 100 steps give the menu time to open
  // the ranking again if it still meant to.
  level.step(100);
  EXPECT_EQ(PopupState.id, 0) << "only once";
}

// ---------------------------------------------------------------------------
// The map's previews.

std::vector<uint32_t> preview_area(const Harness& game) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  std::vector<uint32_t> all;
  game.back_buffer(all, w, h);
  // Takes every second pixel of an area 200 wide and 220 high, 100 * 110 = 11000 values, and masks
  // off the top byte so that only colour is compared.
  for (int y = cy() - 60; y < cy() + 160; y += 2)
    for (int x = cx() - 100; x < cx() + 100; x += 2) pixels.push_back(all[static_cast<size_t>(y) * w + x] & 0xFFFFFF);
  return pixels;
}

TEST_F(FrontAndGame, TheMapPreviewsEachKindOfLevelWithItsOwnPicture) {
  player(15, 15);
  to_menu();
  menu_to_map();
  ASSERT_EQ(MapState.page, 1);
  level.run_until([] { return MapState.map_frame > 101; }, 120);
  // Parks the pointer away from the level buttons, so that the first sample shows the area without
  // a preview and can serve as the baseline.
  game.mouse_layout(cx(), 20);
  level.step(3);
  ASSERT_EQ(MapState.hovered_level, 0);
  const std::vector<uint32_t> none = preview_area(game);
  std::vector<std::vector<uint32_t>> shown;
  for (int k : {2, 5, 10, 15}) {
    SCOPED_TRACE(k);
    // level_x is relative to the scrolled map, so scroll_x is added to get the screen position the
    // mouse needs.
    game.mouse_layout(static_cast<int>(MapState.scroll_x + MapState.level_x[k]) - 25,
                      static_cast<int>(MapState.level_y[k]));
    // The steps outlast the fade, which stops at 20, so every preview is sampled at full strength
    // and differences come from the pictures.
    level.step(25);
    ASSERT_EQ(MapState.hovered_level, k);
    EXPECT_EQ(MapState.preview_fade, 20);
    if (k == 5) {
      EXPECT_TRUE(PuzzleImages.preview_picture) << "the puzzle's own picture";
    }
    shown.push_back(preview_area(game));
    EXPECT_NE(shown.back(), none);
    game.mouse_layout(cx(), 20);
    level.step(2);
    EXPECT_EQ(MapState.preview_fade, 0);
    // Holds for each kind: after level 5 the puzzle's picture must be let go, and after the others
    // none may have appeared.
    EXPECT_FALSE(PuzzleImages.preview_picture);
  }
  // Compares each pair once, six for the four levels, so two kinds sharing a preview would fail
  // even if both differ from the empty area.
  for (size_t a = 0; a < shown.size(); ++a)
    for (size_t b = a + 1; b < shown.size(); ++b) EXPECT_NE(shown[a], shown[b]) << a << " and " << b;
}

}  // namespace
