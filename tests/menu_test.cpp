// The main menu through the real frame loop: entering it from each screen,
// its buttons by the player's state, popups over it, the ranking after a
// lost level, and clicks made while the loading screen ran.
#include <SDL.h>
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
#include "frontend/loading.h"
#include "frontend/logo.h"
#include "frontend/menu.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/input.h"
#include "services/backgrounds.h"
#include "services/button.h"
#include "services/images.h"
#include "services/nameentry.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/texts.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

// Plays the menu from outside: a test writes global records such as ScreenState, Settings and
// PlayerProfile, lets instmenu and then frames run through the harness, and reads the same
// records, the save folder or single pixels for the result. The fixture starts the program on a
// fake 1366 x 768 desktop; tests name their players first, then call enter(), then click. Because
// the records are global, a test that goes through several cases relies on the next enter() or on
// its own writes to undo the last case.
const std::vector<FakeMode> kAllModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32},
                                         {1024, 600, 32}, {800, 600, 32},  {640, 480, 32}};

// The layout is 1024 x 768 and the back buffer too: centre (512, 384).
constexpr int kPlayY = 464, kRankingY = 544, kOptionsY = 624, kQuitY = 704, kGreetingY = 404;

class Menu : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp and gtest then leaves out the test body, so the tests need no
  // check of their own for the data. A failed start stops them the same way.
  void SetUp() override {
    if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
    game_.fake_desktop(1366, 768, kAllModes);
    game_.write_settings({"1", "3", "280", "280", "-1", "1", "-1"});
    ASSERT_TRUE(game_.start());
    // The logo as the loading screen leaves it: every part landed.
    init_title_logo();
    // Parts count from 1, hence the inclusive bound.
    for (int i = 1; i <= LOGO_PARTS; ++i) {
      TitleLogo.timer[i] = 400;
      TitleLogo.scale[i] = 1;
      TitleLogo.landed[i] = 1;
    }
  }

  // A named player in a slot, as the profile loader would leave it.
  static void name_slot(int slot, const char* name, int score = 0, int current_level = 0) {
    // Goes first, so that the three writes below have the last word on the slot.
    clearplayer(slot);
    PlayerProfile.name[slot] = FromUtf8(name);
    PlayerProfile.score[slot] = score;
    PlayerProfile.current_level[slot] = current_level;
  }

  // Enters the menu as from the given screen and lets it fade in.
  void enter(int from = SCREEN_SPLASH, int frames = 20) {
    // instmenu takes the screen it comes from out of screen_id, so setting the id is enough and
    // that screen need not run. The default 20 frames pass the screen's own 16-frame fade, while
    // the buttons are then only at 20 x 0.02 = 0.4.
    ScreenState.screen_id = from;
    game_.call([] { instmenu(); });
    // A failed ASSERT leaves only this helper; the calling test still goes on.
    ASSERT_EQ(ScreenState.screen_id, SCREEN_MENU);
    game_.step(frames);
  }

  // Takes two frames, one with the pointer moved and one with the click, so whatever the click
  // opens is already in PopupState on return. The position is in layout coordinates.
  void click_at(int x, int y) {
    game_.mouse_layout(x, y);
    game_.step(1);
    game_.click();
    game_.step(1);
  }

  fs::path save(const std::string& name) const { return game_.save_folder() / name; }

  Harness game_;
};

// ---------------------------------------------------------------------------
// Entering

struct EnterCase {
  // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  int from;
  // False means that the fade level set before the entry is left alone.
  bool fades_in;
  // True when the title track is started anew from volume 0; false when volume and sound stay as
  // they were.
  bool title_restarts;
};

