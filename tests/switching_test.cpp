// Entering the real screens one after another, as a player's way through the
// game does: what each entry prints and which pictures it loads, replaces and
// releases. With the sample data the pictures show the sets; without any data
// every load prints its "error" line, so the lines show the order of loading.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/loading.h"
#include "frontend/logo.h"
#include "frontend/map.h"
#include "frontend/menu.h"
#include "frontend/splash.h"
#include "frontend/story.h"
#include "frontend/tent.h"
#include "gameplay/game.h"
#include "gameplay/minigame.h"
#include "gameplay/puzzle/puzzle.h"
#include "platform/image.h"
#include "services/artifacts.h"
#include "services/backgrounds.h"
#include "services/images.h"
#include "services/profiles.h"
#include "tests/support/harness.h"

using harness::Harness;

namespace {

// The first mode is the desktop size that walk() passes to fake_desktop. The expected tent lines
// name pictures with 1366 in them, so a change of size here may have to be carried into
// kWithoutData.
const std::vector<FakeMode> kModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32}};
// The profile slot the walk plays in. The settings line in walk(), the player name and the level
// set by play() all go through it, so they stay on one slot together.
constexpr int kSlot = 1;

// Every picture slot an entry may load or release, by name.
struct Slot {
  // Spelled "Registry.member". entry_record cuts it at the first dot to find which slots belong
  // together, so the part before the dot has to be the same for all slots of a registry.
  std::string name;
  int index;  // in its table, -1 for a single picture
  // Points at the live slot and owns nothing. Reading through it again after an entry shows what
  // the slot holds then.
  TImage* image;
};

// The order of this list is the order of the picture tokens in the expected tables. Slots of one
// registry have to stay next to each other, and so do the elements of one table, because
// entry_record only joins neighbours.
std::vector<Slot> slots() {
  std::vector<Slot> s;
  // The index -1 marks a slot outside a table, which gets no bracket in its token and never joins
  // a range.
  auto add = [&s](const std::string& name, TImage& image) { s.push_back({name, -1, &image}); };
  // Both ends count. The calls below start at 1, so element 0 of a table is not watched.
  auto add_table = [&s](const std::string& name, TImage* images, int first, int last) {
    // The name is the same for every element of a table; only the index tells them apart. That
    // shared name is what lets entry_record write a run as "layers[1..4]".
    for (int i = first; i <= last; ++i) s.push_back({name, i, &images[i]});
  };
  // A slot added here also changes when its registry reads as ".*", since that form needs the same
  // mark on every watched slot of the registry. A new slot that stays empty turns the short form
  // in the expected tables back into single tokens.
  add_table("SplashPages.images", SplashPages.images, 1, SPLASH_PAGES);
  add_table("LogoImages.letters", LogoImages.letters, 1, LOGO_PARTS);
  add("LogoImages.load_bar", LogoImages.load_bar);
  add("LogoImages.load_fill_1", LogoImages.load_fill_1);
  add("LogoImages.load_fill_10", LogoImages.load_fill_10);
  add("LogoImages.load_fill_end", LogoImages.load_fill_end);
  add("UiImages.welcome_plate", UiImages.welcome_plate);
  add("MapImages.page_marker", MapImages.page_marker);
  add("MapImages.preview_background", MapImages.preview_background);
  add("MapImages.chain", MapImages.chain);
  add("MapImages.preview_door", MapImages.preview_door);
  add("GameHudImages.back", GameHudImages.back);
  add("GameHudImages.front", GameHudImages.front);
  add("GameHudImages.points_sign", GameHudImages.points_sign);
  add("GameHudImages.time_sign", GameHudImages.time_sign);
  add("GameHudImages.timer", GameHudImages.timer);
  add("GameHudImages.timer_fill_end", GameHudImages.timer_fill_end);
  add("GameHudImages.timer_fill_1", GameHudImages.timer_fill_1);
  add("GameHudImages.timer_fill_10", GameHudImages.timer_fill_10);
  add("GameHudImages.timer_warn", GameHudImages.timer_warn);
  add("MinigameFrameImages.door_background", MinigameFrameImages.door_background);
  add("MinigameFrameImages.door", MinigameFrameImages.door);
  add("MinigameFrameImages.door_front", MinigameFrameImages.door_front);
  add("MinigameFrameImages.bottom_bar", MinigameFrameImages.bottom_bar);
  add("PuzzleImages.picture", PuzzleImages.picture);
  add("PuzzleImages.preview_picture", PuzzleImages.preview_picture);
  add("StoryImages.background", StoryImages.background);
  add("StoryImages.tent_picture", StoryImages.tent_picture);
  add("StoryImages.dialog_panel", StoryImages.dialog_panel);
  add("StoryImages.speaker_marker", StoryImages.speaker_marker);
  add("ArtifactImages.tent", ArtifactImages.tent);
  add("ArtifactImages.tent_overlay", ArtifactImages.tent_overlay);
  add("ArtifactImages.hat", ArtifactImages.hat);
  add_table("ArtifactImages.tent_items", ArtifactImages.tent_items, 1, ARTIFACT_COUNT);
  // The layers and the two single pictures share one registry. In this walk full_image and
  // light_image get no mark, so the layers read as "layers[1..4]" and not as "GameBackground.*".
  add_table("GameBackground.layers", GameBackground.layers, 1, BACKGROUND_LAYERS);
  add("GameBackground.full_image", GameBackground.full_image);
  add("GameBackground.light_image", GameBackground.light_image);
  return s;
}

