// The splash pages, the loading screen and the title logo, run through the
// real start-up and frame loop on the sample data (two skippable pages of
// 100 frames), or on splash lists written by the cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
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
#include "frontend/splash.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/text.h"
#include "services/backgrounds.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/popups.h"
#include "services/sound.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"
#include "tests/support/params.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

// Mode numbers count from 1 through this list, so mode 3 is 1024 x 768 and mode 6 is 640 x 480.
// Adding or moving an entry changes which size prepare() gives and with it the bar heights the
// LoadBar cases expect.
const std::vector<FakeMode> kAllModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32},
                                         {1024, 600, 32}, {800, 600, 32},  {640, 480, 32}};

// Full screen in display mode 3 (1024 x 768, the back buffer is the layout),
// or mode 6 (640 x 480).
void prepare(Harness& game, int mode = 3) {
  // The tests call this before start(), and own_branding() in between, so that the start-up
  // already finds the faked desktop, the settings and the list. Of the written settings, the
  // second is the one that varies here: the display mode.
  game.fake_desktop(1366, 768, kAllModes);
  game.write_settings({"1", std::to_string(mode), "280", "280", "-1", "1", "-1"});
}

// Tests check this first and skip by themselves, because GTEST_SKIP returns from the function it
// stands in; inside a helper it would leave the test body running.
bool have_data() { return !harness::shared_sample_data().empty(); }

// Replaces the linked branding folder by one of the test's own with the sample
// pictures and this list ("" for no list file at all).
void own_branding(const Harness& game, const std::string& list) {
  // Must run before start(), which reads the list and loads the pages' pictures. The rest of the
  // sample data stays as the harness set it up.
  const fs::path branding = game.program_folder() / "data" / "branding";
  const fs::path shared = harness::shared_sample_data() / "data" / "branding";
  // On a symbolic link remove_all takes away the link and not what it points to, so the shared
  // sample folder keeps its pictures and the copies below can be made from it.
  fs::remove_all(branding);
  fs::create_directories(branding);
  // The shared list is left out of the copy. Otherwise an empty list would not give the
  // missing-file case, as the shared one would still be found.
  for (const auto& entry : fs::directory_iterator(shared))
    if (entry.path().filename() != "splashconfig.txt") fs::copy(entry.path(), branding / entry.path().filename());
  // Binary mode keeps the "\r\n" of the cases as they are on platforms that would translate the
  // "\n" once more.
  if (!list.empty()) std::ofstream(branding / "splashconfig.txt", std::ios::binary) << list;
}

// An empty argument leaves its line out, which is not the same as a value of "0": page("a.png",
// "", "true") gives "file a.png" and "skip true" with no time line between them.
std::string page(const std::string& file, const std::string& time, const std::string& skip) {
  std::string s;
  if (!file.empty()) s += "file " + file + "\r\n";
  if (!time.empty()) s += "time " + time + "\r\n";
  if (!skip.empty()) s += "skip " + skip + "\r\n";
  return s;
}

// Compares whole lines, so the expected text must be complete. Tests that want a word to be absent
// search inside the lines themselves.
bool printed(const Harness& game, const std::string& line) {
  return std::find(game.output().begin(), game.output().end(), line) != game.output().end();
}

// ---------------------------------------------------------------------------
// Timing

struct FrameSeen {
  // Filled by position in the push_back of the test below, so the order of these members must
  // match it. The two frame counters count from 1 within their page or screen, unlike the index
  // into the vector, which counts program frames.
  int screen, page, page_frame, fade_level, fade_state, load_frame;
};

