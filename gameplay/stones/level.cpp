#include "gameplay/stones/level.h"

#include <algorithm>

#include "frame/display.h"
#include "frame/session.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/pictures.h"
#include "gameplay/stones/table.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/images.h"
#include "services/levels.h"

StonePreviewsRecord StonePreviews;

namespace {

struct LevelRecords {
  int code[LEVEL_RECORDS];
  int chains[LEVEL_RECORDS];
};

// A code this large is no stone: adding one to it would overflow, and no
// type that far out has a picture or a rule.
constexpr int kLargestCode = STONE_TYPE_MAX - 1;
// Two 32-bit integers a record.
constexpr size_t kLevelFileBytes = LEVEL_RECORDS * 8;

Text level_path(int ordinal) { return U"data\\/levelz/lvla" + IntToString(ordinal) + U".lvl"; }

// A file that is missing or too short reads as records without stones, so
// its board holds only the floor.
void read_level_file(int ordinal, LevelRecords& out) {
  for (int k = 0; k < LEVEL_RECORDS; ++k) out.code[k] = out.chains[k] = -1;
  const Text path = level_path(ordinal);
  TStream stream = OpenFileRead(path, kLevelFileBytes);
  if (!stream || StreamSize(stream) < static_cast<int>(kLevelFileBytes)) {
    Print(U"level file " + path + (stream ? U" is short" : U" is missing") + U", the board is empty");
    if (stream) CloseStream(stream);
    return;
  }
  for (int k = 0; k < LEVEL_RECORDS; ++k) {
    out.code[k] = ReadInt(stream);
    out.chains[k] = ReadInt(stream);
  }
  CloseStream(stream);
}

bool holds_stone(int code) { return code >= 0 && code <= kLargestCode; }

// The chains argument of a record's chain value: -1 none, 0 one, 1 or 2 two.
int chains_argument(int value) { return (value >= -1 && value <= 2) ? value + 1 : 0; }

void set_chain_flags(int* flags, int chains) {
  flags[1] = flags[2] = flags[3] = 0;
  if (chains == 1) flags[1] = 1;
  if (chains == 2 || chains == 3) flags[1] = flags[2] = 1;
}

int record_x(int k) { return column_x(k % 10); }
int record_y(int k) { return StoneBoard.floor_y + STONE_PITCH * (k / 10); }

// Code 61 is a colourer of a random colour among 1, 2, 5, 7, 8 and 9.
constexpr int kRandomColourerCodes[6] = {60, 61, 64, 66, 67, 68};

int playing_type(int code) {
  if (code >= 10 && code <= 19) code = 20;
  else if (code == 61) code = kRandomColourerCodes[Rand(1, 6) - 1];
  else if (code == 71) code = 70;
  return code + 1;
}

// The preview keeps codes 61 and 71 as they are.
int preview_type(int code) {
  if (code >= 10 && code <= 19) code = 20;
  return code + 1;
}

void drop_stones_out_of_place() {
  StoneTable t = stone_table();
  int dropped = 0;
  for (int s = 1; s <= STONE_ENTRIES; ++s) {
    if (t.type[s] == 0) continue;
    if (t.x[s] >= -STONE_FARTHEST && t.x[s] <= STONE_FARTHEST && t.y[s] >= -STONE_FARTHEST && t.y[s] <= STONE_FARTHEST)
      continue;
    t.type[s] = 0;
    ++dropped;
  }
  if (dropped > 0) Print(U"saved board: " + IntToString(dropped) + U" stones out of place dropped");
}

}  // namespace

int add_stone(int x, int y, int type, int chains) {
  StoneTable t = stone_table();
  for (int s = 1; s <= STONE_ENTRIES; ++s) {
    if (t.type[s] != 0) continue;
    t.type[s] = type;
    t.x[s] = x;
    t.y[s] = y;
    StoneBoard.fall_time[s] = 0;
    set_chain_flags(t.chains[s], chains);
    t.falling[s] = t.group[s] = t.flash[s] = t.shake[s] = 0;
    return s;
  }
  return STONE_ENTRIES + 1;
}

int add_preview_stone(int ordinal, int x, int y, int type, int chains) {
  if (ordinal < 1 || ordinal > STONE_LEVEL_FILES) return PREVIEW_SLOTS + 1;
  for (int s = 1; s <= PREVIEW_SLOTS; ++s) {
    if (StonePreviews.type[ordinal][s] != 0) continue;
    StonePreviews.type[ordinal][s] = type;
    StonePreviews.x[ordinal][s] = x;
    StonePreviews.y[ordinal][s] = y;
    set_chain_flags(StonePreviews.chains[ordinal][s], chains);
    return s;
  }
  return PREVIEW_SLOTS + 1;
}