// Lines that differ only in a number counting up by one read as one line:
// "sh{1..21}.png".
std::vector<std::string> counted(const std::vector<std::string>& lines) {
  // The text before and after the last number of a line, and the number.
  struct Split {
    // The parts around the number have to match exactly for two lines to join. "tent1366.jpg" and
    // "tent1366.png" therefore stay two lines, as their tails differ.
    std::string head, tail;
    // Stays -1 for a line without digits, which can then neither start a run nor continue one.
    long number = -1;
  };
  // Cuts a line at its last number only, so earlier digits belong to the head.
  // "data\\bg\\bg1\\full.jpg" splits at the 1 of "bg1", and "l3s.png" gives head "l", number 3 and
  // tail "s.png", each with the text before it.
  auto split = [](const std::string& line) {
    Split s;
    const size_t end = line.find_last_of("0123456789");
    if (end == std::string::npos) return s;
    // Walks back from the last digit to the first digit of the same number, so "p10" gives 10 and
    // not 0. The cast is needed because isdigit is undefined for negative char values.
    size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(line[begin - 1]))) --begin;
    s.head = line.substr(0, begin);
    s.tail = line.substr(end + 1);
    // The range holds at least one digit here, so stol always has something to read.
    s.number = std::stol(line.substr(begin, end + 1 - begin));
    return s;
  };
  std::vector<std::string> out;
  // The loop has no step of its own: i jumps past the whole run at the end of the body.
  for (size_t i = 0; i < lines.size();) {
    const Split first = split(lines[i]);
    // Index of the last line found to belong to the run that starts at i. When it stays at i, the
    // line stands alone.
    size_t last = i;
    // Without the check for a negative number, a line without digits would be compared as if it
    // counted up from -1.
    while (first.number >= 0 && last + 1 < lines.size()) {
      // A next line without digits has number -1, which can't equal the expected value of 1 or
      // more, so it ends the run without a check of its own.
      const Split next = split(lines[last + 1]);
      // The expected number is counted from the first line of the run. For l1 to l8 with i at l1,
      // the third line has last + 1 - i = 2 and must hold 1 + 2 = 3. "timerfillp1.png" followed by
      // "timerfillp10.png" breaks here, since 10 is not 2, and both are kept as they are.
      if (next.head != first.head || next.tail != first.tail ||
          next.number != first.number + static_cast<long>(last + 1 - i))
        break;
      ++last;
    }
    // Only a run of two or more lines gets braces. A single line is copied unchanged, number
    // included.
    if (last > i)
      out.push_back(first.head + "{" + std::to_string(first.number) + ".." +
                    std::to_string(first.number + static_cast<long>(last - i)) + "}" + first.tail);
    else
      out.push_back(lines[i]);
    i = last + 1;
  }
  return out;
}