// Follows one run frame by frame. Page 1 takes 100 frames and 16 of fade-out, so page 2 starts in
// frame 117 and is black again in 232; the loading screen starts in 233 and its 340 frames end in
// 232 + 340 = 572. A change to a page time or to the fade step moves all later numbers.
TEST(SplashTiming, PagesFadeIntoEachOtherAndTheLoadingScreenHandsTheMenuOverBright) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  Harness game;
  prepare(game);
  ASSERT_TRUE(game.start());
  ASSERT_EQ(SplashPages.count, 2);
  ASSERT_EQ(SplashPages.time[1], 100);
  ASSERT_EQ(SplashPages.time[2], 100);

  std::vector<FrameSeen> seen(1);  // seen[n]: after program frame n
  std::vector<int> lit(1);
  for (int n = 1; n <= 575; ++n) {
    game.step(1);
    seen.push_back({ScreenState.screen_id, SplashPages.page, SplashPages.frame, ScreenState.fade_level,
                    ScreenState.fade_state, LoadScreen.frame});
    // Pixels are counted on every 50th frame and from 560 on; the other entries hold 0. A new
    // brightness check has to use a frame that is counted here.
    lit.push_back(n >= 560 || n % 50 == 0 ? game.lit_pixels() : 0);
  }
  // Page 1: frames 1..100, the request in its 100th frame, black by 116.
  for (int n = 1; n <= 100; ++n) {
    EXPECT_EQ(seen[n].screen, SCREEN_SPLASH) << n;
    EXPECT_EQ(seen[n].page, 1) << n;
    EXPECT_EQ(seen[n].page_frame, n) << n;
  }
  // fade_state is 1 while nothing is asked for and 2 from the frame of the request on. The level
  // then falls by 16 a frame: 256 - 15 x 16 = 16 in frame 115, and 0 in frame 116.
  EXPECT_EQ(seen[99].fade_state, 1);
  EXPECT_EQ(seen[100].fade_state, 2);
  EXPECT_EQ(seen[115].fade_level, 16);
  EXPECT_EQ(seen[116].fade_level, 0);
  EXPECT_EQ(seen[116].page, 1);
  // Page 2 from frame 117, fading in from black over 16 frames.
  EXPECT_EQ(seen[117].page, 2);
  EXPECT_EQ(seen[117].page_frame, 1);
  EXPECT_EQ(seen[117].fade_level, 0);
  // Sixteen steps of 16 after frame 117 make 256. The second page's 100 frames include its
  // fade-in: 116 + 100 = 216 is the frame of its request.
  EXPECT_EQ(seen[133].fade_level, 256);
  EXPECT_EQ(seen[216].page_frame, 100);
  EXPECT_EQ(seen[216].fade_state, 2);
  // Black is reached in 216 + 16 = 232, but the screen changes one frame later, so this frame
  // still belongs to the splash screen.
  EXPECT_EQ(seen[232].screen, SCREEN_SPLASH);
  // The loading screen's first frame, then exactly 340 frames.
  EXPECT_EQ(seen[233].screen, SCREEN_LOADING);
  EXPECT_EQ(seen[233].load_frame, 1);
  EXPECT_EQ(seen[233].fade_level, 0);
  EXPECT_EQ(seen[571].screen, SCREEN_LOADING);
  EXPECT_EQ(seen[571].load_frame, 339);
  EXPECT_EQ(seen[572].load_frame, 340);
  // The values are taken after the frame has run. That is why frame 572 shows the loading screen's
  // last count together with the menu's id.
  EXPECT_EQ(seen[572].screen, SCREEN_MENU) << "entered in the loading screen's 340th frame";
  // No fade between them: the menu's first frame is at full brightness.
  for (int n = 560; n <= 575; ++n) {
    EXPECT_EQ(seen[n].fade_level, 256) << n;
    EXPECT_EQ(seen[n].fade_state, 1) << n;
    EXPECT_GT(lit[n], 20000) << "frame " << n << " is not black";
  }
  EXPECT_EQ(ScreenState.previous_screen, SCREEN_LOADING);
  // Frames 573, 574 and 575 are the menu's own; the frame that entered it does not count.
  EXPECT_EQ(ScreenState.menu_frame, 3);
  // The pages show their pictures.
  EXPECT_GT(lit[50], 200000);
  EXPECT_GT(lit[150], 200000);
  EXPECT_EQ(GameSession.lost_counter, 0);
}

struct TimeCase {
  const char* name;
  std::string list;
  int ends_after;  // frames of page 1 before its request; 0: it never ends by itself
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of the bytes of the struct.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class PageTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(PageTime, ChangesAfterItsFramesOrNever) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  const TimeCase& c = GetParam();
  Harness game;
  prepare(game);
  own_branding(game, c.list);
  ASSERT_TRUE(game.start());
  ASSERT_EQ(SplashPages.count, 1);
  // Stays 0 if no request comes in 400 frames, which is well past the longest time in the cases,
  // 150. That matches the 0 in ends_after for a page that never ends by itself.
  int request = 0;
  for (int n = 1; n <= 400 && request == 0; ++n) {
    game.step(1);
    if (ScreenState.fade_state == 2) request = n;
  }
  EXPECT_EQ(request, c.ends_after);
  if (c.ends_after > 0) {
    // Sixteen frames of fade-out and the one that enters the next screen. For a time of 150 the
    // picture is black in frame 166 and the loading screen begins in 167.
    game.step(17);
    EXPECT_EQ(ScreenState.screen_id, SCREEN_LOADING) << "the only page leads to the loading screen";
  } else {
    EXPECT_EQ(ScreenState.screen_id, SCREEN_SPLASH);
  }
}

// A time of 0, below 0 or not given means no time limit if the page can be skipped, and 100 frames
// if it cannot. The "yes" in the last case does not count as skippable, so that page gets the 100
// frames too. The names become part of the test names and may hold letters, digits and underscores
// only.
INSTANTIATE_TEST_SUITE_P(
    Lists, PageTime,
    ::testing::Values(TimeCase{"time150", page("splash1.png", "150", "false"), 150},
                      TimeCase{"time1", page("splash1.png", "1", "true"), 1},
                      // Skippable: a key ends it; time 0 or none never does.
                      TimeCase{"skippable_time0", page("splash1.png", "0", "true"), 0},
                      TimeCase{"skippable_no_time", page("splash1.png", "", "true"), 0},
                      // Nothing could end these: they get 100 frames.
                      TimeCase{"fixed_time0", page("splash1.png", "0", "false"), 100},
                      TimeCase{"fixed_negative", page("splash1.png", "-20", ""), 100},
                      TimeCase{"fixed_no_time", page("splash1.png", "", "yes"), 100}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Skipping

struct SkipCase {
  int vk;
  bool skippable;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << "key " << c.vk << (c.skippable ? " skip" : ""); }

class Skip : public ::testing::TestWithParam<SkipCase> {};

// A skippable page asks for the next one as soon as the key is seen, with the page number in
// target_arg. A page that cannot be skipped ignores the same key and runs its full 80 frames.
TEST_P(Skip, AHeldKeyEndsASkippablePageOnItsFirstSteadyFrame) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  const SkipCase& c = GetParam();
  Harness game;
  prepare(game);
  const std::string skip = c.skippable ? "true" : "false";
  own_branding(game, page("splash1.png", "80", skip) + ";---\r\n" + page("splash2.png", "80", skip));
  ASSERT_TRUE(game.start());
  // The key goes down before the first step, so it is already held when page 1 runs its first
  // frame.
  game.key(c.vk, true);
  game.step(1);
  // Page 1 fades in with the key held: its first frame already counts.
  EXPECT_EQ(ScreenState.fade_state, c.skippable ? 2 : 1);
  EXPECT_EQ(ScreenState.target_arg, c.skippable ? 2 : 0);
  if (!c.skippable) {
    // One frame has run already, so 79 more make the page's 80th, the one in which its time asks
    // for the change.
    game.step(79);
    EXPECT_EQ(SplashPages.frame, 80);
    EXPECT_EQ(ScreenState.fade_state, 2) << "the page ends at its time";
    return;
  }
  // Seventeen frames are enough for a fade-out from full brightness, sixteen steps of 16, and the
  // frame that enters page 2.
  game.step(17);
  ASSERT_EQ(SplashPages.page, 2);
  // The request forgot the keys: the key still held does not end page 2,
  // a new press does, in the frame it is seen.
  game.step(10);
  EXPECT_EQ(ScreenState.fade_state, 1);
  // The release gets a frame of its own. Without the step after it, release and press would fall
  // between the same two frames and the program would have no frame in which the key is up.
  game.key(c.vk, false);
  game.step(1);
  game.key(c.vk, true);
  game.step(1);
  EXPECT_EQ(ScreenState.fade_state, 2);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_LOADING);
  // Held on through the fade-out, nothing asks again.
  const int level = ScreenState.fade_level;
  game.step(3);
  // Three frames at 16 each make 48, so the fade goes on at its normal pace. The level is read
  // beforehand and not taken as 256, because page 2 may not have faded in fully when the key ends
  // it.
  EXPECT_EQ(ScreenState.fade_level, level - 48);
}

