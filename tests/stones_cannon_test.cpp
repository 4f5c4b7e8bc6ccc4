// The cannon through its real routines: aiming and easing, the held and
// preview colours with their repair, shooting, swapping and the cooldown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/session.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/cannon.h"
#include "gameplay/stones/level.h"
#include "gameplay/stones/pictures.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "tests/support/pictures.h"
#include "tests/support/stonerig.h"

namespace {

using stonerig::column_x;
using stonerig::Lines;
using stonerig::Rig;
using stonerig::row_y;

// Left edge of the board in layout pixels at a layout width of 1024. Column centres lie at 36 + 72
// * column from it, so column 5 stands at 150 + 396 = 546 in layout x.
constexpr int kBoardX = 150;

// Slots run from 1 to EFFECT_SLOTS inclusive, and each match adds 1. Kind 0 marks an unused slot,
// so passing 0 gives the number of free ones.
int effects_of_kind(int kind) {
  int n = 0;
  for (int e = 1; e <= EFFECT_SLOTS; ++e) n += EffectPool.kind[e] == kind;
  return n;
}

// Log lines look like "f12 sfx 8". The text is matched against the end of the line, so " sfx 8"
// does not also match " sfx 80", and the number after the leading f is returned. Frames come back
// in log order, with a repeat if one frame has two matches.
std::vector<int> frames_with(const Lines& lines, const std::string& what) {
  std::vector<int> frames;
  for (const std::string& l : lines)
    if (l.size() > what.size() && l.compare(l.size() - what.size(), what.size(), what) == 0)
      frames.push_back(std::stoi(l.substr(1)));
  return frames;
}

// The stripes are 72 px wide but start 18 px inside each column, and the ends are clamped. Column
// 3 begins at 216: offset 233 is 17 px in and still gives column 2 (centre 180), while 234 gives
// column 3 (252).
TEST(StoneCannon, TheMouseAimsAtTheColumnItsStripeCovers) {
  struct Case {
    int mouse;  // layout x
    int column_centre;
  } cases[] = {
      {0, 36},                       // left of the board
      {kBoardX - 100, 36},
      {kBoardX + 17, 36},
      {kBoardX + 233, 180},          // 17 px into column 3 still aims at column 2
      {kBoardX + 234, 252},
      {kBoardX + 72 * 9 + 17, 612},
      {kBoardX + 72 * 9 + 18, 684},
      {1023, 684},                   // right of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mouse);
    Rig rig;
    rig.place(0, 1, 1);
    InputState.mouse_x = c.mouse;
    rig.frames(1);
    EXPECT_EQ(StoneBoard.target_x - kBoardX, c.column_centre);
  }
}

// During the intro the stops are 36 px apart instead of 72, so a target can lie on the border of
// two columns. Offsets 198 to 233 all give 216, the line between columns 2 and 3, and 234 moves on
// to the centre 252.
TEST(StoneCannon, DuringTheIntroTheCannonStopsHalfWayBetweenColumns) {
  struct Case {
    int mouse, centre;
  } cases[] = {{kBoardX, 36}, {kBoardX + 197, 180}, {kBoardX + 198, 216}, {kBoardX + 216, 216},
               {kBoardX + 233, 216}, {kBoardX + 234, 252}, {kBoardX + 720, 684}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mouse);
    Rig rig;
    GameSession.game_frame = 10;
    InputState.mouse_x = c.mouse;
    rig.frames(1);
    EXPECT_EQ(StoneBoard.target_x - kBoardX, c.centre);
    EXPECT_EQ(StoneBoard.cannon_stone, 0) << "no stone during the intro";
  }
}

// The step is the distance divided by 5 in whole numbers, plus one pixel. From 512 to 546 the
// distance is 34, so the step is 6 + 1 and the cannon reaches 519. The extra pixel finishes the
// approach: at a distance of 3 the division gives 0, yet the cannon still moves by 1 until it
// arrives.
TEST(StoneCannon, TheCannonEasesAFifthOfTheWayPlusOne) {
  Rig rig;
  rig.place(0, 1, 1);
  rig.aim(5);  // target 546, the cannon starts at 512
  std::vector<int> xs;
  for (int i = 0; i < 12; ++i) {
    rig.frames(1);
    xs.push_back(StoneBoard.cannon_x);
  }
  EXPECT_EQ(xs, (std::vector<int>{519, 525, 530, 534, 537, 539, 541, 543, 544, 545, 546, 546}));
  // Moving left follows the same rule with the sign turned: 360 / 5 + 1 = 73, so 546 becomes 473.
  rig.aim(0);  // target 186
  xs.clear();
  for (int i = 0; i < 4; ++i) {
    rig.frames(1);
    xs.push_back(StoneBoard.cannon_x);
  }
  EXPECT_EQ(xs, (std::vector<int>{473, 415, 369, 332}));
}