// What one entry did: "+" a picture loaded into an empty slot, "~" one
// replaced by another, "-" one released; and the lines it printed.
struct Entry {
  std::string step;
  // Tokens in the order of slots(), not in the order in which the entry loaded or released the
  // pictures.
  std::vector<std::string> pictures;
  // The printed lines after counted() has joined the runs, in the order of printing. This is where
  // the order of loading shows.
  std::vector<std::string> lines;
};

// Notes the state of every watched slot, runs one entry through the harness and compares. Slots
// whose picture is the same before and after leave no token, so an empty picture list means that
// nothing watched changed.
Entry entry_record(Harness& game, const char* step, const std::function<void()>& enter) {
  const std::vector<Slot> watched = slots();
  // Weak pointers, so that the record itself does not keep a picture alive that the entry
  // releases. They also tell a new picture from an old one at the same address, because lock()
  // gives null once the old one is gone.
  std::vector<std::weak_ptr<PlatformImage>> before;
  for (const Slot& s : watched) before.push_back(*s.image);
  // Kept apart from the weak pointers, because after the entry an expired pointer looks just like
  // one that was empty from the start.
  std::vector<bool> had;
  for (const Slot& s : watched) had.push_back(static_cast<bool>(*s.image));
  // Drops what start-up and earlier entries printed, so the record holds only the lines of this
  // entry.
  game.clear_output();
  game.call(enter);
  std::vector<char> marks;
  for (size_t i = 0; i < watched.size(); ++i) {
    const TImage& now = *watched[i].image;
    // Zero means no change: the slot is empty both times, or still holds the very same picture.
    char mark = 0;
    // The last of the three cases also catches a slot whose old picture is already destroyed:
    // lock() then gives null, which differs from the picture there now.
    if (!had[i] && now) mark = '+';
    else if (had[i] && !now) mark = '-';
    else if (had[i] && now && before[i].lock() != now) mark = '~';
    marks.push_back(mark);
  }
  // A registry whose slots watched here all have one mark reads as "+R.*", the
  // neighbours of one table with the same mark as a range: "+t[1..21]".
  Entry record{step, {}, {}};
  // Turns the marks into tokens. One pass may use up several slots, and i is then set to the last
  // one used, since the loop still adds one.
  for (size_t i = 0; i < watched.size(); ++i) {
    if (!marks[i]) continue;
    const std::string registry = watched[i].name.substr(0, watched[i].name.find('.'));
    // True only at the first slot of a registry. Without it the short form could begin halfway: at
    // the menu step the letters of LogoImages have no mark, but the four pictures from load_bar on
    // are all released and would wrongly read as "-LogoImages.*".
    const bool first = i == 0 || watched[i - 1].name.rfind(registry + ".", 0) != 0;
    // Ends up one past the last slot of the registry, counted from i. Searching for the name with
    // its dot at position 0 is a test for "starts with", so a registry whose name merely begins
    // the same does not match.
    size_t end = i;
    bool whole = true;
    while (end < watched.size() && watched[end].name.rfind(registry + ".", 0) == 0) {
      // One slot with another mark, or with none, is enough to rule out the short form.
      whole = whole && marks[end] == marks[i];
      ++end;
    }
    // A registry with a single watched slot keeps its full name, so the menu reads
    // "+UiImages.welcome_plate" and not "+UiImages.*".
    if (first && whole && end - i > 1) {
      record.pictures.push_back(marks[i] + registry + ".*");
      i = end - 1;
      continue;
    }
    size_t last = i;
    // Extends a range over neighbours of one table with the same mark. With layers 1 to 3 replaced
    // and layer 4 released, the range stops at 3, giving "~GameBackground.layers[1..3]" and then
    // "-GameBackground.layers[4]".
    while (watched[i].index >= 0 && last + 1 < watched.size() && watched[last + 1].name == watched[i].name &&
           marks[last + 1] == marks[i])
      ++last;
    std::string token = marks[i] + watched[i].name;
    if (watched[i].index >= 0) {
      token += "[" + std::to_string(watched[i].index);
      // A lone element shows just its index, as in "-GameBackground.layers[3]".
      if (last > i) token += ".." + std::to_string(watched[last].index);
      token += "]";
    }
    record.pictures.push_back(token);
    i = last;
  }
  record.lines = counted(game.output());
  return record;
}

