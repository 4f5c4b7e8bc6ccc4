// The player list, name entry and delete dialogs over the main menu, driven
// by clicks, typed characters and keys through the real frame loop, with the
// profile and settings files they write checked byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/settings.h"
#include "frontend/logo.h"
#include "frontend/menu.h"
#include "platform/input.h"
#include "services/nameentry.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/textdraw.h"
#include "services/texts.h"
#include "tests/support/harness.h"
#include "tests/support/pilot.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

// Width, height and colour depth of the modes that the fake desktop offers.
const std::vector<FakeMode> kAllModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32},
                                         {1024, 600, 32}, {800, 600, 32},  {640, 480, 32}};

// Layout 1024 x 768, centre (512, 384).
constexpr int kCx = 512, kCy = 384;
constexpr int kListY0 = kCy - 150;
// The middle of a row's band. kListY0 is 234, so row 1 gives 259 and row 2 gives 299, halfway
// between its edges at 279 and 319.
int row_y(int row) { return kListY0 + 40 * row - 15; }
constexpr int kListButtonsY = kCy + 210, kCloseX = kCx, kNewX = kCx - 180, kDeleteX = kCx + 180;
constexpr int kEntryButtonsY = kCy + 200, kCancelX = kCx - 110, kOkX = kCx + 110;
// The delete dialog's buttons share kEntryButtonsY with the name entry but sit 120 from the centre
// instead of 110.
constexpr int kBackX = kCx - 120, kReallyDeleteX = kCx + 120;

int32_t int_at(const std::string& bytes, size_t at) {
  // Builds a little-endian int whatever the machine's own order. The cast to uint8_t comes first,
  // since a char of 0x80 or more could otherwise spread its sign over the upper bytes. Nothing
  // checks the range here, so callers assert the size of the file before they read.
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return static_cast<int32_t>(v);
}

// Fixture that starts the game with no current player and the menu's logo at rest. The helpers
// bring up a dialog and feed it clicks, typing and keys; the tests then compare the globals with
// the files in the save folder. Slots are numbered from 1, and a slot with an empty name is free.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
    game_.fake_desktop(1366, 768, kAllModes);
    // Written before the start, which reads it. The fifth value is the current player, and -1
    // means there is none; settings_player() reads the same line back.
    game_.write_settings({"1", "3", "280", "280", "-1", "1", "-1"});
    ASSERT_TRUE(game_.start());
    // Every part of the logo is set to its landed state by hand, so no test has to sit through the
    // animation.
    init_title_logo();
    for (int i = 1; i <= LOGO_PARTS; ++i) {
      TitleLogo.timer[i] = 400;
      TitleLogo.scale[i] = 1;
      TitleLogo.landed[i] = 1;
    }
    // Resting in its menu place, so the picture behind the dialogs stays still.
    TitleLogo.base_y = TitleLogo.menu_y;
    TitleLogo.base_scale = 0.82f;
  }

  static void name_slot(int slot, const char* name, int score = 0, int highest = 1) {
    // Clears the slot first, as clearing after the name was set would wipe it. This fills the slot
    // in memory; a test that needs the file lets the game write it.
    clearplayer(slot);
    PlayerProfile.name[slot] = FromUtf8(name);
    PlayerProfile.score[slot] = score;
    PlayerProfile.highest_level[slot] = highest;
  }

  void enter_menu() {
    // The menu is entered as if from the map, and 20 frames let it settle. Tests that loop over
    // several cases call this again for each.
    ScreenState.screen_id = SCREEN_MAP;
    game_.call([] { instmenu(); });
    game_.step(20);
  }

  // Opens a popup over the menu and waits until it is fully open.
  void open(int id) {
    game_.call([id] { open_popup(id); });
    // 15 frames bring a popup to level 16, fully open. A click before that may be ignored, as the
    // test of a list still fading in shows.
    game_.step(15);
    ASSERT_EQ(PopupState.level, 16);
    ASSERT_EQ(PopupState.id, id);
  }

  // The first player's name entry, as the menu's play button opens it.
  void first_player_entry() {
    enter_menu();
    // The menu's play button. With no current player it opens the name entry, popup 105, instead
    // of a game.
    click_at(kCx, kCy + 80);
    ASSERT_EQ(PopupState.id, 105);
    game_.step(15);
  }

  // Slot 1 being named: the very first player, or a new player from the list
  // with player 2 current before.
  void name_entry(bool from_list) {
    // With slot 2 named and slot 1 free, New picks slot 1, so both ways end with player 1 being
    // named. They differ in the player to go back to: 2 from the list, -1 for the first player.
    if (from_list) {
      name_slot(2, "ANN", 40);
      Settings.current_player = 2;
      enter_menu();
      open(103);
      click_at(kNewX, kListButtonsY);
    } else {
      first_player_entry();
    }
    ASSERT_EQ(PopupState.id, 105);
    ASSERT_EQ(Settings.current_player, 1);
  }

  void click_at(int x, int y) {
    // One frame with the pointer in place comes before the click, and one more handles it, so a
    // call costs two frames. Tests that count frames during a fade have to allow for that.
    game_.mouse_layout(x, y);
    game_.step(1);
    game_.click();
    game_.step(1);
  }

  void type(const char* utf8, int frames) {
    // The caller gives enough frames for the typed characters to be taken in; fewer could leave
    // part of the text waiting.
    game_.type(utf8);
    game_.step(frames);
  }

  void press(int vk) {
    // Down for one frame and up for the next, so that a second press of the same key counts as a
    // new one.
    game_.key(vk, true);
    game_.step(1);
    game_.key(vk, false);
    game_.step(1);
  }

  fs::path save(const std::string& name) const { return game_.save_folder() / name; }
  std::string settings_player() const {
    // Steps over four line ends to reach the fifth line and returns it without its CRLF. The file
    // has to hold at least five lines ended that way.
    const std::string bytes = Harness::bytes_of(save("settings.txt"));
    size_t at = 0;
    for (int line = 1; line < 5; ++line) at = bytes.find("\r\n", at) + 2;
    return bytes.substr(at, bytes.find("\r\n", at) - at);
  }

  Harness game_;
};