// Column 9 would put the target at 150 + 684 = 834. Both the cannon and its target must ignore
// that aim, even with three frames to react. The popup case sets the id alone and leaves the level
// as it is, so an open popup is enough to hold the cannon.
TEST(StoneCannon, NoEasingWhileAPopupIsOpenOrTheLevelIsOver) {
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    Rig rig;
    rig.place(0, 1, 1);
    if (which == 0) PopupState.id = 777;
    if (which == 1) GameSession.won_counter = 5;
    if (which == 2) GameSession.lost_counter = 5;
    rig.aim(9);
    rig.frames(3);
    EXPECT_EQ(StoneBoard.cannon_x, 512);
    EXPECT_EQ(StoneBoard.target_x, 360);
  }
}

TEST(StoneCannon, AfterAShotClicksWaitTenFrames) {
  Rig rig;
  rig.place(0, 1, 1);
  rig.place(1, 1, 2);
  rig.aim(6);
  ASSERT_TRUE(rig.ready());
  rig.clear_log();
  // The number of the frame about to run, in which the first click takes effect.
  const int first = rig.frame() + 1;
  for (int i = 0; i < 30; ++i) {
    // The click is set again before each frame, so the cooldown is what spaces the shots. They
    // fall on loop steps 0, 11 and 22; the next would be step 33, past the end of the loop.
    InputState.mouse_hit_1 = 1;
    rig.frames(1);
  }
  EXPECT_EQ(frames_with(rig.events(), " sfx 8"), (std::vector<int>{first, first + 11, first + 22}));
  // A new held stone appears in the frame after each shot.
  int made = 0;
  for (const std::string& l : rig.events()) made += l.find(" new ") != std::string::npos;
  EXPECT_EQ(made, 3);
}