// The way through the game: the loading screen after the splash pages, the
// menu, the map, a main-mode level and its retry, the map, the tent, story
// chapter 5 and its level, the menu, the puzzle, match-3 and ball levels with
// the map after each, and a story chapter entered from the menu.
struct Step {
  // Also copied into the record, where it is checked against the expected table and named in every
  // failure message.
  const char* what;
  // Run inside Harness::call by entry_record, not when the list is built.
  std::function<void()> enter;
};

// Sets the level both in the session and in the profile of the slot before entering, so the two
// agree when instgame runs.
void play(int level) {
  GameSession.selected_level = level;
  PlayerProfile.current_level[kSlot] = level;
  instgame();
}

// The order matters, because each expected record depends on what the step before left loaded. The
// second "level 2" shows only replaced layers, since the signs and the timer are there already. A
// step added, removed or moved here needs the same change in both expected tables, and usually new
// records for the step after it.
std::vector<Step> way() {
  return {
      {"loading", [] { instload(); }},
      {"menu", [] { instmenu(); }},
      {"map", [] { instadventuremap(); }},
      {"level 2", [] { play(2); }},
      {"level 2 again", [] { play(2); }},
      {"map after the level", [] { instadventuremap(); }},
      {"tent", [] { instartifacts(); }},
      {"map after the tent", [] { instadventuremap(); }},
      {"chapter 5", [] { inststory(5); }},
      {"level 61", [] { play(61); }},
      {"menu after the level", [] { instmenu(); }},
      {"map from the menu", [] { instadventuremap(); }},
      {"level 5", [] { play(5); }},
      {"map after the puzzle", [] { instadventuremap(); }},
      {"level 10", [] { play(10); }},
      {"tent after match-3", [] { instartifacts(); }},
      {"level 15", [] { play(15); }},
      {"menu after the ball game", [] { instmenu(); }},
      {"chapter 2", [] { inststory(2); }},
      {"menu after the story", [] { instmenu(); }},
  };
}

// Makes one walk through all steps in a single game, so pictures and music carry over from one
// step to the next. The records come back in the order of way().
std::vector<Entry> walk(bool sample_data) {
  Harness game(Harness::Options{sample_data});
  // The desktop and the settings are in place before start(), so the game starts with them.
  game.fake_desktop(1366, 768, kModes);
  // The fifth value is the profile slot, the one that play() and the name below write to.
  game.write_settings({"1", "3", "280", "280", std::to_string(kSlot), "1", "-1"});
  // An EXPECT, because the ASSERT macros return without a value and can't be used in a function
  // that returns one. After a failed start the walk still goes on.
  EXPECT_TRUE(game.start());
  PlayerProfile.name[kSlot] = U"ANNA";
  std::vector<Entry> records;
  for (const Step& step : way()) records.push_back(entry_record(game, step.what, step.enter));
  return records;
}

// Compares record by record. Pictures and lines are compared as ordered lists, so the right loads
// in the wrong order fail too.
void expect_records(const std::vector<Entry>& actual, const std::vector<Entry>& expected) {
  // Stops here on different lengths, as the loop below indexes both lists by the length of the
  // first. It leaves only this function.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].step, expected[i].step);
    // These don't stop the loop, so one run shows every step that differs, each with its name.
    EXPECT_EQ(actual[i].pictures, expected[i].pictures) << expected[i].step;
    EXPECT_EQ(actual[i].lines, expected[i].lines) << expected[i].step;
  }
}