// The parameterized cases run as the suite Keys/Skip. The plain TEST cases below can therefore use
// the name Skip as well, though they do not use the fixture class.
INSTANTIATE_TEST_SUITE_P(Keys, Skip,
                         ::testing::Values(SkipCase{27, true}, SkipCase{13, true}, SkipCase{32, true},
                                           SkipCase{32, false}, SkipCase{27, false}),
                         params::Printed());

// The counterpart of the held key above: a request drops the keys known at that moment, while a
// press made after it is kept through the fade-out and counts for the page that follows.
TEST(Skip, AKeyPressedDuringTheFadeOutEndsTheNextPageOnItsFirstFrame) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  Harness game;
  prepare(game);
  ASSERT_TRUE(game.start());
  game.step(100);
  ASSERT_EQ(ScreenState.fade_state, 2);
  // Pressed while page 1 fades out: nothing is asked again meanwhile...
  game.key(32, true);
  // Frames 101 to 105 take the level to 176, and the eleven after them to 0 in frame 116, where
  // page 1 is still the current one. Page 2 starts in 117 and asks for its end in that same frame.
  game.step(5);
  EXPECT_EQ(ScreenState.target_arg, 2);
  EXPECT_EQ(ScreenState.fade_level, 256 - 5 * 16);
  game.step(11);
  ASSERT_EQ(SplashPages.page, 1);
  // ...and page 2, skippable too, ends in its first frame.
  game.step(1);
  ASSERT_EQ(SplashPages.page, 2);
  EXPECT_EQ(SplashPages.frame, 1);
  EXPECT_EQ(ScreenState.fade_state, 2);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_LOADING);
}

TEST(Skip, AClickOnASplashPageDoesNothing) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  Harness game;
  prepare(game);
  ASSERT_TRUE(game.start());
  game.mouse_layout(512, 384);
  // Sixty frames stay below the page's time of 100, so a change of page here could come from the
  // clicks alone.
  for (int n = 1; n <= 60; ++n) {
    game.click();
    game.click(2);
    game.step(1);
  }
  EXPECT_EQ(SplashPages.page, 1);
  EXPECT_EQ(SplashPages.frame, 60);
  EXPECT_EQ(ScreenState.fade_state, 1);
  // The clicks are not stored up either: none is left waiting for the screen that comes next.
  EXPECT_EQ(InputState.mouse_hit_1, 0);
}

// ---------------------------------------------------------------------------
// The list