// ---------------------------------------------------------------------------
// The list

TEST_F(Dialogs, TheListShowsNamedPlayersByScoreWithRowsClosedUp) {
  name_slot(1, "ANNA", 300);
  PlayerProfile.name[4].clear();  // a free slot with an old score: not a row
  PlayerProfile.score[4] = 5000;
  name_slot(3, "BOB", 900);
  name_slot(5, "CARL", 300);  // ties with slot 1: the lower slot first
  name_slot(9, "DAVE", 50);
  Settings.current_player = 1;
  enter_menu();
  open(103);
  // The order is by falling score, 900, 300, 300, 50, and slot 4 leaves no gap although its old
  // score of 5000 would come first. Slot 9 is listed too, even though New hands out slots 1 to 8
  // only.
  const struct { int row, slot; } rows[] = {{1, 3}, {2, 1}, {3, 5}, {4, 9}};
  for (const auto& r : rows) {
    click_at(kCx, row_y(r.row));
    EXPECT_EQ(Settings.current_player, r.slot) << "row " << r.row;
    EXPECT_EQ(PopupState.id, 103) << "selecting keeps the list open";
  }
  // Below the last row nothing is selected.
  click_at(kCx, row_y(5));
  EXPECT_EQ(Settings.current_player, 9);
}

TEST_F(Dialogs, ARowIsHitInsideItsBandOnly) {
  name_slot(1, "ANNA", 20);
  name_slot(2, "BOB", 10);
  Settings.current_player = 1;
  enter_menu();
  open(103);
  // Row 2 spans y0 + 45 .. y0 + 85 and x cx - 250 .. cx + 250, all strict.
  const struct { int x, y; int selects; } cases[] = {
      {kCx, kListY0 + 45, 1},       {kCx, kListY0 + 46, 2},  {kCx, kListY0 + 84, 2},
      {kCx - 250, row_y(2), 1},     {kCx - 249, row_y(2), 2}, {kCx + 249, row_y(2), 2},
      {kCx + 250, row_y(2), 1},
  };
  for (const auto& c : cases) {
    // Put back to 1 before each click, so a miss reads as 1 and a hit on row 2 as 2. With kListY0
    // at 234, y 279 misses and 280 hits.
    Settings.current_player = 1;
    click_at(c.x, c.y);
    EXPECT_EQ(Settings.current_player, c.selects) << c.x << "," << c.y;
  }
}

TEST_F(Dialogs, ARowClickedWhileTheListFadesInSelectsNothing) {
  name_slot(1, "ANNA", 20);
  name_slot(2, "BOB", 10);
  Settings.current_player = 1;
  enter_menu();
  // open() is not used because it waits for level 16; here the click has to come after only three
  // frames.
  game_.call([] { open_popup(103); });
  game_.mouse_layout(kCx, row_y(2));
  game_.step(3);
  game_.click();
  game_.step(1);
  EXPECT_LT(PopupState.level, 16);
  EXPECT_EQ(Settings.current_player, 1);
}

TEST_F(Dialogs, NewTakesTheFirstFreeSlotOf1To8AndClearsIt) {
  name_slot(1, "ANNA");
  name_slot(2, "BOB");
  name_slot(4, "CARL");
  // Slot 3 is free but still holds an old player's progress.
  PlayerProfile.name[3].clear();
  PlayerProfile.score[3] = 999;
  PlayerProfile.highest_level[3] = 50;
  PlayerProfile.artifact_state[3][2] = 302;
  Settings.current_player = 2;
  enter_menu();
  open(103);
  click_at(kNewX, kListButtonsY);
  EXPECT_EQ(PopupState.id, 105);
  EXPECT_EQ(PopupState.level, 16) << "shown at once";
  EXPECT_EQ(Settings.current_player, 3);
  // Remembered so that a cancelled entry can give the list back with player 2 selected.
  EXPECT_EQ(PlayerNameEntry.previous_player, 2);
  EXPECT_EQ(PlayerNameEntry.name_length, 0);
  EXPECT_TRUE(PlayerProfile.name[3].empty());
  // A new player gets an id from 0 to 100000; a cleared profile has -9999 there, as the delete
  // test reads from its file.
  EXPECT_GE(PlayerProfile.player_id[3], 0);
  EXPECT_LE(PlayerProfile.player_id[3], 100000);
  EXPECT_EQ(PlayerProfile.score[3], 0);
  EXPECT_EQ(PlayerProfile.highest_level[3], 1);
  EXPECT_EQ(PlayerProfile.artifact_state[3][2], 0);
}