// The sample data: the pictures each entry loads and releases.
const std::vector<Entry> kWithSampleData = {
    {"loading",
     {"-SplashPages.images[1..2]", "+LogoImages.*", "+GameBackground.layers[1..4]"},
     {}},
    {"menu",
     {"-LogoImages.load_bar", "-LogoImages.load_fill_1", "-LogoImages.load_fill_10",
      "-LogoImages.load_fill_end", "+UiImages.welcome_plate"},
     {}},
    {"map",
     {"-UiImages.welcome_plate", "+MapImages.*", "~GameBackground.layers[1..3]", "-GameBackground.layers[4]"},
     {}},
    {"level 2",
     {"-MapImages.*", "+GameHudImages.*", "~GameBackground.layers[1..3]", "+GameBackground.layers[4]"},
     {"2"}},
    {"level 2 again",
     {"~GameBackground.layers[1..4]"},
     {"2"}},
    {"map after the level",
     {"+MapImages.*", "-GameHudImages.*", "~GameBackground.layers[1..3]", "-GameBackground.layers[4]"},
     {}},
    {"tent",
     {"-MapImages.*", "+ArtifactImages.*", "-GameBackground.layers[1..3]"},
     {}},
    {"map after the tent",
     {"+MapImages.*", "-ArtifactImages.*", "+GameBackground.layers[1..3]"},
     {}},
    {"chapter 5",
     {"-MapImages.*", "+StoryImages.*", "+ArtifactImages.tent_items[1..21]", "-GameBackground.layers[1..3]"},
     {"preparestory(a:5)"}},
    {"level 61",
     {"+GameHudImages.*", "-StoryImages.*", "-ArtifactImages.tent_items[1..21]", "+GameBackground.layers[1..4]"},
     {"1"}},
    {"menu after the level",
     {"+UiImages.welcome_plate", "-GameHudImages.*", "~GameBackground.layers[1..4]"},
     {}},
    {"map from the menu",
     {"-UiImages.welcome_plate", "+MapImages.*", "~GameBackground.layers[1..3]", "-GameBackground.layers[4]"},
     {}},
    {"level 5",
     {"-MapImages.*", "+GameHudImages.*", "+MinigameFrameImages.door_background",
      "+MinigameFrameImages.door_front", "+MinigameFrameImages.bottom_bar", "+PuzzleImages.picture",
      "~GameBackground.layers[1..2]", "-GameBackground.layers[3]"},
     {"5"}},
    {"map after the puzzle",
     {"+MapImages.*", "-GameHudImages.*", "-MinigameFrameImages.door_background",
      "-MinigameFrameImages.door_front", "-MinigameFrameImages.bottom_bar", "-PuzzleImages.picture",
      "~GameBackground.layers[1..2]", "+GameBackground.layers[3]"},
     {}},
    {"level 10",
     {"-MapImages.*", "+GameHudImages.*", "+MinigameFrameImages.*", "~GameBackground.layers[1..2]",
      "-GameBackground.layers[3]"},
     {"5"}},
    {"tent after match-3",
     {"-GameHudImages.*", "-MinigameFrameImages.*", "+ArtifactImages.*", "-GameBackground.layers[1..2]"},
     {}},
    {"level 15",
     {"+GameHudImages.*", "+MinigameFrameImages.*", "-ArtifactImages.*", "+GameBackground.layers[1..2]"},
     {"5"}},
    {"menu after the ball game",
     {"+UiImages.welcome_plate", "-GameHudImages.*", "-MinigameFrameImages.*", "~GameBackground.layers[1..2]",
      "+GameBackground.layers[3..4]"},
     {}},
    {"chapter 2",
     {"-UiImages.welcome_plate", "+StoryImages.background", "+StoryImages.dialog_panel",
      "+StoryImages.speaker_marker", "-GameBackground.layers[1..4]"},
     {"preparestory(a:2)"}},
    {"menu after the story",
     {"+UiImages.welcome_plate", "-StoryImages.background", "-StoryImages.dialog_panel",
      "-StoryImages.speaker_marker", "+GameBackground.layers[1..4]"},
     {}},
};