struct ListCase {
  const char* name;
  std::string list;  // "" for a missing file
  // files, times and skips run in parallel: entry i belongs to page i + 1. They must have the same
  // length, since the test goes by the size of files and indexes the other two with it.
  std::vector<std::string> files;
  std::vector<int> times, skips;
  std::string line;  // expected on standard output ("" for none)
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class SplashList : public ::testing::TestWithParam<ListCase> {};

// Checks the list as it was read first and then plays it through, so that a page which is read
// correctly but not shown, or shown out of order, is found too.
TEST_P(SplashList, PagesShownInOrder) {
  const ListCase& c = GetParam();
  if (!have_data()) GTEST_SKIP() << "no sample data";
  Harness game;
  prepare(game);
  own_branding(game, c.list);
  ASSERT_TRUE(game.start());
  ASSERT_EQ(SplashPages.count, static_cast<int>(c.files.size()));
  for (size_t i = 0; i < c.files.size(); ++i) {
    const int p = static_cast<int>(i) + 1;
    EXPECT_EQ(ToUtf8(SplashPages.file[p]), c.files[i]) << "page " << p;
    EXPECT_EQ(SplashPages.time[p], c.times[i]) << "page " << p;
    EXPECT_EQ(SplashPages.skip[p], c.skips[i]) << "page " << p;
  }
  // The slots after the last counted page must be empty. This catches a page named "none", or one
  // beyond the limit, that leaves its file name behind.
  for (int p = static_cast<int>(c.files.size()) + 1; p <= SPLASH_PAGES; ++p)
    EXPECT_TRUE(SplashPages.file[p].empty()) << "page " << p;
  if (!c.line.empty()) {
    EXPECT_TRUE(printed(game, c.line)) << ::testing::PrintToString(game.output());
  }
  if (c.files.empty()) {
    // Straight on to the loading screen, which runs as ever.
    EXPECT_EQ(ScreenState.screen_id, SCREEN_LOADING);
    // With no pages the loading screen is already set up when start() returns, so its 340 frames
    // are counted from the first step.
    game.step(340);
    EXPECT_EQ(ScreenState.screen_id, SCREEN_MENU);
    return;
  }
  // Every page is shown, in order, each for its time.
  EXPECT_EQ(ScreenState.screen_id, SCREEN_SPLASH);
  std::vector<int> shown;
  // The limit of 2000 frames turns a page that never ends into a failure of the checks below
  // instead of an endless loop.
  for (int n = 0; n < 2000 && ScreenState.screen_id == SCREEN_SPLASH; ++n) {
    game.step(1);
    // Frame 1 occurs once in each page, so a page is noted once. The screen is tested again
    // because the step may just have left the splash screen, and the counters of the last page say
    // nothing then.
    if (ScreenState.screen_id == SCREEN_SPLASH && SplashPages.frame == 1) shown.push_back(SplashPages.page);
  }
  std::vector<int> expected;
  for (size_t i = 1; i <= c.files.size(); ++i) expected.push_back(static_cast<int>(i));
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(ScreenState.screen_id, SCREEN_LOADING);
}

// The line that closes the entries of one page and opens the next. The list needs one between two
// pages but none at its end.
const std::string kSep = ";---\r\n";

// In "keys", "File" fails for its capital, "time   +42 frames" reads as 42, the second skip line
// replaces the first, and "comment file nothing" has "comm" as its key. On page 2 the X stands in
// the fifth place, which is not looked at, and "True" is not "true", so the page cannot be
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Lists, SplashList,
    ::testing::Values(
        ListCase{"missing", "", {}, {}, {}, "splashconfig.txt not found, no splash pages"},
        ListCase{"no_page", "page 1\r\nfile none\r\n", {}, {}, {}, "splashconfig.txt names no splash page"},
        ListCase{"two",
                 "page 1\r\n" + page("splash1.png", "20", "true") + kSep + "page 2\r\n" +
                     page("splash2.png", "30", "false"),
                 {"splash1.png", "splash2.png"},
                 {20, 30},
                 {1, 0},
                 ""},
        // "none" between pages: the page after it is still shown.
        ListCase{"none_between",
                 page("splash1.png", "20", "true") + kSep + page("none", "30", "true") + kSep +
                     page("splash2.png", "40", "true"),
                 {"splash1.png", "splash2.png"},
                 {20, 40},
                 {1, 1},
                 ""},
        ListCase{"none_at_the_end",
                 page("splash1.png", "5", "true") + kSep + page("splash2.png", "6", "true") + kSep +
                     page("splash1.png", "7", "true") + kSep + page("none", "", "") + kSep + page("none", "", "") +
                     kSep + page("none", "", ""),
                 {"splash1.png", "splash2.png", "splash1.png"},
                 {5, 6, 7},
                 {1, 1, 1},
                 ""},
        // A trailing separator opens a page without a file: not counted.
        ListCase{"trailing_separator", page("splash1.png", "20", "true") + kSep,
                 {"splash1.png"}, {20}, {1}, ""},
        ListCase{"seven_pages",
                 page("p1.png", "2", "true") + kSep + page("p2.png", "2", "true") + kSep + page("p3.png", "2", "true") +
                     kSep + page("p4.png", "2", "true") + kSep + page("p5.png", "2", "true") + kSep +
                     page("p6.png", "2", "true") + kSep + page("p7.png", "2", "true"),
                 {"p1.png", "p2.png", "p3.png", "p4.png", "p5.png", "p6.png"},
                 {2, 2, 2, 2, 2, 2},
                 {1, 1, 1, 1, 1, 1},
                 "splashconfig.txt: pages after the sixth are ignored"},
        // Keys are the first four characters, compared exactly; the value
        // starts at the sixth; time reads like StringToInt; only "true" skips.
        ListCase{"keys",
                 "page 1\r\nFile upper.png\r\nfile splash1.png\r\ntime   +42 frames\r\nskip yes\r\nskip true\r\n"
                 "comment file nothing\r\n" + kSep + "fileXsplash2.png\r\ntime 7\r\nskip True\r\n",
                 {"splash1.png", "splash2.png"},
                 {42, 7},
                 {1, 0},
                 ""},
        // A page keeps what it does not mention from nothing: no time, no skip.
        ListCase{"bare_file", "file splash1.png", {"splash1.png"}, {100}, {0},
                 "splashconfig.txt: a page without time or skip is shown for 100 frames"},
        // Only the first 29 lines are read.
        ListCase{"line_29",
                 std::string("page 1\r\n") + page("splash1.png", "3", "true") +
                     [] {
                       std::string s;
                       for (int i = 5; i <= 28; ++i) s += "x\r\n";
                       return s;
                     }() + "time 9\r\ntime 11\r\n",
                 {"splash1.png"},
                 {9},
                 {1},
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture that cannot be loaded does not drop its page: the page is counted and keeps its 40
// frames, only black. The order of the pages after it is not affected.
TEST(SplashList, APagePictureThatDoesNotLoadShowsBlackWithoutALine) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  Harness game;
  prepare(game);
  own_branding(game, page("missing.png", "40", "true") + kSep + page("splash2.png", "40", "true"));
  ASSERT_TRUE(game.start());
  ASSERT_EQ(SplashPages.count, 2);
  EXPECT_FALSE(SplashPages.images[1]);
  EXPECT_TRUE(SplashPages.images[2]);
  for (const std::string& line : game.output()) EXPECT_EQ(line.find("missing.png"), std::string::npos) << line;
  // Frame 30 is past the 16 frames of fade-in and before the page's end at 40, so black here comes
  // from the missing picture and not from a fade.
  game.step(30);
  EXPECT_EQ(game.lit_pixels(), 0);
  // Ten frames finish page 1, seventeen fade it out and enter page 2, and thirty more bring page 2
  // to its frame 31, where it is at full brightness.
  game.step(10 + 17 + 30);
  EXPECT_EQ(SplashPages.page, 2);
  EXPECT_GT(game.lit_pixels(), 200000);
  // The loading screen releases the pictures.
  game.step(30);
  ASSERT_EQ(ScreenState.screen_id, SCREEN_LOADING);
  for (int p = 1; p <= SPLASH_PAGES; ++p) EXPECT_FALSE(SplashPages.images[p]) << p;
}

TEST(SplashList, APageNamingAPictureOutsideTheBrandingFolderShowsBlackWithALine) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  Harness game;
  prepare(game);
  // The two bad names use forward slashes and backslashes, so both ways of writing a step up out
  // of the folder are covered. The third page shows that the pages after them still load.
  own_branding(game, page("../../../dev/zero", "40", "true") + kSep + page("..\\outside.png", "40", "true") + kSep +
                         page("splash2.png", "40", "true"));
  const fs::path branding = game.program_folder() / "data" / "branding";
  // The backslash name leads to a real, readable picture. If it were not there, the page would be
  // black anyway and the check on images[2] would prove nothing about the folder.
  fs::copy(branding / "splash2.png", game.program_folder() / "data" / "outside.png");
  ASSERT_TRUE(game.start());
  ASSERT_EQ(SplashPages.count, 3);
  EXPECT_FALSE(SplashPages.images[1]);
  EXPECT_FALSE(SplashPages.images[2]) << "a picture that is there, but outside the folder";
  EXPECT_TRUE(SplashPages.images[3]);
  for (int p : {1, 2})
    EXPECT_TRUE(printed(game, "splashconfig.txt: page " + std::to_string(p) +
                                  " names a picture outside data\\branding\\, shown without it"))
        << p;
  game.step(30);
  EXPECT_EQ(game.lit_pixels(), 0);
}

// ---------------------------------------------------------------------------
// Developer mode

struct DevCase {
  const char* name;
  int press_at;  // program frame in which F3 is held (0: never)
  int developer;
};

void PrintTo(const DevCase& c, std::ostream* os) { *os << c.name; }

class DeveloperMode : public ::testing::TestWithParam<DevCase> {};

TEST_P(DeveloperMode, F3HeldForOneFrameOnTheSplashOrLoadingScreenArmsIt) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  const DevCase& c = GetParam();
  Harness game;
  prepare(game);
  ASSERT_TRUE(game.start());
  // The key is down for a single frame. With press_at 0 no press happens, since frames count from
  // 1, and the release in frame 1 changes nothing. The 600 frames run past the latest press, 580.
  game.step(600, [&](int n) {
    if (n == c.press_at) game.key(114, true);
    if (n == c.press_at + 1) game.key(114, false);
  });
  EXPECT_EQ(ScreenState.screen_id, SCREEN_MENU);
  EXPECT_EQ(AppState.developer_mode, c.developer);
}