// Level and id block a shot separately: one case has a level above 0, another has level 0 with an
// id still set. Checking both is what keeps a click made on a closing popup from firing the
// cannon.
TEST(StoneCannon, NoShotWhileAPopupShowsOrIsOpenOrTheLevelIsOver) {
  struct Case {
    const char* what;
    int popup_level, popup_id, won, lost;
    bool shoots;
  } cases[] = {
      {"nothing in the way", 0, 0, 0, 0, true},
      {"a popup fading in", 5, 102, 0, 0, false},
      {"a popup still open after its fade", 0, 298, 0, 0, false},
      {"won", 0, 0, 1, 0, false},
      {"lost", 0, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.place(0, 1, 1);
    ASSERT_TRUE(rig.ready());
    const int held = StoneBoard.cannon_stone;
    PopupState.level = c.popup_level;
    PopupState.id = c.popup_id;
    GameSession.won_counter = c.won;
    GameSession.lost_counter = c.lost;
    InputState.mouse_hit_1 = 1;
    rig.frames(1);
    EXPECT_EQ(rig.falling(held) == 1, c.shoots);
    // A shot empties the cannon within its own frame and the next stone is made one frame later,
    // so 0 is visible here. In the blocked cases the held stone stays.
    EXPECT_EQ(StoneBoard.cannon_stone == 0, c.shoots);
  }
}

TEST(StoneCannon, AStoneHeldWhileTheSaveClearedItIsNotShotBlank) {
  Rig rig;
  rig.place(0, 1, 4);
  ASSERT_TRUE(rig.ready());
  const int held = StoneBoard.cannon_stone;
  // The quit dialog saved the profile (the held stone's type went) and has
  // faded out, but is still open when the click comes.
  PlayerProfile.stone_type[1][held] = 0;
  PopupState.id = 99;
  InputState.mouse_hit_1 = 1;
  rig.frames(1);
  EXPECT_EQ(StoneBoard.cannon_stone, held);
  EXPECT_EQ(rig.type(held), 0);
  // Closed: the repair gives it a colour on the board before it can go.
  PopupState.id = 0;
  // Repair and shot share this one frame. The repair has to come first, or a stone of type 0 would
  // leave the cannon; 4 is the one colour on the board, so the result does not depend on chance.
  InputState.mouse_hit_1 = 1;
  rig.frames(1);
  EXPECT_EQ(rig.type(held), 4);
  EXPECT_EQ(rig.falling(held), 1);
}

TEST(StoneCannon, RightClickSwapsTheColoursAndBothClicksShootTheSwappedStone) {
  Rig rig;
  rig.place(0, 1, 2);
  rig.place(1, 1, 5);
  ASSERT_TRUE(rig.ready());
  const int held = StoneBoard.cannon_stone;
  // The held stone's type and current_colour describe the same stone and must agree, so both are
  // written together. The log is then synced and cleared, because the exact list of events is
  // compared below and may hold just the swap.
  PlayerProfile.stone_type[1][held] = StoneBoard.current_colour = 2;
  StoneBoard.next_colour = 5;
  rig.sync();
  rig.clear_log();
  InputState.mouse_hit_2 = 1;
  rig.frames(1);
  EXPECT_EQ(rig.type(held), 5);
  EXPECT_EQ(StoneBoard.current_colour, 5);
  EXPECT_EQ(StoneBoard.next_colour, 2);
  EXPECT_EQ(StoneBoard.cooldown, 10);
  EXPECT_EQ(rig.fresh(), (Lines{"f" + std::to_string(rig.frame()) + " e" + std::to_string(held) + " type 2>5",
                                "f" + std::to_string(rig.frame()) + " sfx 5"}));
  ASSERT_TRUE(rig.ready());
  // With both buttons in one frame the swap is handled before the shot: the stone held as 5 leaves
  // as 2, and 5 goes back to next_colour.
  InputState.mouse_hit_1 = InputState.mouse_hit_2 = 1;
  rig.frames(1);
  EXPECT_EQ(rig.type(held), 2);
  EXPECT_EQ(rig.falling(held), 1);
  EXPECT_EQ(StoneBoard.next_colour, 5);
}

// A bomb counts for the colour in its last digit, so 16 adds to colour 6, while 21 and 72 add to
// none. With one colour to choose from, the wish for a next colour different from the current one
// gives way.
TEST(StoneCannon, WithOneColourLeftBothStonesHaveIt) {
  Rig rig;
  rig.place(0, 1, 6);
  rig.place(1, 1, 16);  // a bomb of the same colour
  rig.place(2, 1, 21);  // no colour
  rig.place(3, 1, 72);
  ASSERT_TRUE(rig.ready());
  EXPECT_EQ(rig.type(StoneBoard.cannon_stone), 6);
  EXPECT_EQ(StoneBoard.current_colour, 6);
  EXPECT_EQ(StoneBoard.next_colour, 6);
  // A swap of two equal colours still plays its sound.
  rig.clear_log();
  InputState.mouse_hit_2 = 1;
  rig.frames(1);
  EXPECT_EQ(frames_with(rig.events(), " sfx 5").size(), 1u);
}

// randomstone moves next_colour into current_colour if that colour is on the board and otherwise
// draws a new one; then it draws a next colour that differs. Thirty seeds vary the draws, so the
// checks name the allowed sets instead of one value.
TEST(StoneCannon, TheNextColourBecomesTheHeldOneWhileItIsOnTheBoard) {
  for (int seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    Rig rig;
    SeedRand(seed);
    rig.place(0, 1, 1);
    rig.place(1, 1, 63);  // a colourer counts for colour 3
    rig.place(2, 1, 7);
    StoneBoard.next_colour = 3;
    randomstone();
    EXPECT_EQ(StoneBoard.current_colour, 3);
    EXPECT_TRUE(StoneBoard.next_colour == 1 || StoneBoard.next_colour == 7) << StoneBoard.next_colour;
    StoneBoard.next_colour = 4;  // not on the board
    randomstone();
    const int c = StoneBoard.current_colour, n = StoneBoard.next_colour;
    EXPECT_TRUE(c == 1 || c == 3 || c == 7) << c;
    EXPECT_TRUE((n == 1 || n == 3 || n == 7) && n != c) << n;
  }
  Rig empty;
  empty.place(0, 1, 22);
  StoneBoard.current_colour = 0;
  StoneBoard.next_colour = 1;
  // randomstone itself changes nothing when there is no colour to draw. The fallback to colour 1
  // belongs to the repair done in the frame step.
  randomstone();
  EXPECT_EQ(StoneBoard.current_colour, 0) << "no coloured stone: both stay";
  EXPECT_EQ(StoneBoard.next_colour, 1);
}

TEST(StoneCannon, ColoursThatLeaveTheBoardAreRepairedInTheSameFrame) {
  Rig rig;
  const int red = rig.place(0, 1, 1);
  rig.place(1, 1, 2);
  ASSERT_TRUE(rig.ready());
  const int held = StoneBoard.cannon_stone;
  PlayerProfile.stone_type[1][held] = StoneBoard.current_colour = 1;
  StoneBoard.next_colour = 1;
  // The held stone is still type 1 at this point. It must not count as a stone on the board, or
  // colour 1 would seem to be present and neither the held nor the next colour would be repaired.
  PlayerProfile.stone_type[1][red] = 0;  // colour 1 is gone
  rig.frames(1);
  EXPECT_EQ(rig.type(held), 2);
  EXPECT_EQ(StoneBoard.current_colour, 2);
  EXPECT_EQ(StoneBoard.next_colour, 2);

  // Under a popup nothing is repaired.
  PlayerProfile.stone_type[1][held] = 0;
  PopupState.id = 100;
  rig.frames(1);
  EXPECT_EQ(rig.type(held), 0);
  PopupState.id = 0;
  rig.frames(1);
  EXPECT_EQ(rig.type(held), 2) << "a cleared held stone takes a colour on the board";
}

TEST(StoneCannon, WithoutColouredStonesTheStonesBecomeColourOne) {
  Rig rig;
  rig.place(0, 1, 71);  // granite only
  rig.frames(1);
  const int held = StoneBoard.cannon_stone;
  ASSERT_GT(held, 0);
  EXPECT_EQ(rig.type(held), 0) << "made with the current colour, 0 at the first stone";
  rig.frames(1);
  EXPECT_EQ(rig.type(held), 1);
  EXPECT_EQ(StoneBoard.current_colour, 1);
  EXPECT_EQ(StoneBoard.next_colour, 1);
  EXPECT_EQ(StoneBoard.no_colour_left, 1);
}

// The counts start at 99 so that an entry left uncleared shows up. Types 4, 14 and 64 give colour
// 4 a count of 3. Type 9 is placed twice, but one of the two is the held stone, which is left out,
// so colour 9 counts 1.
TEST(StoneCannon, CountingColoursClearsTheWholeCount) {
  Rig rig;
  for (int i = 0; i <= 20; ++i) StoneBoard.colour_count[i] = 99;
  StoneBoard.colour_count[0] = 0;
  rig.place(0, 1, 4);
  rig.place(1, 1, 14);
  rig.place(2, 1, 64);
  rig.place(3, 1, 9);
  rig.place(4, 1, 25);
  rig.place(5, 1, 73);
  StoneBoard.cannon_stone = rig.place(6, 8, 9);
  count_stone_colours();
  for (int c = 1; c <= 20; ++c) EXPECT_EQ(StoneBoard.colour_count[c], c == 4 ? 3 : (c == 9 ? 1 : 0)) << c;
  EXPECT_EQ(StoneBoard.no_colour_left, 0);
}

TEST(StoneCannon, AFullTableLeavesTheCannonEmptyUntilAnEntryIsFree) {
  Rig rig;
  rig.place(0, 1, 3);
  // The rest of the table stands on the floor of column 9.
  while (add_stone(column_x(9), row_y(1), 5, 0) <= STONE_ENTRIES) {
  }
  rig.frames(3);
  EXPECT_EQ(StoneBoard.cannon_stone, 0);
  EXPECT_EQ(EFFECT_SLOTS - effects_of_kind(0), 0) << "no sparks for a stone that was not made";
  // Type 0 frees a table entry. Entry 300 is then the one free slot, so the new held stone must
  // land there.
  PlayerProfile.stone_type[1][300] = 0;
  rig.frames(1);
  EXPECT_EQ(StoneBoard.cannon_stone, 300);
}

TEST(StoneCannon, NewAndShotStonesThrowTheirSparks) {
  Rig rig;
  rig.place(0, 1, 6);
  rig.aim(5);
  rig.frames(1);
  EXPECT_EQ(effects_of_kind(6), 12);
  for (int e = 1; e <= EFFECT_SLOTS; ++e)
    if (EffectPool.kind[e] == 6) {
      // The cannon eases from 512 to 519 before the stone is made, so the sparks start at the
      // moved position. Board heights count up from the bottom edge, hence 768 - 698 for the
      // layout y.
      EXPECT_FLOAT_EQ(EffectPool.x[e], 519);
      EXPECT_FLOAT_EQ(EffectPool.y[e], 768 - 698);
    }
  ASSERT_TRUE(rig.ready());
  InputState.mouse_hit_1 = 1;
  rig.frames(1);
  EXPECT_EQ(effects_of_kind(106), 4);
}

// Each call moves the glint by 36 px. A restart at a multiple of 72 makes it land exactly on
// column centres: from -1440, 41 calls lead to 36, the centre of column 0. The random restart
// leaves between 40 and 380 calls before it reaches the board again.
TEST(StoneCannon, TheGlintSweepsAndStartsAgainOnAColumnStep) {
  Rig rig;
  StoneBoard.glint_x = 100;
  move_glint();
  EXPECT_EQ(StoneBoard.glint_x, 136);
  for (int seed = 1; seed <= 20; ++seed) {
    SeedRand(seed);
    StoneBoard.glint_x = 4990;
    move_glint();
    EXPECT_EQ(StoneBoard.glint_x % 72, 0);
    EXPECT_GE(StoneBoard.glint_x, -72 * 190);
    EXPECT_LE(StoneBoard.glint_x, -72 * 20);
  }
}

// The bob is 3 * sin(7 degrees * frame). At frame 2000000000 the angle is 14000000000, too large
// for a 32-bit int, so the expected value is worked out in double and reduced to one turn, here
// 320 degrees. The clock is set to f - 1 because the frame advances it first.
TEST(StoneCannon, TheHeldStoneBobs) {
  Rig rig;
  rig.place(0, 1, 1);
  for (int f : {0, 13, 100, 2000000000}) {
    FrameClock.frame_count = f - 1;
    rig.frames(1);
    EXPECT_NEAR(StoneBoard.bob, 3 * std::sin((double(f) * 7.0 - 360.0 * std::floor(double(f) * 7.0 / 360.0)) *
                                             3.14159265358979 / 180.0),
                1e-4)
        << f;
  }
}

// The board stays centred as the width changes: board_x is 150 + (width - 1024) / 2, so 1280 gives
// 278 and 640 gives -42, left of the screen. A set whose row has no picture falls back to row 1.
TEST(StoneCannon, TheBoardSitsByTheLayoutWidthAndStoneSetsWithoutPicturesUseTheFirst) {
  testpics::TempDir dir;
  ASSERT_TRUE(testpics::write_png_rgba(dir.path() / "s.png", 8, 8, testpics::filled(8, 8, testpics::argb(9, 9, 9))));
  SetProgramFolder(dir.path());
  TImage picture = LoadImage(U"s.png");
  SetProgramFolder({});
  ASSERT_TRUE(picture);
  struct Case {
    int width, board_x;
    int stone_set;
    bool second_row_loaded;
    int row;
  } cases[] = {
      {1024, 150, 1, false, 1}, {1280, 278, 3, false, 1}, {1366, 321, 2, true, 2},
      {1024, 150, 4, true, 2},  {1024, 150, 2, false, 1}, {640, -42, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " set " << c.stone_set);
    Rig rig;
    StoneImages.stones[1][3] = picture;
    if (c.second_row_loaded) StoneImages.stones[2][3] = picture;
    Display.screen_width = c.width;
    PlayerProfile.stone_set[1] = c.stone_set;
    // Cleared so that a row chosen earlier cannot pass for the result of this frame.
    StoneBoard.image_row = 0;
    rig.frames(1);
    EXPECT_EQ(StoneBoard.board_x, c.board_x);
    EXPECT_EQ(StoneBoard.image_row, c.row);
    // The image record outlives the rig; without this reset the second row of one case would still
    // be loaded in the next.
    StoneImages = StoneImagesRecord{};
  }
}

}  // namespace