TEST_F(Dialogs, WithEightNamedPlayersNewDoesNothing) {
  for (int slot = 1; slot <= 8; ++slot) name_slot(slot, "P");
  Settings.current_player = 5;
  enter_menu();
  open(103);
  click_at(kNewX, kListButtonsY);
  EXPECT_EQ(PopupState.id, 103);
  EXPECT_EQ(Settings.current_player, 5);
  EXPECT_TRUE(PlayerProfile.name[9].empty()) << "never beyond slot 8";
}

TEST_F(Dialogs, CloseAndEscWriteTheChosenPlayerAndClose) {
  name_slot(1, "ANNA", 20);
  name_slot(2, "BOB", 10);
  for (bool by_esc : {false, true}) {
    Settings.current_player = 1;
    enter_menu();
    open(103);
    click_at(kCx, row_y(2));
    ASSERT_EQ(Settings.current_player, 2);
    // Removed after the row was clicked, so the file read below was written by the closing and not
    // by the choice.
    fs::remove(save("settings.txt"));
    if (by_esc)
      press(27);
    else
      click_at(kCloseX, kListButtonsY);
    EXPECT_EQ(PopupState.direction, 2) << by_esc;
    EXPECT_EQ(settings_player(), "2") << by_esc;
    // 17 frames are enough for the fade-out, after which the popup id is back at 0.
    game_.step(17);
    EXPECT_EQ(PopupState.id, 0);
  }
}

// ---------------------------------------------------------------------------
// Typing a name