// The frames follow the timeline of the first test: page 1 fades out in 101 to 116, page 2 starts
// in 117, the loading screen covers 233 to 572 and the menu runs from 573. If those times move,
// these presses land on other screens.
INSTANTIATE_TEST_SUITE_P(Frames, DeveloperMode,
                         ::testing::Values(DevCase{"never", 0, 0}, DevCase{"page1", 30, 1},
                                           DevCase{"page1_fading_out", 105, 1}, DevCase{"page2", 150, 1},
                                           DevCase{"loading", 300, 1}, DevCase{"loading_last_frame", 572, 1},
                                           DevCase{"menu", 580, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The loading screen

// Enters the loading screen at once, as the last splash page would.
void enter_loading(Harness& game) {
  ASSERT_TRUE(game.start());
  // Called between two frames, so LoadScreen.frame is 0 afterwards and the next step runs the
  // loading screen's frame 1. Tests that use this count their frames from there.
  game.call([] { instload(); });
  ASSERT_EQ(ScreenState.screen_id, SCREEN_LOADING);
}

TEST(LoadingScreen, EnteringLoadsTheLogoStartsTheTitleMusicFromSilenceAndFadesIn) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  Harness game;
  prepare(game);
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(SplashPages.images[1]);
  // Both values are set away from what instload() leaves behind, so that the checks on 0 and 1
  // below show a reset and not an untouched start value.
  SoundBank.music_current_volume = 250;
  EffectPool.layer_alpha = 0.3f;
  game.call([] { instload(); });
  EXPECT_EQ(ScreenState.screen_id, SCREEN_LOADING);
  EXPECT_EQ(ScreenState.fade_level, 0);
  EXPECT_EQ(ScreenState.fade_state, 1);
  EXPECT_EQ(LoadScreen.frame, 0);
  // Below the last line of the 768-line layout, so the bar begins out of sight.
  EXPECT_EQ(LoadScreen.bar_y, 818);
  EXPECT_FALSE(SplashPages.images[1]) << "the splash pictures are released";
  for (int i = 1; i <= LOGO_PARTS; ++i) EXPECT_TRUE(LogoImages.letters[i]) << i;
  EXPECT_TRUE(LogoImages.load_bar);
  ASSERT_TRUE(LogoImages.load_fill_end);
  // The end cap and the two fill pieces share the same handle height, which keeps them on one line
  // when drawn at the same y. The pieces have x 0 and so extend to the right of the point they are
  // drawn at.
  EXPECT_EQ(ImageHandleX(LogoImages.load_fill_end), 20.0f);
  EXPECT_EQ(ImageHandleY(LogoImages.load_fill_end), 34.0f);
  for (const TImage* fill : {&LogoImages.load_fill_10, &LogoImages.load_fill_1}) {
    ASSERT_TRUE(*fill);
    EXPECT_EQ(ImageHandleX(*fill), 0.0f);
    EXPECT_EQ(ImageHandleY(*fill), 34.0f);
  }
  EXPECT_FLOAT_EQ(EffectPool.layer_alpha, 1.0f);
  EXPECT_EQ(SoundBank.music_current_volume, 0);
  EXPECT_TRUE(SoundBank.music_sound) << "the title track is cued";
  for (const std::string& line : game.output()) EXPECT_EQ(line.find("error"), std::string::npos) << line;
  // From silence up by the music step, which starts with the program's frame 31.
  game.step(40);
  // Frames 31 to 40 are ten steps of the music volume, 5 each.
  EXPECT_EQ(SoundBank.music_current_volume, 50);
}

struct BarCase {
  int mode;
  // The layout height less 80: 768 - 80 = 688 in mode 3 and 480 - 80 = 400 in mode 6.
  int settles_at;
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class LoadBar : public ::testing::TestWithParam<BarCase> {};

// The bar waits at 818 for 150 frames, eases up to its place by frame 300 and then drops at an
// even speed. The loop stops at 339 because the loading screen hands over to the menu in its 340th
// frame.
TEST_P(LoadBar, SlidesInSettlesEightyAboveTheBottomAndSlidesAway) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  const BarCase& c = GetParam();
  Harness game;
  prepare(game, c.mode);
  enter_loading(game);
  std::vector<int> y(1);
  for (int n = 1; n <= 339; ++n) {
    game.step(1);
    ASSERT_EQ(LoadScreen.frame, n);
    y.push_back(LoadScreen.bar_y);
  }
  for (int n = 1; n <= 150; ++n) EXPECT_EQ(y[n], 818) << n;
  // The first step: trunc(818 - (818 - target) x 0.05).
  const int target = Display.screen_height - 80;
  EXPECT_EQ(target, c.settles_at);
  // In mode 3 this is 818 - 130 x 0.05 = 811.5, cut to 811; in mode 6 it is 818 - 418 x 0.05 =
  // 797.1, cut to 797. Cutting the fraction matters near the end as well: 689 - 0.05 becomes 688,
  // so the bar can reach its target exactly.
  EXPECT_EQ(y[151], static_cast<int>(818.0f - static_cast<float>(818 - target) * 0.05f));
  for (int n = 152; n <= 300; ++n) {
    EXPECT_LE(y[n], y[n - 1]) << n;
    EXPECT_GE(y[n], target) << n;
  }
  EXPECT_EQ(y[300], target);
  // Five pixels a frame cover the 80 up to the bottom edge by frame 316, so the bar's position is
  // well below the picture when the menu takes over.
  for (int n = 301; n <= 339; ++n) EXPECT_EQ(y[n], target + 5 * (n - 300)) << n;
}

INSTANTIATE_TEST_SUITE_P(Layouts, LoadBar, ::testing::Values(BarCase{3, 688}, BarCase{6, 400}),
                         params::Printed());

uint32_t rgb(uint32_t p) { return p & 0x00FFFFFF; }
// Red and green alone tell the fill from the trough. The wide gap between the two sets of limits
// leaves blended edge pixels in neither, so the points read below must lie clear of the edges.
bool fill_coloured(uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 150; }
bool trough_coloured(uint32_t p) { return ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60; }

TEST(LoadBar, FillsThreePixelsAFrameFromFrame151AndIsFullAt276) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  Harness game;
  prepare(game);
  enter_loading(game);
  // The fill starts 190 pixels left of the centre and is 378 wide when full, which is 3 x 126,
  // hence full in frame 150 + 126 = 276.
  const int left = Display.center_x - 190;
  // Frames away from the label in the bar's middle: the fill ends at
  // left + 3 (frame - 150), its mirrored cap a little to the right of that.
  for (int frame : {170, 175, 260, 276, 290}) {
    // Stops one frame short so that the effects can be cleared right before the frame that is
    // read. The listed frames must rise, as the number of steps is the difference to the current
    // one.
    game.step(frame - 1 - LoadScreen.frame);
    clear_effects();  // no dust or leaves over the bar
    game.step(1);
    ASSERT_EQ(LoadScreen.frame, frame);
    // Frame 170 gives 60 pixels, frame 260 gives 330, and frame 290 would give 420 but stays at
    // 378.
    const int w = std::min(378, 3 * (frame - 150));
    const int y = LoadScreen.bar_y;
    EXPECT_TRUE(fill_coloured(game.pixel(left + 2, y))) << frame << " " << std::hex << rgb(game.pixel(left + 2, y));
    EXPECT_TRUE(fill_coloured(game.pixel(left + w - 3, y))) << frame;
    if (w < 378) {
      // Twenty-four pixels to the right are past the mirrored cap. The check is left out when the
      // bar is full, because that point would lie beyond the trough's end.
      EXPECT_TRUE(trough_coloured(game.pixel(left + w + 24, y))) << frame;
    }
    EXPECT_TRUE(trough_coloured(game.pixel(left + w, y - 10))) << frame << " the fill is a band";
  }
}

// ---------------------------------------------------------------------------
// The title logo

struct Heard {
  std::vector<int> emblem, turn_up, contact;  // loading-screen frames of sounds 26, 5 and 38
};

TEST(TitleLogo, PartsComeInAndLandWithTheirSoundsOnTheirFrames) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  Harness game;
  prepare(game);
  enter_loading(game);
  ASSERT_TRUE(SoundBank.sounds[5] && SoundBank.sounds[26] && SoundBank.sounds[38]);
  // Static so that the lambda below can reach it without a capture. It outlives the test, hence
  // the fresh value before each run.
  static Heard heard;
  heard = Heard{};
  // Wraps the screen's show routine. The flags are cleared before showload() and read right after
  // it, so a flag that is set was set in this very frame, and LoadScreen.frame is the frame to
  // note.
  screen_routine(SCREEN_LOADING)->show = [] {
    for (int id : {5, 26, 38}) SoundBank.played[id] = 0;
    showload();
    if (SoundBank.played[26]) heard.emblem.push_back(LoadScreen.frame);
    if (SoundBank.played[5]) heard.turn_up.push_back(LoadScreen.frame);
    if (SoundBank.played[38]) heard.contact.push_back(LoadScreen.frame);
  };
  std::vector<float> scale4(1), alpha3(1), timer1(1), timer2(1);
  std::vector<int> shake(1), landed4(1), smoke(1), leaves(1);
  for (int n = 1; n <= 339; ++n) {
    game.step(1);
    scale4.push_back(TitleLogo.scale[4]);
    landed4.push_back(TitleLogo.landed[4]);
    alpha3.push_back(TitleLogo.alpha[3]);
    timer1.push_back(TitleLogo.timer[1]);
    timer2.push_back(TitleLogo.timer[2]);
    shake.push_back(TitleLogo.shake);
    int s = 0, l = 0;
    for (int k = 1; k <= EFFECT_SLOTS; ++k) {
      s += EffectPool.kind[k] == 891;
      l += EffectPool.kind[k] == 840;
    }
    smoke.push_back(s);
    leaves.push_back(l);
  }
  EXPECT_EQ(heard.emblem, (std::vector<int>{51}));
  EXPECT_EQ(heard.turn_up, (std::vector<int>{91, 101, 111, 121, 131}));
  // Five parts turn up ten frames apart from frame 91, and each lands twenty frames after it
  // turned up: 91 and 111, 101 and 121, up to 131 and 151.
  EXPECT_EQ(heard.contact, (std::vector<int>{111, 121, 131, 141, 151}));

  // Counted in 32-bit floats from 3, twenty steps of 0.1 leave it just above 1.
  EXPECT_FLOAT_EQ(scale4[91], 2.9f);
  EXPECT_GT(scale4[110], 1.0f);
  EXPECT_LT(scale4[110], 1.001f);
  // Frame 110 is the twentieth step. Exact tenths would land the part here, but the small
  // remainder leaves one more frame, in which the scale is set to 1 and the sound is heard.
  EXPECT_EQ(landed4[110], 0);
  EXPECT_EQ(scale4[111], 1.0f);
  EXPECT_EQ(landed4[111], 1);
  // Each landing shakes the logo for ten frames and raises dust and leaves.
  EXPECT_EQ(shake[111], 10);
  EXPECT_EQ(shake[112], 9);
  EXPECT_EQ(shake[110], 0);
  EXPECT_EQ(smoke[110], 0);
  // Part 4 is the first to land, so these counts are what a single landing adds.
  EXPECT_EQ(smoke[111], 3);
  EXPECT_EQ(leaves[111], 3);
  // The emblem fades in over 25 frames from 51.
  EXPECT_EQ(alpha3[50], 0.0f);
  // One step is 1 / 25 = 0.04: 24 steps by frame 74, the 25th and full in frame 75.
  EXPECT_FLOAT_EQ(alpha3[51], 0.04f);
  EXPECT_LT(alpha3[74], 1.0f);
  EXPECT_EQ(alpha3[75], 1.0f);
  EXPECT_EQ(timer1[180], 0.0f);
  EXPECT_EQ(timer1[181], 1.0f);
  EXPECT_EQ(timer2[211], 1.0f);
  for (int i = 4; i <= 8; ++i) EXPECT_EQ(TitleLogo.scale[i], 1.0f) << i;
  EXPECT_EQ(TitleLogo.shake, 0);
}