// gtest finds this by the argument's type when it prints a parameter; without it the struct would
// show as raw bytes.
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class MenuEnter : public Menu, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(MenuEnter, ResetsTheFrameAndChoosesFadeAndMusicByTheScreenBefore) {
  const EnterCase& c = GetParam();
  // The state is filled with marks such as menu_frame 77 and hover 8, so a dropped reset shows as
  // the mark and cannot pass on a field that was 0 anyway. Level 256 and volume 200 work both
  // ways: coming from loading they must survive, coming from the map both must fall to 0.
  ScreenState.screen_id = c.from;
  ScreenState.fade_level = 256;
  ScreenState.fade_state = 1;
  ScreenState.menu_frame = 77;
  SoundBank.music_current_volume = 200;
  SoundBank.music_sound = nullptr;
  PopupState.level = 9;
  PopupState.help_page = 4;
  AppState.pause_state = 1;
  GameSession.running_level = 12;
  GameSession.won_counter = 300;
  InputState.input_enabled = 0;
  for (int id = 1; id <= BUTTON_IDS; ++id) ButtonWidgets.hover[id] = 8;
  // Loads the loading screen's pictures, since an empty load_bar at the end proves a release only
  // if it was filled before.
  game_.call([] { loadloadstuff_dynamic(); });
  ASSERT_TRUE(LogoImages.load_bar);
  // With mode -1 the system pointer is in use. It is hidden here so that SDL_ENABLE at the end can
  // only come from the entry.
  Settings.cursor_mode = -1;
  HideMouse();

  game_.call([] { instmenu(); });
  EXPECT_EQ(ScreenState.screen_id, SCREEN_MENU);
  EXPECT_EQ(ScreenState.previous_screen, c.from);
  EXPECT_EQ(ScreenState.fade_level, c.fades_in ? 0 : 256);
  EXPECT_EQ(ScreenState.fade_state, 1);
  EXPECT_EQ(ScreenState.menu_frame, 0);
  if (c.title_restarts) {
    EXPECT_EQ(SoundBank.music_current_volume, 0) << "the title track starts again from silence";
    EXPECT_TRUE(SoundBank.music_sound);
  } else {
    EXPECT_EQ(SoundBank.music_current_volume, 200) << "the music that plays goes on";
    EXPECT_FALSE(SoundBank.music_sound);
  }
  EXPECT_EQ(PopupState.level, 0);
  EXPECT_EQ(PopupState.help_page, 1);
  EXPECT_EQ(AppState.pause_state, -1);
  EXPECT_EQ(GameSession.running_level, 0);
  EXPECT_EQ(GameSession.won_counter, 0);
  EXPECT_EQ(InputState.input_enabled, 1);
  for (int id = 1; id <= BUTTON_IDS; ++id) ASSERT_EQ(ButtonWidgets.hover[id], 0) << id;
  EXPECT_TRUE(UiImages.welcome_plate);
  EXPECT_FALSE(LogoImages.load_bar) << "the loading screen's bar is released";
  EXPECT_FALSE(LogoImages.load_fill_1);
  for (int i = 1; i <= LOGO_PARTS; ++i) EXPECT_TRUE(LogoImages.letters[i]) << "the logo stays, part " << i;
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "the system pointer is shown";
  // The game screen, the map and the story release the greeting plate.
  game_.call([] { deletemenustuff_dynamic(); });
  EXPECT_FALSE(UiImages.welcome_plate);
}