struct TypeCase {
  const char* name;
  const char* typed;  // UTF-8
  Text expected;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class NameTyping : public Dialogs, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(NameTyping, CapitalsWithinTwelveCharacters) {
  const TypeCase& c = GetParam();
  first_player_entry();
  type(c.typed, 20);
  EXPECT_EQ(PlayerProfile.name[1], c.expected) << ToUtf8(PlayerProfile.name[1]);
  // The length counts characters and not bytes: the Latin-1 case types six bytes of UTF-8 and ends
  // with a length of 3.
  EXPECT_EQ(PlayerNameEntry.name_length, static_cast<int>(c.expected.size()));
  EXPECT_EQ(PopupState.id, 105);
}

// Fourteen letters are typed in the second case and twelve stay. In the last one the literal is
// split before its b, because a hex escape would otherwise take the b as one more digit.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTyping,
    ::testing::Values(TypeCase{"lower_case", "bob", U"BOB"},
                      TypeCase{"thirteenth_refused", "abcdefghijklmn", U"ABCDEFGHIJKL"},
                      TypeCase{"spaces_kept", "a b", U"A B"},
                      // Latin-1 capitals; ß has none, ÿ's lies outside the byte range.
                      TypeCase{"latin1", "\xc3\xa9\xc3\x9f\xc3\xbf", U"\u00c9\u00df\u00ff"},
                      // One byte a character in the file: nothing beyond Latin-1.
                      TypeCase{"beyond_latin1", "a\xe2\x82\xac\xc4\x81" "b", U"AB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dialogs, ANameStopsGrowingOnce250PixelsWide) {
  const Text wide(12, U'W');
  // A precondition: with a narrower font the limit of twelve characters would stop the name first
  // and the width rule would go untested.
  ASSERT_GE(textwidth(1, wide, 0.6f), 250.0f) << "twelve W must be too wide for this case";
  first_player_entry();
  type("WWWWWWWWWWWW", 20);
  const Text& name = PlayerProfile.name[1];
  ASSERT_FALSE(name.empty());
  EXPECT_LT(name.size(), 12u);
  // The width is looked at before a character is added and not after. The last one may therefore
  // carry the name past 250 pixels, while the name without it is still below.
  EXPECT_GE(textwidth(1, name, 0.6f), 250.0f);
  EXPECT_LT(textwidth(1, name.substr(0, name.size() - 1), 0.6f), 250.0f);
  EXPECT_EQ(PlayerNameEntry.name_length, static_cast<int>(name.size()));
}

TEST_F(Dialogs, BackspaceTakesTheLastCharacterAndStopsAtEmpty) {
  first_player_entry();
  type("ab", 4);
  press(8);
  EXPECT_EQ(PlayerProfile.name[1], U"A");
  EXPECT_EQ(PlayerNameEntry.name_length, 1);
  press(8);
  // One press more than there are characters: the length has to stay at 0 and not go below, or the
  // next letter would be put in the wrong place.
  press(8);
  EXPECT_TRUE(PlayerProfile.name[1].empty());
  EXPECT_EQ(PlayerNameEntry.name_length, 0);
  type("c", 2);
  EXPECT_EQ(PlayerProfile.name[1], U"C");
}

TEST_F(Dialogs, TheCursorBlinksSixFramesOnSixOff) {
  first_player_entry();
  // 60 frames take in the whole name, so nothing but the cursor changes while the pictures are
  // compared.
  type("bob", 60);
  // Let the frame count reach the start of a shown phase.
  while (FrameClock.frame_count % 12 != 11) game_.step(1);
  // The loop before stops at a count of 11 modulo 12, so the first picture taken is at 0, the
  // start of a shown phase. 24 pictures cover two full periods.
  std::vector<std::vector<uint32_t>> frames;
  for (int n = 0; n < 24; ++n) {
    game_.step(1);
    std::vector<uint32_t> px;
    int w, h;
    ASSERT_TRUE(game_.back_buffer(px, w, h));
    frames.push_back(px);
  }
  // frames[k] is frame count 12 m + k: shown for k 0..5 and 12..17.
  EXPECT_TRUE(frames[0] == frames[5]);
  // Whole pictures are compared, which works because the logo behind the dialog is at rest.
  // Comparing inside EXPECT_FALSE also keeps a failure from printing all the pixels.
  EXPECT_FALSE(frames[5] == frames[6]) << "the cursor goes";
  EXPECT_TRUE(frames[6] == frames[11]);
  EXPECT_TRUE(frames[0] == frames[12]) << "and comes back";
  EXPECT_TRUE(frames[6] == frames[18]);
}

// ---------------------------------------------------------------------------
// Confirm and cancel

struct ConfirmCase {
  const char* name;
  const char* typed;
  bool by_enter;
  // The name as it stays in memory, where outer spaces are kept; the stored one is trimmed and has
  // one byte a character, so "  BO " is stored as "BO".
  Text in_memory;
  std::string stored;
};

void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }

class NameConfirm : public Dialogs, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(NameConfirm, SavesTheProfileAndTheSettingsAndCloses) {
  const ConfirmCase& c = GetParam();
  first_player_entry();
  // Both files are removed before the name is confirmed, so what is read below was written by the
  // confirmation.
  fs::remove(save("players1.ppp"));
  fs::remove(save("settings.txt"));
  type(c.typed, 16);
  if (c.by_enter)
    press(13);
  else
    click_at(kOkX, kEntryButtonsY);
  EXPECT_EQ(PlayerProfile.name[1], c.in_memory) << ToUtf8(PlayerProfile.name[1]);
  EXPECT_EQ(PlayerNameEntry.first_player, 0);
  EXPECT_EQ(PlayerNameEntry.name_length, 0);
  EXPECT_EQ(PopupState.direction, 2);
  EXPECT_EQ(Settings.current_player, 1);
  EXPECT_EQ(settings_player(), "1");
  const std::string bytes = Harness::bytes_of(save("players1.ppp"));
  // The profile is 29100 bytes followed by the name, whose length is the int at 29096: with BOB
  // the file has 29103 bytes and that int is 3.
  ASSERT_EQ(bytes.size(), 29100u + c.stored.size());
  EXPECT_EQ(int_at(bytes, 29096), static_cast<int>(c.stored.size()));
  EXPECT_EQ(bytes.substr(29100), c.stored);
  // Twelfth int of the file, at byte 44; the highest level follows at byte 48. A new player has
  // score 0 and level 1.
  EXPECT_EQ(int_at(bytes, 12 * 4 - 4), 0) << "score";
  EXPECT_EQ(int_at(bytes, 13 * 4 - 4), 1) << "highest level";
  game_.step(17);
  EXPECT_EQ(PopupState.id, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameConfirm,
    ::testing::Values(ConfirmCase{"typed", "bob", true, U"BOB", "BOB"},
                      ConfirmCase{"ok_button", "bob", false, U"BOB", "BOB"},
                      ConfirmCase{"latin1", "\xc3\xa9ve", true, U"\u00c9VE", "\xc9VE"},
                      ConfirmCase{"padded", "  bo ", true, U"  BO ", "BO"},
                      // Empty, or spaces only (which would be saved as nothing
                      // and read as a free slot): the default name.
                      ConfirmCase{"empty", "", true, U"PLAYER", "PLAYER"},
                      ConfirmCase{"spaces_only", "   ", true, U"PLAYER", "PLAYER"},
                      ConfirmCase{"spaces_only_ok", "  ", false, U"PLAYER", "PLAYER"}),
    [](const auto& info) { return std::string(info.param.name); });

// Confirming a name sounds once, whichever way; cancelling is silent.
std::vector<int> g_confirm_sounds;  // menu frames that played sound 50

// Stands in for the menu's show routine. It looks at the sounds after showmenu(), when the frame
// has handled its input, and leaves the result in a global for the test to read.
void show_menu_recording() {
  showmenu();
  if (SoundBank.played[50] == 1) g_confirm_sounds.push_back(ScreenState.menu_frame);
}

TEST_F(Dialogs, ConfirmingAPlayerPlaysItsSoundAndCancellingDoesNot) {
  screen_routine(SCREEN_MENU)->show = show_menu_recording;
  const struct {
    const char* how;
    bool confirm, by_key;
  } cases[] = {{"Enter", true, true}, {"OK", true, false}, {"Esc", false, true}, {"Cancel", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // A confirmed case leaves player 1 named and current; without this the next click on play
    // would not open the name entry.
    PlayerProfile.name[1].clear();
    Settings.current_player = -1;
    first_player_entry();
    type("al", 3);
    // Cleared after the typing, so that only the confirming or cancelling and what follows is
    // counted.
    g_confirm_sounds.clear();
    if (c.by_key)
      press(c.confirm ? 13 : 27);
    else
      click_at(c.confirm ? kOkX : kCancelX, kEntryButtonsY);
    // Runs past the fade-out, so a sound repeated while the dialog closes would be counted as
    // well.
    game_.step(20);
    EXPECT_EQ(g_confirm_sounds.size(), c.confirm ? 1u : 0u);
    EXPECT_EQ(PopupState.id, 0);
  }
}

TEST_F(Dialogs, CancellingTheFirstPlayerLeavesNoPlayerAndWritesNothing) {
  for (bool by_esc : {false, true}) {
    first_player_entry();
    // Taken with the entry already open: the new slot's file has to hold the same bytes after the
    // cancel. The settings file is removed instead, as no write to it is expected.
    const std::string profile = Harness::bytes_of(save("players1.ppp"));
    fs::remove(save("settings.txt"));
    type("bob", 5);
    if (by_esc)
      press(27);
    else
      click_at(kCancelX, kEntryButtonsY);
    EXPECT_EQ(Settings.current_player, -1) << by_esc;
    EXPECT_EQ(PlayerNameEntry.previous_player, -1);
    EXPECT_EQ(PlayerNameEntry.first_player, 0);
    EXPECT_TRUE(PlayerProfile.name[1].empty());
    EXPECT_EQ(PopupState.direction, 2);
    EXPECT_FALSE(fs::exists(save("settings.txt")));
    EXPECT_EQ(Harness::bytes_of(save("players1.ppp")), profile);
    game_.step(17);
    EXPECT_EQ(PopupState.id, 0);
  }
}

TEST_F(Dialogs, CancellingANewPlayerFromTheListGoesBackToItWithThePreviousPlayer) {
  name_slot(2, "BOB", 40);
  Settings.current_player = 2;
  enter_menu();
  open(103);
  click_at(kNewX, kListButtonsY);
  ASSERT_EQ(Settings.current_player, 1);
  const std::string profile = Harness::bytes_of(save("players1.ppp"));
  type("x", 3);
  ASSERT_EQ(PlayerProfile.name[1], U"X");
  click_at(kCancelX, kEntryButtonsY);
  EXPECT_EQ(PopupState.id, 103);
  EXPECT_EQ(PopupState.level, 16);
  EXPECT_EQ(PopupState.direction, 1);
  EXPECT_EQ(Settings.current_player, 2);
  // Unlike a cancelled first player, this cancel writes the settings: the file began with -1 and
  // now names player 2.
  EXPECT_EQ(settings_player(), "2");
  EXPECT_TRUE(PlayerProfile.name[1].empty()) << "the new slot is free again";
  EXPECT_EQ(Harness::bytes_of(save("players1.ppp")), profile);
  // The list is built again on the way back, with player 2 in its first row.
  EXPECT_EQ(PlayerNameEntry.player_order[1], 2);
}

// The window's close button during a name entry: the quit dialog takes its
// place; refused, the entry comes back as it was; confirmed, the player
// being named is dropped and the settings name the player before it.
struct QuitOverName {
  const char* name;
  bool from_list;  // a new player from the list, with player 2 current before
  bool quit;
  // The current player after quitting: -1 if there was none before, otherwise 2. The refused cases
  // check for player 1 directly.
  int player_after;
};

void PrintTo(const QuitOverName& c, std::ostream* os) { *os << c.name; }

class NameEntryQuit : public Dialogs, public ::testing::WithParamInterface<QuitOverName> {};

TEST_P(NameEntryQuit, RefusedTheEntryComesBackConfirmedTheNewPlayerIsDropped) {
  const QuitOverName& c = GetParam();
  // A failed ASSERT inside the helper would only leave the helper; this wrapper ends the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(name_entry(c.from_list));
  type("bo", 5);
  game_.close_request();
  game_.step(1);
  ASSERT_EQ(PopupState.id, POPUP_QUIT);
  game_.step(16);
  // Yes is 110 to the right of the centre and no 110 to the left, clicked once the quit dialog has
  // had 16 frames to open.
  click_at(c.quit ? kCx + 110 : kCx - 110, kCy + 200);
  if (c.quit) {
    EXPECT_EQ(Settings.current_player, c.player_after);
    EXPECT_EQ(settings_player(), std::to_string(c.player_after));
    EXPECT_TRUE(PlayerProfile.name[1].empty()) << "the slot stays free";
    EXPECT_EQ(PlayerNameEntry.first_player, 0);
    // The quit is not requested at the click but once the dialog has faded out, which 20 frames
    // allow for.
    game_.step(20);
    EXPECT_EQ(AppState.quit_requested, 1);
    return;
  }
  EXPECT_EQ(PopupState.id, 105);
  EXPECT_EQ(PopupState.level, 16);
  EXPECT_EQ(Settings.current_player, 1);
  EXPECT_EQ(PlayerNameEntry.first_player, c.from_list ? 0 : 1);
  EXPECT_EQ(PlayerProfile.name[1], U"BO");
  // Typing goes on where it stopped: BO was kept through the quit dialog, so one more letter makes
  // BOB.
  type("b", 3);
  click_at(kOkX, kEntryButtonsY);
  EXPECT_EQ(PlayerProfile.name[1], U"BOB");
  EXPECT_EQ(PlayerNameEntry.first_player, 0);
  EXPECT_EQ(settings_player(), "1");
  const std::string bytes = Harness::bytes_of(save("players1.ppp"));
  // Fatal, because substr() throws when its start lies beyond the end of the string.
  ASSERT_GE(bytes.size(), 29100u);
  EXPECT_EQ(bytes.substr(29100), "BOB");
  game_.step(17);
  EXPECT_EQ(PopupState.id, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NameEntryQuit,
    ::testing::Values(QuitOverName{"first_player_refused", false, false, 1},
                      QuitOverName{"first_player_quit", false, true, -1},
                      QuitOverName{"new_player_refused", true, false, 1},
                      QuitOverName{"new_player_quit", true, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dialogs, AClosingNameEntryIgnoresKeysTypingAndItsButtons) {
  first_player_entry();
  type("bob", 5);
  press(13);
  ASSERT_EQ(PopupState.direction, 2);
  // The confirmation has written both files by now, so either of them found again below would mean
  // a second save.
  fs::remove(save("players1.ppp"));
  fs::remove(save("settings.txt"));
  // While it fades out: typing, Backspace, Enter, Esc, Cancel and OK.
  type("zz", 2);
  // A press takes two frames and each click below one, so the inputs fall within the fade-out,
  // which takes about 17 frames.
  press(8);
  press(13);
  press(27);
  game_.mouse_layout(kCancelX, kEntryButtonsY);
  game_.click();
  game_.step(1);
  game_.mouse_layout(kOkX, kEntryButtonsY);
  game_.click();
  game_.step(1);
  EXPECT_EQ(PlayerProfile.name[1], U"BOB");
  EXPECT_EQ(Settings.current_player, 1);
  EXPECT_FALSE(fs::exists(save("players1.ppp"))) << "saved once";
  EXPECT_FALSE(fs::exists(save("settings.txt")));
  game_.step(8);
  EXPECT_EQ(PopupState.id, 0);
  EXPECT_EQ(PopupState.level, 0);
}

TEST_F(Dialogs, WithoutAPlayerTheNameEntryWritesNoProfile) {
  enter_menu();
  // Cleared after the menu is entered, and the popup is opened directly: this is a name entry with
  // no slot behind it, which the play button would not give.
  Settings.current_player = -1;
  open(105);
  const auto before = Harness::list_files(game_.save_root());
  type("x", 3);
  press(13);
  EXPECT_EQ(PopupState.direction, 2);
  // Enter still closes the dialog, but the list of files has to stay the same, with none made from
  // a slot number such as 0 or -1.
  EXPECT_EQ(Harness::list_files(game_.save_root()), before);
  EXPECT_FALSE(fs::exists(save("players0.ppp")));
  EXPECT_FALSE(fs::exists(save("players-1.ppp")));
}

// ---------------------------------------------------------------------------
// Deleting

TEST_F(Dialogs, DeletingTheOnlyPlayerLeavesNoneAndActsOnce) {
  name_slot(3, "EVE", 700, 12);
  Settings.current_player = 3;
  enter_menu();
  open(103);
  click_at(kDeleteX, kListButtonsY);
  ASSERT_EQ(PopupState.id, 106);
  EXPECT_EQ(PopupState.level, 16);
  click_at(kReallyDeleteX, kEntryButtonsY);
  EXPECT_EQ(Settings.current_player, -1);
  EXPECT_EQ(PopupState.direction, 2);
  EXPECT_EQ(settings_player(), "-1");
  const std::string bytes = Harness::bytes_of(save("players3.ppp"));
  // Deleting writes the slot's file anew instead of removing it: 29100 bytes, name length 0 and
  // nothing after it. Fatal, since the reads below rely on that size.
  ASSERT_EQ(bytes.size(), 29100u) << "a cleared profile without a name";
  EXPECT_EQ(int_at(bytes, 11 * 4), 0) << "score";
  EXPECT_EQ(int_at(bytes, 7 * 4), -9999) << "player id";
  EXPECT_TRUE(PlayerProfile.name[3].empty());
  // A second click and Back during the fade-out do nothing.
  fs::remove(save("players3.ppp"));
  fs::remove(save("settings.txt"));
  click_at(kReallyDeleteX, kEntryButtonsY);
  click_at(kBackX, kEntryButtonsY);
  EXPECT_FALSE(fs::exists(save("players3.ppp")));
  EXPECT_FALSE(fs::exists(save("settings.txt")));
  EXPECT_EQ(PopupState.id, 106);
  EXPECT_EQ(PopupState.direction, 2);
  // The two clicks above have used four frames of the fade-out, so 14 more are enough to finish
  // it.
  game_.step(14);
  EXPECT_EQ(PopupState.id, 0);
}

TEST_F(Dialogs, DeletingOneOfSeveralSelectsTheLowestNamedSlotAndListsAnew) {
  name_slot(2, "ANNA", 10);
  name_slot(5, "BOB", 500);
  name_slot(7, "CARL", 100);
  Settings.current_player = 5;
  enter_menu();
  open(103);
  ASSERT_EQ(PlayerNameEntry.player_order[1], 5);
  click_at(kDeleteX, kListButtonsY);
  click_at(kReallyDeleteX, kEntryButtonsY);
  // The lowest named slot is selected and not the best score: player 7 leads the new list with
  // 100, yet player 2 becomes current.
  EXPECT_EQ(Settings.current_player, 2);
  EXPECT_EQ(settings_player(), "2");
  EXPECT_EQ(PopupState.id, 103);
  EXPECT_EQ(PopupState.level, 16);
  EXPECT_EQ(PopupState.direction, 1);
  EXPECT_EQ(PlayerNameEntry.player_order[1], 7) << "sorted anew";
  EXPECT_EQ(PlayerNameEntry.player_order[2], 2);
  EXPECT_TRUE(PlayerProfile.name[5].empty());
  EXPECT_EQ(Harness::bytes_of(save("players5.ppp")).size(), 29100u);
  EXPECT_EQ(ToUtf8(PlayerProfile.name[2]), "ANNA");
}

TEST_F(Dialogs, BackAndEscReturnToTheListAtOnceWithoutDeleting) {
  name_slot(2, "ANNA", 10);
  Settings.current_player = 2;
  for (bool by_esc : {false, true}) {
    enter_menu();
    open(103);
    click_at(kDeleteX, kListButtonsY);
    ASSERT_EQ(PopupState.id, 106);
    // The file must not come back: leaving the delete dialog in either way saves no profile.
    fs::remove(save("players2.ppp"));
    if (by_esc)
      press(27);
    else
      click_at(kBackX, kEntryButtonsY);
    EXPECT_EQ(PopupState.id, 103) << by_esc;
    EXPECT_EQ(PopupState.level, 16);
    EXPECT_EQ(Settings.current_player, 2);
    EXPECT_EQ(ToUtf8(PlayerProfile.name[2]), "ANNA");
    EXPECT_FALSE(fs::exists(save("players2.ppp")));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The very first name entry and a loss of the window focus

namespace {

using SaveFiles = std::map<std::string, std::string>;

// A snapshot of the save folder, file name to bytes. It keeps the state of one moment while the
// game goes on writing.
SaveFiles save_files(const Harness& game) {
  SaveFiles files;
  for (const std::string& name : Harness::list_files(game.save_folder()))
    files[name] = Harness::bytes_of(game.save_folder() / name);
  return files;
}

// The names of the files that one set has and the other has not, or holds otherwise.
std::string changed_files(const SaveFiles& before, const SaveFiles& after) {
  // Files lost or altered come first, then those added; equal sets give an empty string. Names are
  // returned instead of a bool so that a failure says which files differ.
  std::string names;
  for (const auto& [name, bytes] : before) {
    const auto it = after.find(name);
    if (it == after.end() || it->second != bytes) names += name + " ";
  }
  for (const auto& [name, bytes] : after)
    if (before.find(name) == before.end()) names += name + " ";
  return names;
}

std::string settings_line(const SaveFiles& files, int line) {
  const auto it = files.find("settings.txt");
  // A missing file gives a marker that no settings line equals, so the comparison fails with a
  // readable value. The line number counts from 1.
  if (it == files.end()) return "<none>";
  size_t at = 0;
  for (int l = 1; l < line; ++l) at = it->second.find("\r\n", at) + 2;
  return it->second.substr(at, it->second.find("\r\n", at) - at);
}

std::string profile_name(const SaveFiles& files, int slot) {
  const auto it = files.find("players" + std::to_string(slot) + ".ppp");
  // A file shorter than the fixed part gives the marker, while one of exactly 29100 bytes gives an
  // empty name: a profile without a player is told apart from no profile.
  if (it == files.end() || it->second.size() < 29100) return "<none>";
  return it->second.substr(29100);
}

// From the first splash page to the main menu at rest.
bool to_menu(pilot::Pilot& pilot) {
  // Gives up after 5000 frames. The 30 frames afterwards let the menu come to rest before a test
  // clicks in it.
  if (!pilot.until([] { return ScreenState.screen_id == SCREEN_MENU; }, 5000, "the main menu")) return false;
  pilot.frames(30);
  return true;
}

}  // namespace

// A focus loss or the window's close button during a name entry writes the
// settings (and on a focus loss the profile) at once: the files keep the player
// before the one being named, and the new slot's file stays as it was.
struct NameEntryLeft {
  const char* name;
  bool from_list;  // a new player from the list, with player 2 current before
  bool focus_loss;  // else the close button
  // The current player that the settings file has to name, while in memory it is already 1.
  const char* settled;
};

void PrintTo(const NameEntryLeft& c, std::ostream* os) { *os << c.name; }

class NameEntryInterrupted : public Dialogs, public ::testing::WithParamInterface<NameEntryLeft> {};

TEST_P(NameEntryInterrupted, TheFilesKeepThePlayerBeforeTheOneBeingNamed) {
  const NameEntryLeft& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(name_entry(c.from_list));
  const std::string profile = Harness::bytes_of(save("players1.ppp"));
  // Removed so that a file found after the interruption was written by it. The new slot's file is
  // compared by its bytes instead, as it has to stay unchanged.
  fs::remove(save("settings.txt"));
  fs::remove(save("players2.ppp"));
  type("bo", 5);
  if (c.focus_loss)
    game_.focus(false);
  else
    game_.close_request();
  game_.step(1);
  // One check for both ways: a focus loss has to leave app_suspended at 2, and the close button
  // has to bring up the quit dialog.
  ASSERT_EQ(c.focus_loss ? AppState.app_suspended : PopupState.id, c.focus_loss ? 2 : POPUP_QUIT);
  EXPECT_EQ(settings_player(), c.settled);
  EXPECT_EQ(Harness::bytes_of(save("players1.ppp")), profile) << "the name is not confirmed";
  // Player 2's file comes back in one of the four cases: that player was current before and the
  // focus was lost. The close button writes the settings alone.
  EXPECT_EQ(fs::exists(save("players2.ppp")), c.from_list && c.focus_loss) << "the player before is saved";
  // In memory the entry goes on as it was.
  EXPECT_EQ(Settings.current_player, 1);
  EXPECT_EQ(PlayerProfile.name[1], U"BO");
  EXPECT_EQ(PlayerNameEntry.first_player, c.from_list ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NameEntryInterrupted,
    ::testing::Values(NameEntryLeft{"first_player_focus_loss", false, true, "-1"},
                      NameEntryLeft{"first_player_close_button", false, false, "-1"},
                      NameEntryLeft{"new_player_focus_loss", true, true, "2"},
                      NameEntryLeft{"new_player_close_button", true, false, "2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The very first run: the window loses the focus while the first player is
// named, and the game ends there (killed, power cut). What it left names no
// player, so the next start asks for the first name again; had it gone on,
// the entry and its confirmation are as ever.
TEST(FirstNameEntry, AGameEndedAfterAFocusLossStartsAgainWithoutAPlayer) {
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  // Declared outside the block because it has to outlive the first game, which is torn down at the
  // end of the block before the second one starts.
  SaveFiles left;
  {
    Harness game;
    game.fake_desktop(1366, 768, kAllModes);
    ASSERT_TRUE(game.start());
    // Unlike the fixture above, no settings file is written beforehand, so the game takes this for
    // its first run.
    ASSERT_EQ(Settings.first_run, 1);
    pilot::Pilot pilot(game);
    ASSERT_TRUE(to_menu(pilot));
    const SaveFiles first = save_files(game);
    pilot.click_at(Display.center_x, Display.center_y + 80);  // Play
    ASSERT_EQ(PopupState.id, POPUP_PLAYER_NAME);
    ASSERT_EQ(PlayerNameEntry.first_player, 1);
    pilot.frames(15);
    game.type("bo");
    pilot.frames(3);
    game.focus(false);
    pilot.frames(1);
    ASSERT_EQ(AppState.app_suspended, 2);
    // What a game killed at this moment would leave behind. The second game gets these files and
    // not the later ones, which already hold the confirmed name.
    left = save_files(game);
    EXPECT_EQ(settings_line(left, 5), "-1");
    EXPECT_EQ(changed_files(first, left), "") << "the files are those of the first run";

    // Back in the focus, a click on the pause overlay, and the name is finished.
    game.focus(true);
    pilot.frames(1);
    // Regaining the focus is not enough to go on: the pause overlay stays until this click, and
    // then the name entry is there as before.
    pilot.click_at(Display.center_x, Display.center_y);
    ASSERT_EQ(AppState.pause_state, -1);
    ASSERT_EQ(PopupState.id, POPUP_PLAYER_NAME);
    game.type("b");
    pilot.frames(2);
    pilot.hold_key(KEY_ENTER);
    const SaveFiles confirmed = save_files(game);
    EXPECT_EQ(settings_line(confirmed, 5), "1");
    EXPECT_EQ(profile_name(confirmed, 1), "BOB");
  }
  Harness next;
  next.fake_desktop(1366, 768, kAllModes);
  // Put in place before the start, since the game reads its saves while starting.
  for (const auto& [name, bytes] : left) next.write_save_file(name, bytes);
  ASSERT_TRUE(next.start());
  // The files of the earlier run make this an ordinary start, yet they name no player, so play has
  // to ask for the first name again.
  ASSERT_EQ(Settings.first_run, 0);
  EXPECT_EQ(Settings.current_player, -1);
  pilot::Pilot pilot(next);
  ASSERT_TRUE(to_menu(pilot));
  pilot.click_at(Display.center_x, Display.center_y + 80);  // Play
  EXPECT_EQ(PopupState.id, POPUP_PLAYER_NAME);
  EXPECT_EQ(PlayerNameEntry.first_player, 1);
  EXPECT_EQ(ScreenState.fade_state, 1) << "no level starts for a nameless player";
}