TEST(TitleLogo, TheLandingDustLiesAroundThePart) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  Harness game;
  prepare(game);
  enter_loading(game);
  game.step(110);
  // Clears what earlier frames left in the pool, so that after frame 111 the smoke and leaves
  // found there come from part 4's landing alone.
  clear_effects();
  game.step(1);
  // The centre is the base plus the part's plain offset, without the base scale that the drawing
  // applies on the menu in the next test.
  const float x = TitleLogo.x[4] + TitleLogo.base_x, y = TitleLogo.y[4] + TitleLogo.base_y;
  int smoke = 0, leaves = 0;
  for (int k = 1; k <= EFFECT_SLOTS; ++k) {
    const int kind = EffectPool.kind[k];
    if (kind != 891 && kind != 840) continue;
    // Placed within the spread, then moved once by the frame's particle pass.
    EXPECT_LE(std::fabs(EffectPool.x[k] - x), 40.0f + 6.0f) << kind;
    EXPECT_LE(std::fabs(EffectPool.y[k] - y), 60.0f + 6.0f) << kind;
    if (kind == 891) {
      ++smoke;
      EXPECT_EQ(EffectPool.vx[k], 0.0f);
      EXPECT_EQ(EffectPool.vy[k], 0.0f);
    } else {
      ++leaves;
      EXPECT_LE(std::fabs(EffectPool.vx[k]), 5.0f);
      EXPECT_LE(std::fabs(EffectPool.vy[k]), 5.0f);
    }
  }
  EXPECT_EQ(smoke, 3);
  EXPECT_EQ(leaves, 3);
}

