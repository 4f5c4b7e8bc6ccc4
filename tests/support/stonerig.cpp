/*
 * Puts the main mode into a known state without the game screen, drives it, and logs what each
 * step changed. The state lives in global records, so two rigs must not be alive at once. steps()
 * and frames() run the game code and then take(), which compares the records with the last
 * snapshot, writes a line per difference and takes a new snapshot. Helpers that alter the board by
 * hand take a snapshot themselves, so their own changes stay out of the log.
 */
#include "tests/support/stonerig.h"

#include <cstdlib>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/cannon.h"
#include "gameplay/stones/firebows.h"
#include "gameplay/stones/level.h"
#include "gameplay/stones/step.h"
#include "platform/file.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "tools/sampledata/audio.h"

namespace stonerig {

namespace {

constexpr int kSlot = 1;

// Used by both constructor and destructor, so a rig neither inherits state nor leaves any behind.
// The stone tables are cleared for slot 1 alone, entry 0 included.
void reset_mode() {
  PlayerProfileRecord& p = PlayerProfile;
  for (int s = 0; s <= STONE_ENTRIES; ++s) {
    p.stone_x[kSlot][s] = p.stone_y[kSlot][s] = p.stone_type[kSlot][s] = p.stone_spare[kSlot][s] = 0;
    p.stone_falling[kSlot][s] = p.stone_group[kSlot][s] = p.stone_flash[kSlot][s] = p.stone_shake[kSlot][s] = 0;
    for (int c = 0; c < 4; ++c) p.stone_chains[kSlot][s][c] = 0;
  }
  p.stone_set[kSlot] = 1;
  p.difficulty[kSlot] = 3;
  p.saved_game[kSlot] = 0;
  StoneBoard = StoneBoardRecord{};
  FireBowPool = FireBowPoolRecord{};
  clear_effects();
  clear_glows();
  GameSession = GameSessionRecord{};
  PopupState = PopupStateRecord{};
  InputState = InputStateRecord{};
  Display = DisplayRecord{};
  FrameClock.frame_count = 0;
  EffectPool.layer_alpha = 1;
  SoundBank = SoundBankRecord{};
}

}  // namespace

// Columns are 72 wide and x is the centre: column 0 is at 36, column 9 at 684.
int column_x(int col) { return 36 + 72 * col; }
int row_y(int row) { return 80 + 72 * row; }

Rig::Rig(bool with_floor) {
  // Must come first, as it replaces the records that the lines below fill in.
  reset_mode();
  Settings.current_player = kSlot;
  Settings.sfx_volume = 280;
  AppState.pause_state = -1;
  // A fixed seed makes the random choices the same in each run.
  SeedRand(4242);
  // Every sound id plays the same short beep, so the log sees each one.
  testpics::write_bytes(dir_.path() / "beep.wav", sampledata::encode_wav(std::vector<float>(400, 0.2f)));
  beep_ = LoadSound(FromUtf8((dir_.path() / "beep.wav").string()));
  for (int id = 1; id <= 70; ++id) SoundBank.sounds[id] = beep_;

  // The state load_kalder_level leaves, and the glint where the game
  // screen's set-up puts it, out of the columns' way.
  StoneBoard.board_x = 150;
  StoneBoard.cannon_x = 512;
  StoneBoard.cannon_y = StoneBoard.floor_y + 618;
  StoneBoard.target_x = 360;
  StoneBoard.cooldown = 10;
  StoneBoard.base_line = StoneBoard.floor_y;
  StoneBoard.next_colour = 1;
  StoneBoard.stones_left = 100;
  StoneBoard.settled = 1;
  StoneBoard.image_row = 1;
  StoneBoard.glint_x = -317;
  GameSession.timebar = 100;
  // stoneplayer's ready_to_shoot() wants more than 150, so it can hold only after frames() has
  // advanced the count.
  GameSession.game_frame = 150;
  if (with_floor)
    for (int j = 0; j < 10; ++j) add_stone(column_x(j), StoneBoard.floor_y, STONE_FLOOR, 0);
  // Taken last, so the set-up does not show up as new stones in the first step's log.
  snapshot();
}

Rig::~Rig() {
  reset_mode();
  Settings.current_player = -1;
  beep_.reset();
}

int Rig::place(int col, int row, int type, int chains) {
  int s = add_stone(column_x(col), row_y(row), type, chains);
  snapshot();
  return s;
}

// Takes a raw height, not a row. The falling flag is set before the snapshot, so the log shows the
// landing but no "falls" line.
int Rig::drop(int col, int height, int type) {
  int s = add_stone(column_x(col), height, type, 0);
  PlayerProfile.stone_falling[kSlot][s] = 1;
  snapshot();
  return s;
}

// Runs the stone update alone: the frame clocks stand still and pending clicks are not cleared.
// frames() runs the mode's whole frame instead.
void Rig::steps(int n) {
  for (int i = 0; i < n; ++i) {
    ++frame_;
    update_stones();
    take();
  }
}

void Rig::frames(int n) {
  for (int i = 0; i < n; ++i) {
    ++frame_;
    FrameClock.frame_count += 1;
    GameSession.game_frame += 1;
    playkalder();
    // Clears the clicks after the frame has seen them, so one click does not fire again in the
    // next.
    InputState.mouse_hit_1 = InputState.mouse_hit_2 = 0;
    take();
  }
}

// The mouse works in screen units, so the board's offset is added: with board_x at 150, column 3
// gives 150 + 252 = 402.
void Rig::aim(int col) { InputState.mouse_x = StoneBoard.board_x + column_x(col); }

// Runs up to 30 frames, which are logged like any others. The last line tests once more, for a
// cannon that became ready in the thirtieth.
bool Rig::ready() {
  for (int i = 0; i < 30; ++i) {
    if (StoneBoard.cannon_stone > 0 && StoneBoard.cooldown < 1) return true;
    frames(1);
  }
  return StoneBoard.cannon_stone > 0 && StoneBoard.cooldown < 1;
}

// Aims before waiting, so the mouse is already over the column while those frames run. Returns the
// entry of the shot stone, or 0 without a shot if the cannon never got ready.
int Rig::shoot(int colour, int col) {
  aim(col);
  if (!ready()) return 0;
  const int s = StoneBoard.cannon_stone;
  // Recolours the loaded stone. The board's current colour must follow it, and the snapshot keeps
  // the change from being logged as a "type" line.
  PlayerProfile.stone_type[kSlot][s] = colour;
  StoneBoard.current_colour = colour;
  snapshot();
  InputState.mouse_hit_1 = 1;
  frames(1);
  return s;
}

// Gives the lines added since the last call. The log itself is kept and only the mark moves on.
Lines Rig::fresh() {
  Lines out(log_.begin() + static_cast<long>(fresh_from_), log_.end());
  fresh_from_ = log_.size();
  return out;
}

// The mark must go back with the log, or fresh() would start past its end.
void Rig::clear_log() {
  log_.clear();
  fresh_from_ = 0;
}

int Rig::type(int s) const { return PlayerProfile.stone_type[kSlot][s]; }
int Rig::x(int s) const { return PlayerProfile.stone_x[kSlot][s]; }
int Rig::y(int s) const { return PlayerProfile.stone_y[kSlot][s]; }
int Rig::falling(int s) const { return PlayerProfile.stone_falling[kSlot][s]; }
int Rig::shake(int s) const { return PlayerProfile.stone_shake[kSlot][s]; }
int Rig::chains(int s) const {
  const int* c = PlayerProfile.stone_chains[kSlot][s];
  return c[1] + c[2] + c[3];
}

// The height must match exactly, so a stone still moving between cells is found only at its
// momentary y. 0 means none.
int Rig::at(int col, int height) const {
  for (int s = 1; s <= STONE_ENTRIES; ++s)
    if (type(s) > 0 && x(s) == column_x(col) && y(s) == height) return s;
  return 0;
}

// Counts all entries in use, the stone loaded in the cannon included.
int Rig::stones() const {
  int n = 0;
  for (int s = 1; s <= STONE_ENTRIES; ++s) n += type(s) > 0;
  return n;
}

void Rig::snapshot() {
  // One element more than there are entries, so that entry numbers, which start at 1, index
  // directly.
  before_.assign(STONE_ENTRIES + 1, Entry{});
  for (int s = 1; s <= STONE_ENTRIES; ++s) {
    Entry& e = before_[s];
    e.type = type(s);
    e.x = x(s);
    e.y = y(s);
    e.falling = falling(s);
    for (int c = 1; c <= 3; ++c) e.chains[c] = PlayerProfile.stone_chains[kSlot][s][c];
  }
  bar_ = GameSession.timebar;
  scroll_ = StoneBoard.scroll_left;
  bows_.assign(FIREBOW_SLOTS + 1, FIREBOW_FREE);
  for (int i = 1; i <= FIREBOW_SLOTS; ++i) bows_[i] = FireBowPool.timer[i];
}

// Compares end states, so an entry emptied and refilled within one step shows as a type change,
// such as "f12 e7 type 3>5", or not at all if the type is the same.
void Rig::take() {
  const std::string f = "f" + std::to_string(frame_) + " ";
  if (GameSession.timebar != bar_) {
    const int d = GameSession.timebar - bar_;
    log_.push_back(f + "bar " + (d > 0 ? "+" : "") + std::to_string(d));
  }
  for (int s = 1; s <= STONE_ENTRIES; ++s) {
    const Entry& b = before_[s];
    const std::string e = f + "e" + std::to_string(s) + " ";
    const int t = type(s);
    const std::string where = std::to_string(x(s)) + "," + std::to_string(y(s));
    // A new entry skips the other comparisons, so a stone that appears already falling logs "new"
    // without "falls".
    if (b.type == 0 && t != 0) {
      log_.push_back(e + "new " + std::to_string(t) + " at " + where);
      continue;
    }
    if (b.type != 0 && t == 0) {
      log_.push_back(e + "gone");
      continue;
    }
    if (t == 0) continue;
    if (b.type != t) log_.push_back(e + "type " + std::to_string(b.type) + ">" + std::to_string(t));
    if (b.falling == 1 && falling(s) == 0) log_.push_back(e + "lands " + where);
    if (b.falling == 0 && falling(s) == 1) log_.push_back(e + "falls");
    for (int c = 1; c <= 3; ++c)
      if (b.chains[c] && !PlayerProfile.stone_chains[kSlot][s][c]) log_.push_back(e + "chain " + std::to_string(c) + " off");
  }
  // Logs a scroll when it starts from rest; one that is already under way adds no line.
  if (scroll_ == 0 && StoneBoard.scroll_left > 0) log_.push_back(f + "scroll down");
  if (scroll_ == 0 && StoneBoard.scroll_left < 0) log_.push_back(f + "scroll up");
  for (int i = 1; i <= FIREBOW_SLOTS; ++i)
    if (bows_[i] == FIREBOW_FREE && FireBowPool.timer[i] != FIREBOW_FREE) log_.push_back(f + "bow " + std::to_string(i));
  for (int id = 1; id <= 70; ++id)
    if (SoundBank.played[id] == 1) {
      log_.push_back(f + "sfx " + std::to_string(id));
      // Without clearing the flag, the sound would be logged again in each later step.
      SoundBank.played[id] = 0;
    }
  snapshot();
}

}  // namespace stonerig