// Loading goes over without a fade or new music, map and game bring both, and story, tent and
// splash fade in while the music plays on.
INSTANTIATE_TEST_SUITE_P(Screens, MenuEnter,
                         ::testing::Values(EnterCase{"loading", SCREEN_LOADING, false, false},
                                           EnterCase{"map", SCREEN_MAP, true, true},
                                           EnterCase{"game", SCREEN_GAME, true, true},
                                           EnterCase{"story", SCREEN_STORY, true, false},
                                           EnterCase{"tent", SCREEN_TENT, true, false},
                                           EnterCase{"splash", SCREEN_SPLASH, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The greeting plate reads menu text 8.2, a blank and the player's name: the
// plate of a player looks as the plate without a player would with that
// name in place of menu text 8.3, and another name reads otherwise.
TEST_F(Menu, TheGreetingNamesThePlayer) {
  Settings.layered_background = 0;  // a still background
  game_.call([] {
    deletegamebg_dynamic();
    loadgamebg_dynamic(0);
  });
  game_.mouse_layout(10, 10);
  // The plate's text line, from the frame after the greeting has faded in.
  auto greeting = [&] {
    game_.step(1);
    std::vector<uint32_t> px, line;
    int w = 0, h = 0;
    EXPECT_TRUE(game_.back_buffer(px, w, h));
    for (int y = 384 + 8 - 14; y <= 384 + 8 + 14; ++y)
      for (int x = 512 - 250; x <= 512 + 250; ++x) line.push_back(px[static_cast<size_t>(y) * w + x]);
    return line;
  };
  name_slot(3, "ANNA");
  Settings.current_player = 3;
  enter(SCREEN_MAP, 60);
  const std::vector<uint32_t> anna = greeting();
  PlayerProfile.name[3] = U"ZOE";
  EXPECT_NE(greeting(), anna) << "another player's name reads otherwise";
  Settings.current_player = -1;
  const std::vector<uint32_t> nobody = greeting();
  TextTables.menu_texts[TextTables.menu_sections[8] + 3] = U"ANNA";
  EXPECT_NE(greeting(), nobody);
  EXPECT_EQ(greeting(), anna) << "menu text 8.2, a blank and the name";
}

TEST_F(Menu, WithTheGameCursorTheSystemPointerStaysHidden) {
  Settings.cursor_mode = 1;
  HideMouse();
  enter(SCREEN_MAP, 1);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

// A point on the greeting plate's face near its left end, away from the
// line and the button, read from the plate's picture (drawn centred at the
// screen centre).
bool plate_face_point(int& x, int& y) {
  Pixels plate;
  if (!DecodePictureFile(U"data\\ui\\welcome.png", plate)) return false;
  int top = -1, bottom = -1;
  for (int row = 0; row < plate.height; ++row)
    if ((plate.rgba[static_cast<size_t>(row) * plate.width + plate.width / 2] >> 24) == 255) {
      if (top < 0) top = row;
      bottom = row;
    }
  if (top < 0) return false;
  const int row = (top + bottom) / 2;
  int left = 0;
  while (left < plate.width && (plate.rgba[static_cast<size_t>(row) * plate.width + left] >> 24) < 255) ++left;
  x = 512 - plate.width / 2 + left + 12;
  y = 384 - plate.height / 2 + row;
  return left < plate.width / 2;
}

TEST_F(Menu, ButtonsFadeInOver50FramesAndTheGreetingOver40) {
  // Faces away from labels and texts: the play button's left end, the
  // plate's left end.
  const int play_x = 512 - 140;
  int plate_x = 0, plate_y = 0;
  ASSERT_TRUE(plate_face_point(plate_x, plate_y));
  auto red = [&](int x, int y) { return static_cast<int>((game_.pixel(x, y) >> 16) & 0xFF); };
  enter(SCREEN_MAP, 0);
  std::vector<int> play(101), plate(101);
  for (int k = 1; k <= 100; ++k) {
    game_.step(1);
    ASSERT_EQ(ScreenState.menu_frame, k);
    play[k] = red(play_x, kPlayY);
    plate[k] = red(plate_x, plate_y);
  }
  ASSERT_GT(play[100], 20);
  ASSERT_GT(plate[100], 20);
  // Over black, after the screen's own 16-frame fade-in: the button in its
  // k-th frame at k x 0.02, the plate, drawn before the count, at (k - 1) x 0.025.
  for (int k : {20, 30, 41, 45, 50, 70}) {
    EXPECT_NEAR(play[k], play[100] * std::min(1.0, k * 0.02), 3) << "frame " << k;
    EXPECT_NEAR(plate[k], plate[100] * std::min(1.0, (k - 1) * 0.025), 3) << "frame " << k;
  }
}

// ---------------------------------------------------------------------------
// Buttons

TEST_F(Menu, WithoutAPlayerPlayOpensTheNameEntryForSlot1) {
  enter();
  click_at(512, kPlayY);
  // Popups are told apart by number: 105 is the name entry, 103 the player list, 107 the play
  // choice, 111 the ranking, 100 the options and 99 the quit dialog.
  EXPECT_EQ(PopupState.id, 105);
  // The slot becomes the current one as the entry opens, before any name is typed.
  EXPECT_EQ(Settings.current_player, 1);
  EXPECT_EQ(PlayerNameEntry.first_player, 1);
  EXPECT_EQ(PlayerNameEntry.name_length, 0);
  EXPECT_TRUE(PlayerProfile.name[1].empty());
  EXPECT_EQ(PlayerProfile.play_mode[1], 0) << "no player pressed play yet";
}

TEST_F(Menu, TheGreetingButtonWithoutAPlayerOpensTheNameEntryToo) {
  enter();
  click_at(512, kGreetingY);
  EXPECT_EQ(PopupState.id, 105);
  EXPECT_EQ(Settings.current_player, 1);
  EXPECT_EQ(PlayerNameEntry.first_player, 1);
}

TEST_F(Menu, TheFirstPlayerTakesTheFirstFreeSlotNeverANamedOne) {
  // A named player whose slot is not the current one (settings lost), and a
  // free slot that still holds an old player's progress.
  name_slot(1, "ANNA", 4000, 30);
  // An empty name alone makes a slot free; the progress left in it does not count and must be
  // wiped.
  PlayerProfile.name[2].clear();
  PlayerProfile.score[2] = 777;
  PlayerProfile.highest_level[2] = 40;
  PlayerProfile.level_stars[2][3] = 5;
  enter();
  click_at(512, kPlayY);
  EXPECT_EQ(PopupState.id, 105);
  EXPECT_EQ(Settings.current_player, 2);
  EXPECT_EQ(ToUtf8(PlayerProfile.name[1]), "ANNA");
  EXPECT_EQ(PlayerProfile.score[1], 4000);
  EXPECT_EQ(PlayerProfile.score[2], 0) << "the new player starts clean";
  // A clean profile has highest level 1, not 0.
  EXPECT_EQ(PlayerProfile.highest_level[2], 1);
  EXPECT_EQ(PlayerProfile.level_stars[2][3], 0);
}

TEST_F(Menu, WithEveryMenuSlotNamedButNoneChosenTheListOpens) {
  // The menu deals in slots 1 to 8. With no free one it picks nobody, so current_player stays -1.
  for (int slot = 1; slot <= 8; ++slot) name_slot(slot, "P");
  enter();
  click_at(512, kPlayY);
  EXPECT_EQ(PopupState.id, 103);
  EXPECT_EQ(Settings.current_player, -1);
  EXPECT_EQ(PlayerNameEntry.first_player, 0);
}

TEST_F(Menu, APlayerWhoNeverStartedALevelStartsLevel1WithItsStory) {
  name_slot(4, "BOB", 0, 0);
  Settings.current_player = 4;
  enter();
  click_at(512, kPlayY);
  EXPECT_EQ(PlayerProfile.play_mode[4], 1);
  // The click only books the change: fade_state goes from 1 to 2, and the target fields name the
  // story and its level.
  EXPECT_EQ(ScreenState.fade_state, 2);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_STORY);
  EXPECT_EQ(ScreenState.target_arg, 1);
  EXPECT_EQ(GameSession.play_started, 1);
  EXPECT_EQ(PopupState.level, 0);
}

TEST_F(Menu, APlayerWithALevelGetsThePlayChoice) {
  name_slot(4, "BOB", 100, 7);
  Settings.current_player = 4;
  enter();
  click_at(512, kPlayY);
  EXPECT_EQ(PlayerProfile.play_mode[4], 1);
  EXPECT_EQ(PopupState.id, 107);
  // Still 1, so Play has not begun to leave the menu; the popup decides what comes next.
  EXPECT_EQ(ScreenState.fade_state, 1);
}

TEST_F(Menu, TheGreetingButtonWithAPlayerOpensTheSortedList) {
  name_slot(2, "ANNA", 10);
  name_slot(6, "BOB", 500);
  Settings.current_player = 2;
  enter();
  click_at(512, kGreetingY);
  EXPECT_EQ(PopupState.id, 103);
  // Entries are slot numbers from index 1, highest score first: slot 6 with 500 stands before slot
  // 2 with 10, though 2 is the current player.
  EXPECT_EQ(PlayerNameEntry.player_order[1], 6);
  EXPECT_EQ(PlayerNameEntry.player_order[2], 2);
}

struct TargetCase {
  int y;
  int popup;
};

TEST_F(Menu, RankingOptionsAndQuitOpenTheirPopups) {
  const TargetCase cases[] = {{kRankingY, 111}, {kOptionsY, 100}, {kQuitY, 99}};
  for (const TargetCase& c : cases) {
    // Entering again closes the popup of the round before, which would otherwise block the next
    // button.
    enter();
    // Removed each round, so a file found after the click was written by that click.
    fs::remove(save("settings.txt"));
    click_at(512, c.y);
    EXPECT_EQ(PopupState.id, c.popup) << c.y;
    EXPECT_EQ(fs::exists(save("settings.txt")), c.popup == 99) << "the quit dialog writes the settings";
  }
}

TEST_F(Menu, WhileAPopupShowsTheButtonsDoNotReactAndTheGreetingButtonIsGone) {
  name_slot(3, "CARL", 0, 5);
  Settings.current_player = 3;
  // 60 frames take both the buttons and the plate past their fades, so the probe reads settled
  // colours.
  enter(SCREEN_SPLASH, 60);
  // The greeting button over the plate, seen from its left end.
  const int probe_x = 512 - 70, probe_y = kGreetingY;
  // Compares blue with red instead of asking for an exact colour: the button's face is bluer than
  // red, the plate is not.
  auto blue = [&](uint32_t p) { return (p & 0xFF) > ((p >> 16) & 0xFF); };
  ASSERT_TRUE(blue(game_.pixel(probe_x, probe_y))) << std::hex << game_.pixel(probe_x, probe_y);

  game_.call([] { open_popup(111); });  // the ranking: drawn by another part, nothing here
  game_.step(2);
  EXPECT_EQ(ButtonWidgets.active_layer, 2);
  EXPECT_FALSE(blue(game_.pixel(probe_x, probe_y))) << "the plate without its button";
  for (int y : {kPlayY, kOptionsY, kGreetingY}) {
    click_at(512, y);
    EXPECT_EQ(PopupState.id, 111) << y;
    EXPECT_EQ(ButtonWidgets.hover[1] + ButtonWidgets.hover[3] + ButtonWidgets.hover[9], 0) << y;
  }
  // The blocked click on Play left no trace in the profile either.
  EXPECT_EQ(PlayerProfile.play_mode[3], 0);
  // Once it has gone, they react again.
  PopupState.level = 0;
  click_at(512, kOptionsY);
  EXPECT_EQ(PopupState.id, 100);
}

// ---------------------------------------------------------------------------
// After a lost level

TEST_F(Menu, AfterALostLevelTheRankingOpensOnceAndTheProfileIsSaved) {
  name_slot(5, "DORA", 1200, 9);
  Settings.current_player = 5;
  GameSession.lost_counter = 3;
  GameSession.play_started = 1;
  fs::remove(save("players5.ppp"));
  ScreenState.screen_id = SCREEN_MAP;
  game_.call([] { instmenu(); });
  // One frame instead of the 20 of enter(), because the ranking opens in the first one.
  game_.step(1);
  EXPECT_EQ(PopupState.id, 111);
  EXPECT_EQ(PopupState.level, 2);
  ASSERT_TRUE(fs::exists(save("players5.ppp")));
  EXPECT_EQ(fs::file_size(save("players5.ppp")), 29104u);
  // While it shows it is neither opened again nor saved again.
  fs::remove(save("players5.ppp"));
  game_.step(10);
  // The level was 2 after the opening frame and goes up by one a frame, so ten more give 12; a
  // popup opened anew would have started the count over.
  EXPECT_EQ(PopupState.level, 12);
  EXPECT_FALSE(fs::exists(save("players5.ppp")));
  // Closing the ranking clears the loss: then nothing more.
  GameSession.lost_counter = 0;
  PopupState.level = 0;
  game_.step(5);
  EXPECT_EQ(PopupState.id, 0);
  EXPECT_FALSE(fs::exists(save("players5.ppp")));
}

struct LossCase {
  const char* name;
  // The player is the current slot, or -1 for none; lost and started go straight into lost_counter
  // and play_started.
  int player, lost, started;
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class MenuLoss : public Menu, public ::testing::WithParamInterface<LossCase> {};

// Each case breaks one of the three conditions and keeps the other two, so none of them can be
// dropped unnoticed.
TEST_P(MenuLoss, NoRankingWithoutAllThree) {
  const LossCase& c = GetParam();
  name_slot(5, "DORA", 1200, 9);
  Settings.current_player = c.player;
  GameSession.lost_counter = c.lost;
  GameSession.play_started = c.started;
  fs::remove(save("players5.ppp"));
  // Five frames are enough, as the ranking would open in the first.
  enter(SCREEN_MAP, 5);
  EXPECT_EQ(PopupState.id, 0);
  EXPECT_FALSE(fs::exists(save("players5.ppp")));
}

INSTANTIATE_TEST_SUITE_P(States, MenuLoss,
                         ::testing::Values(LossCase{"no_player", -1, 3, 1}, LossCase{"not_lost", 5, 0, 1},
                                           LossCase{"never_played", 5, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// From the loading screen

TEST_F(Menu, AClickMadeDuringTheLoadingScreenDoesNotPressAMenuButton) {
  game_.call([] { instload(); });
  // The click falls at frame 100, with the loading screen still up; 240 frames later the menu must
  // have taken over.
  game_.step(100);
  game_.mouse_layout(512, kPlayY);
  game_.click();
  game_.step(240);
  ASSERT_EQ(ScreenState.screen_id, SCREEN_MENU);
  EXPECT_EQ(InputState.input_enabled, 1);
  // The pointer is over Play in the menu's first frame.
  game_.mouse_layout(512, kPlayY);
  game_.step(1);
  // Shows that this frame did see the pointer on Play, so the popup stays away because the click
  // was dropped and not because the button was missed.
  EXPECT_EQ(ButtonWidgets.hover[1], 1) << "hovered";
  EXPECT_EQ(PopupState.id, 0) << "the old clicks are gone";
  // A click now is the menu's.
  game_.mouse_layout(512, kPlayY);
  game_.click();
  game_.step(1);
  EXPECT_EQ(PopupState.id, 105);
}

}  // namespace