// No data folder: every load prints its line, in the order of loading.
const std::vector<Entry> kWithoutData = {
    {"loading",
     {},
     {"error LoadIm data\\logo\\l{1..8}s.png", "error LoadIm data\\ui\\loadbar.png",
      "error LoadIm data\\ui\\loadfillleft.png", "error LoadIm data\\ui\\loadfillp10.png",
      "error LoadIm data\\ui\\loadfillp1.png", "error LoadSound data\\/music/title.ogg"}},
    {"menu",
     {},
     {"error LoadIm data\\ui\\welcome.png"}},
    {"map",
     {},
     {"error LoadIm data\\map\\navfull.png", "error LoadIm data\\map\\downbackmap.png",
      "error LoadIm data\\map\\chain.png", "error LoadIm data\\map\\previewtempledoor.png"}},
    {"level 2",
     {},
     {"error LoadIm data\\game\\downback2.png", "error LoadIm data\\game\\downfront2.png",
      "error LoadIm data\\game\\pointssign.png", "error LoadIm data\\game\\timesign.png",
      "error LoadIm data\\game\\timer.png", "error LoadIm data\\game\\timerfillleft.png",
      "error LoadIm data\\game\\timerfillp1.png", "error LoadIm data\\game\\timerfillp10.png",
      "error LoadIm data\\game\\timerwarn.png", "2",
      "level file data\\/levelz/lvla2.lvl is missing, the board is empty",
      "error LoadSound data\\/music/game2.ogg"}},
    {"level 2 again",
     {},
     {"2", "level file data\\/levelz/lvla2.lvl is missing, the board is empty",
      "error LoadSound data\\/music/game2.ogg"}},
    {"map after the level",
     {},
     {"error LoadIm data\\map\\navfull.png", "error LoadIm data\\map\\downbackmap.png",
      "error LoadIm data\\map\\chain.png", "error LoadIm data\\map\\previewtempledoor.png",
      "error LoadSound data\\/music/title.ogg"}},
    {"tent",
     {},
     {"error LoadIm data\\artifacts\\tent1366.jpg", "error LoadIm data\\artifacts\\tent1366.png",
      "error LoadIm data\\artifacts\\hat.png", "error LoadIm data\\artifacts\\sh{1..21}.png"}},
    {"map after the tent",
     {},
     {"error LoadIm data\\map\\navfull.png", "error LoadIm data\\map\\downbackmap.png",
      "error LoadIm data\\map\\chain.png", "error LoadIm data\\map\\previewtempledoor.png"}},
    {"chapter 5",
     {},
     {"preparestory(a:5)", "error LoadIm data\\artifacts\\tent1366.png",
      "error LoadIm data\\artifacts\\tent1366.jpg", "error LoadIm data\\artifacts\\sh{1..21}.png",
      "error LoadIm data\\ui\\dialog.png", "error LoadIm data\\ui\\speaker.png"}},
    {"level 61",
     {},
     {"error LoadIm data\\game\\downback2.png", "error LoadIm data\\game\\downfront2.png",
      "error LoadIm data\\game\\pointssign.png", "error LoadIm data\\game\\timesign.png",
      "error LoadIm data\\game\\timer.png", "error LoadIm data\\game\\timerfillleft.png",
      "error LoadIm data\\game\\timerfillp1.png", "error LoadIm data\\game\\timerfillp10.png",
      "error LoadIm data\\game\\timerwarn.png", "1",
      "level file data\\/levelz/lvla49.lvl is missing, the board is empty",
      "error LoadSound data\\/music/game1.ogg"}},
    {"menu after the level",
     {},
     {"error LoadIm data\\ui\\welcome.png", "error LoadSound data\\/music/title.ogg"}},
    {"map from the menu",
     {},
     {"error LoadIm data\\map\\navfull.png", "error LoadIm data\\map\\downbackmap.png",
      "error LoadIm data\\map\\chain.png", "error LoadIm data\\map\\previewtempledoor.png"}},
    {"level 5",
     {},
     {"error LoadIm data\\game\\downback2.png", "error LoadIm data\\game\\downfront2.png",
      "error LoadIm data\\game\\pointssign.png", "error LoadIm data\\game\\timesign.png",
      "error LoadIm data\\game\\timer.png", "error LoadIm data\\game\\timerfillleft.png",
      "error LoadIm data\\game\\timerfillp1.png", "error LoadIm data\\game\\timerfillp10.png",
      "error LoadIm data\\game\\timerwarn.png", "5", "error LoadIm data\\minigames\\templedoorbg.jpg",
      "error LoadIm data\\minigames\\templedoorfront.png", "error LoadIm data\\minigames\\downpuzzle.png",
      "error LoadAnimIm data\\minigames\\puzzle\\1\\puzzle.png", "error LoadSound data\\/music/game2.ogg"}},
    {"map after the puzzle",
     {},
     {"error LoadIm data\\map\\navfull.png", "error LoadIm data\\map\\downbackmap.png",
      "error LoadIm data\\map\\chain.png", "error LoadIm data\\map\\previewtempledoor.png",
      "error LoadSound data\\/music/title.ogg"}},
    {"level 10",
     {},
     {"error LoadIm data\\game\\downback2.png", "error LoadIm data\\game\\downfront2.png",
      "error LoadIm data\\game\\pointssign.png", "error LoadIm data\\game\\timesign.png",
      "error LoadIm data\\game\\timer.png", "error LoadIm data\\game\\timerfillleft.png",
      "error LoadIm data\\game\\timerfillp1.png", "error LoadIm data\\game\\timerfillp10.png",
      "error LoadIm data\\game\\timerwarn.png", "5", "error LoadIm data\\minigames\\templedoorbg.jpg",
      "error LoadIm data\\minigames\\templedoor.png", "error LoadIm data\\minigames\\templedoorfront.png",
      "error LoadIm data\\minigames\\downpuzzle.png", "error LoadSound data\\/music/game2.ogg"}},
    {"tent after match-3",
     {},
     {"error LoadIm data\\artifacts\\tent1366.jpg", "error LoadIm data\\artifacts\\tent1366.png",
      "error LoadIm data\\artifacts\\hat.png", "error LoadIm data\\artifacts\\sh{1..21}.png",
      "error LoadSound data\\/music/title.ogg"}},
    {"level 15",
     {},
     {"error LoadIm data\\game\\downback2.png", "error LoadIm data\\game\\downfront2.png",
      "error LoadIm data\\game\\pointssign.png", "error LoadIm data\\game\\timesign.png",
      "error LoadIm data\\game\\timer.png", "error LoadIm data\\game\\timerfillleft.png",
      "error LoadIm data\\game\\timerfillp1.png", "error LoadIm data\\game\\timerfillp10.png",
      "error LoadIm data\\game\\timerwarn.png", "5", "error LoadIm data\\minigames\\templedoorbg.jpg",
      "error LoadIm data\\minigames\\templedoor.png", "error LoadIm data\\minigames\\templedoorfront.png",
      "error LoadIm data\\minigames\\downpuzzle.png", "error LoadSound data\\/music/game2.ogg"}},
    {"menu after the ball game",
     {},
     {"error LoadIm data\\ui\\welcome.png", "error LoadSound data\\/music/title.ogg"}},
    // The title music the menu started carries on into the story.
    {"chapter 2",
     {},
     {"preparestory(a:2)", "error LoadIm data\\bg\\bg1\\full.jpg", "error LoadIm data\\ui\\dialog.png",
      "error LoadIm data\\ui\\speaker.png"}},
    {"menu after the story",
     {},
     {"error LoadIm data\\ui\\welcome.png"}},
};

TEST(ScreenEntries, EachLoadsItsOwnPicturesAndReleasesTheOthers) {
  // The skip returns from the test at once, so the walk doesn't start when the pictures to load
  // are not there.
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  expect_records(walk(true), kWithSampleData);
}

// Needs no data, so it runs everywhere. The expected picture lists are all empty, since a failed
// load leaves its slot empty; the check rests on the printed lines.
TEST(ScreenEntries, EachLoadsInItsOwnOrder) {
  expect_records(walk(false), kWithoutData);
}

}  // namespace