// On the menu the logo is drawn below 1: each part at its offset times the
// base scale from the base, and at its own scale times the base scale.
// Plain parts of their own colours show where and how large each is drawn.
TEST(TitleLogo, TheMenusSmallerLogoScalesEachPartsOffsetAndSize) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  Harness game;
  prepare(game);
  enter_loading(game);
  game.step(340);
  ASSERT_EQ(ScreenState.screen_id, SCREEN_MENU);
  // Set before the background is dropped and loaded again, so that the new one is loaded under
  // this setting. Nothing then moves behind the parts while their pixels are read.
  Settings.layered_background = 0;  // a still background
  game.call([] {
    deletegamebg_dynamic();
    loadgamebg_dynamic(0);
  });
  const fs::path dir = game.program_folder() / "data" / "plain";
  fs::create_directories(dir);
  constexpr int kSide = 20;
  uint32_t colours[LOGO_PARTS + 1] = {};
  for (int i = 1; i <= LOGO_PARTS; ++i) {
    colours[i] = testpics::argb(i & 1 ? 255 : 0, i & 2 ? 255 : 0, i & 4 ? 255 : 40 * i);
    const std::string name = "l" + std::to_string(i) + ".png";
    ASSERT_TRUE(testpics::write_png_rgba(dir / name, kSide, kSide, testpics::filled(kSide, kSide, colours[i])));
    // Has to come before the load: the picture then takes its middle as its handle, which the
    // check on the centre of each run of pixels relies on.
    SetAutoMidHandle(1);
    LogoImages.letters[i] = LoadIm(U"data\\plain\\" + FromUtf8(name));
    ASSERT_TRUE(LogoImages.letters[i]);
  }
  // Twenty frames catch the logo while it still shrinks, at about 0.82 + 0.18 x 0.98^20 = 0.94;
  // 400 more find it at rest near 0.82. The rule must hold in both states.
  for (int frames : {20, 400}) {
    game.step(frames);
    SCOPED_TRACE(TitleLogo.base_scale);
    ASSERT_LT(TitleLogo.base_scale, 0.99f);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(game.back_buffer(px, w, h));
    for (int i = 1; i <= LOGO_PARTS; ++i) {
      ASSERT_EQ(TitleLogo.scale[i], 1.0f);
      const float bs = TitleLogo.base_scale;
      const float x = TitleLogo.base_x + TitleLogo.x[i] * bs, y = TitleLogo.base_y + TitleLogo.y[i] * bs;
      const int row = static_cast<int>(y);
      // Compares without the alpha byte, along the row through the part's centre. The part must be
      // found at its centre first, as the search to both sides starts from there.
      auto is_part = [&](int c) { return (px[static_cast<size_t>(row) * w + c] & 0xFFFFFF) == (colours[i] & 0xFFFFFF); };
      int left = static_cast<int>(x), right = left;
      ASSERT_TRUE(is_part(left)) << "part " << i << " stands at its scaled offset";
      while (is_part(left - 1)) --left;
      while (is_part(right + 1)) ++right;
      EXPECT_NEAR(right - left + 1, kSide * bs, 1.0f) << "part " << i;
      // right is the last pixel inside, so the run ends at right + 1: pixels 10 to 19 are 10 wide
      // with their middle at 15.
      EXPECT_NEAR((left + right + 1) / 2.0f, x, 1.0f) << "part " << i;
    }
  }
}

