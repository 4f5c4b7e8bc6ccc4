// A main-mode board for the tests of the stone rules: state builders (a stone
// by column and row, a falling stone, a shot of one colour into a column) and
// a log of what happens frame by frame, for golden event logs.
//
//   stonerig::Rig rig;                 // player 1, floor row, cannon ready to make a stone
//   rig.place(3, 1, 2);                // colour 2 in column 3, row 1
//   rig.shoot(2, 3);                   // through playkalder, as a click would
//   rig.frames(60);
//   EXPECT_EQ(rig.events(), (Lines{"f1 sfx 8", ...}));
//
// Events (one line each, in this order within a frame): "bar +N", each
// stone entry whose state changed ("e12 lands 108,152", "e12 falls",
// "e12 gone", "e12 type 3>13", "e12 new 2 at 108,680", "e12 chain 1 off"),
// "scroll down" / "scroll up" when a scroll starts, "bow N" when fire bow
// slot N starts, and the sounds played ("sfx 23").
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "tests/support/pictures.h"

namespace stonerig {

using Lines = std::vector<std::string>;

int column_x(int col);
int row_y(int row);

class Rig {
 public:
  explicit Rig(bool with_floor = true);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // A resting stone in column col (0..9) and row (0 = floor height); its entry.
  int place(int col, int row, int type, int chains = 0);
  // A falling stone in a column at a height.
  int drop(int col, int height, int type);

  // One board step (update_stones) per frame, logged.
  void steps(int n = 1);
  // Frames of the mode (playkalder), with the frame counters running, logged.
  void frames(int n = 1);
  // Frames until the cannon holds a stone it may shoot (at most 30).
  bool ready();
  // Aims at the column and clicks with a held stone of that colour; returns
  // the entry shot (0 when the cannon never got ready).
  int shoot(int colour, int col);
  // Aims the mouse at the centre of a column.
  void aim(int col);

  // The events so far, and the events since the last call of fresh().
  const Lines& events() const { return log_; }
  Lines fresh();
  void clear_log();
  int frame() const { return frame_; }
  // Takes state changed by hand as the starting point of the next events.
  void sync() { snapshot(); }

  // Entry fields of the current player.
  int type(int s) const;
  int x(int s) const;
  int y(int s) const;
  int falling(int s) const;
  int shake(int s) const;
  int chains(int s) const;  // chain flags set
  // Entry of the stone at a column and height, 0 when none.
  int at(int col, int height) const;
  int stones() const;  // entries holding a stone, floor included

 private:
  struct Entry {
    int type = 0, x = 0, y = 0, falling = 0, chains[4] = {};
  };
  void snapshot();
  void take();

  int frame_ = 0;
  size_t fresh_from_ = 0;
  Lines log_;
  std::vector<Entry> before_;
  int bar_ = 0;
  int scroll_ = 0;
  std::vector<int> bows_;
  testpics::TempDir dir_;
  TSound beep_;
};

}  // namespace stonerig
