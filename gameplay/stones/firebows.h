// The fire bows a supergem sends along its row.
#pragma once

constexpr int FIREBOW_SLOTS = 100;  // slots 1..100 examined, 1..99 filled
constexpr int FIREBOW_FREE = -999;

struct FireBowPoolRecord {
  int timer[FIREBOW_SLOTS + 1];  // -999 free, below 0 waiting, 1..40 age
  int x[FIREBOW_SLOTS + 1] = {};
  int y[FIREBOW_SLOTS + 1] = {};  // layout y, from the top
  int link_cell[FIREBOW_SLOTS + 1] = {};  // stone entry destroyed at age 20, 0 none
  FireBowPoolRecord() {
    for (int& t : timer) t = FIREBOW_FREE;
  }
};
extern FireBowPoolRecord FireBowPool;

void clear_firebows();
int spawn_firebow(int x, int y, int timer);
void draw_firebows(int mode);  // 0 on the board, 1 on the help pages

// Frees a stone entry. No bow keeps its link, so a bow never destroys a
// stone that takes the entry later (the cannon's next stone, for one).
void free_stone(int s);