TEST(TitleLogo, GrowsDownToItsSizeOnTheLoadingScreenAndRestsOnTheMenu) {
  if (!have_data()) GTEST_SKIP() << "no sample data";
  Harness game;
  prepare(game);
  enter_loading(game);
  game.step(1);
  EXPECT_FLOAT_EQ(TitleLogo.base_x, 512.0f);
  EXPECT_FLOAT_EQ(TitleLogo.base_y, 304.0f);
  EXPECT_FLOAT_EQ(TitleLogo.base_scale, 1.48f);
  game.step(339);
  ASSERT_EQ(ScreenState.screen_id, SCREEN_MENU);
  EXPECT_NEAR(TitleLogo.base_scale, 1.0f, 0.001f);
  // Kept from before the step, because the menu moves the logo by a share of the distance left: 5%
  // of the way to 175 and 2% of the way to 0.82. From a scale of 1.0 the next is 1.0 - 0.18 x 0.02
  // = 0.9964.
  float y = TitleLogo.base_y, s = TitleLogo.base_scale;
  game.step(1);
  EXPECT_FLOAT_EQ(TitleLogo.base_y, y - (y - 175) * 0.05f);
  EXPECT_FLOAT_EQ(TitleLogo.base_scale, s - (s - 0.82f) * 0.02f);
  game.step(400);
  EXPECT_NEAR(TitleLogo.base_y, 175.0f, 0.05f);
  // The distance shrinks by 2% a frame and never quite reaches 0. After 401 frames about 0.18 x
  // 0.98^401, less than 0.0001, is left, hence a tolerance instead of an exact value.
  EXPECT_NEAR(TitleLogo.base_scale, 0.82f, 0.001f);
  EXPECT_FLOAT_EQ(TitleLogo.menu_y, 175.0f);
  // The logo parts stay loaded for the menu; the load bar's pictures go.
  for (int i = 1; i <= LOGO_PARTS; ++i) EXPECT_TRUE(LogoImages.letters[i]) << i;
  EXPECT_FALSE(LogoImages.load_bar);
  EXPECT_FALSE(LogoImages.load_fill_end);
  EXPECT_FALSE(LogoImages.load_fill_10);
  EXPECT_FALSE(LogoImages.load_fill_1);
}

}  // namespace