void load_for_preview_kalder() {
  LevelRecords rec;
  for (int n = 1; n <= STONE_LEVEL_FILES; ++n) {
    for (int s = 1; s <= PREVIEW_SLOTS; ++s) StonePreviews.type[n][s] = 0;
    StonePreviews.colour_stones[n] = 0;
    read_level_file(n, rec);
    for (int j = 0; j < STONE_COLUMNS; ++j) add_preview_stone(n, column_x(j), StoneBoard.floor_y, STONE_FLOOR, 0);
    for (int k = 0; k < LEVEL_RECORDS; ++k) {
      if (!holds_stone(rec.code[k])) continue;
      const int type = preview_type(rec.code[k]);
      add_preview_stone(n, record_x(k), record_y(k), type, chains_argument(rec.chains[k]));
      // Counted whether or not the preview had room for it.
      if (type < 10) StonePreviews.colour_stones[n] += 1;
    }
  }
}

void load_kalder_level() {
  const int level = GameSession.selected_level;
  const int ordinal = (level >= 1 && level <= LEVEL_COUNT) ? LevelCatalogue.level_ordinal[level] : 0;
  LevelRecords rec;
  read_level_file(ordinal, rec);

  const int p = current_slot();
  const bool resumed = PlayerProfile.saved_game[p] != 0;
  if (!resumed) {
    StoneTable t = stone_table();
    for (int s = 1; s <= STONE_ENTRIES; ++s) t.type[s] = t.falling[s] = t.flash[s] = t.shake[s] = t.group[s] = 0;
    PlayerProfile.level_relics[p] = 0;
    for (int j = 0; j < STONE_COLUMNS; ++j) add_stone(column_x(j), StoneBoard.floor_y, STONE_FLOOR, 0);
    for (int k = 0; k < LEVEL_RECORDS; ++k)
      if (holds_stone(rec.code[k]))
        add_stone(record_x(k), record_y(k), playing_type(rec.code[k]), chains_argument(rec.chains[k]));
  } else {
    drop_stones_out_of_place();
  }

  StoneBoard.cannon_x = Display.center_x;
  StoneBoard.cannon_y = StoneBoard.floor_y + 618;
  StoneBoard.target_x = 360;
  StoneBoard.cannon_stone = 0;
  StoneBoard.cooldown = 10;
  StoneBoard.scroll_left = 0;
  StoneBoard.base_line = StoneBoard.floor_y;
  // Kept stones come back with their scroll and floor line, or a scrolled
  // board would sit with its floor line reset and never scroll back.
  // A garbled profile's are brought into the board's reach: the scroll runs
  // on by whole steps to the end of its row.
  if (resumed) {
    const int scroll = std::clamp(PlayerProfile.saved_scroll[p], -STONE_PITCH, STONE_PITCH);
    StoneBoard.scroll_left = scroll - scroll % STONE_SCROLL_STEP;
    StoneBoard.base_line = std::clamp(PlayerProfile.saved_base_line[p], -STONE_FARTHEST, STONE_FARTHEST);
    PlayerProfile.saved_scroll[p] = 0;
  }

  for (int g = 1; g <= STONE_GROUPS; ++g) StoneBoard.group_size[g] = 0;
  for (int i = 1; i <= 20; ++i) GameSession.combo_flags[i] = 0;
  StoneBoard.glint_x = -1440;
  StoneBoard.current_colour = 0;
  StoneBoard.next_colour = 1;
  GameSession.won_counter = 0;
  GameSession.lost_counter = 0;
  StoneBoard.stones_left = 100;
  StoneBoard.settled = 1;
}

void draw_preview_kalder(int x, int y, int ordinal) {
  if (ordinal < 1 || ordinal > STONE_LEVEL_FILES) return;
  // Colourers show the colour of their slot, not their own.
  static constexpr int kSlotColours[6] = {1, 2, 5, 7, 8, 9};
  SetScale(0.3f, 0.3f);
  for (int s = 1; s <= PREVIEW_SLOTS; ++s) {
    const int type = StonePreviews.type[ordinal][s];
    if (type == 0) continue;
    const float px = float(x - 105) + 0.3f * float(StonePreviews.x[ordinal][s]);
    const float py = float(y + 187) - 0.3f * float(StonePreviews.y[ordinal][s]) - 4;
    if (type >= 1 && type <= 9) draw_im(StoneImages.stones[1][type], px, py);
    else if (type >= 21 && type <= 29) draw_im_frame(StoneImages.supergem[1], px, py, 1, 8);
    else if (type >= 60 && type <= 69) draw_im(StoneImages.colourers[kSlotColours[s % 6]], px, py);
    else if (type >= 70 && type <= 79) draw_im(StoneImages.granite[1], px, py);
    for (int c = 1; c <= 3; ++c)
      if (StonePreviews.chains[ordinal][s][c]) draw_im(StoneImages.chains[c], px, py);
  }
  SetScale(1, 1);
}
