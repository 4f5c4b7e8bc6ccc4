// The match-3 board rules: set-up helpers, falling, input, swaps, runs,
// removal, marks, bombs and hints.
#pragma once

// Cell geometry: column k and row r (1..9) have their centre at
// (163 + 70 k, 17 + 70 r); new items wait one row above the top row.
constexpr int MATCH3_PITCH = 70;
constexpr int MATCH3_SIZE = 9;
constexpr int MATCH3_ORIGIN_X = 163;
constexpr int MATCH3_ORIGIN_Y = 17;
constexpr int MATCH3_NEW_ITEM_Y = 17;
constexpr int match3_cell_x(int k) { return MATCH3_ORIGIN_X + MATCH3_PITCH * k; }
constexpr int match3_cell_y(int r) { return MATCH3_ORIGIN_Y + MATCH3_PITCH * r; }

// Whether the mark pattern of an ordinal marks column k, row r.
bool match3_cell_marked(int ordinal, int k, int r);

int add_match3_cell(int x, int y, int used, int marked);
int add_match3_item(int x, int y, int type, int falling);
int random_item();

void drop_items();
void match3_input();
void find_hint();
void animate_swap();
bool find_matches();
void remove_matches();
void clear_cell_mark(int item);
void explode_item_bomb(int item);

namespace match3 {

// Item kinds: 1..5 play, 10 bomb, 999 stopper; "on the board" means 1..998.
bool is_normal(int type);
bool is_board_item(int type);
// Item slots the scans cover (Match3Board.item_count, kept inside the tables).
int scanned_items();
// The item's x on the screen.
int screen_x(int item);
// Removes a slot from the board: unlinked from its cell and freed. A
// selection or swap that held it is dropped with it.
void free_item(int item);

}  // namespace match3
